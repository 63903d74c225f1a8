// The command line of `запустить` in compile mode: help, boolean flags, value options, the one
// source path, and the usage text; plus the process-wide host-mode flag and the output file names
// derived from the accepted command line. Converter mode is recognised here but run elsewhere.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace плома {

struct ПараметрыКоманднойСтроки {
    std::string путь_к_исходнику;  // exactly as written
    bool только_собрать = false;
    bool библиотека = false;
    bool отладка = false;
    bool android_so = false;
    std::optional<std::string> android_sysroot;
    std::optional<std::string> целевая_платформа;
    std::optional<std::string> автономный_рантайм;
    std::vector<std::string> библиотеки;  // every --линковать, in order

    friend bool operator==(const ПараметрыКоманднойСтроки&, const ПараметрыКоманднойСтроки&) = default;
};

// The command line ends the process before compiling: help (exit code 0) or a refusal (exit code 1).
// `текст` goes to the error stream unchanged; it ends with a line break.
struct ВыходДоКомпиляции {
    int код_выхода = 1;
    std::string текст;
};

// `аргументы` are the process arguments without the program's own name.
// Converter mode (first argument "--в-русский") must have been dispatched before this is called.
Итог<ПараметрыКоманднойСтроки, ВыходДоКомпиляции> разобрать_командную_строку(
    std::span<const std::string> аргументы, std::string_view имя_программы);

// Whether the arguments ask for converter mode.
bool это_режим_конвертера(std::span<const std::string> аргументы);

bool это_позиционный_аргумент(std::span<const std::string> аргументы, std::size_t индекс);

// The usage text, one line break after each line.
std::string текст_использования(std::string_view имя_программы);

// Writes the usage text to the error stream.
void напечатать_использование(std::string_view имя_программы);

// Host mode: no target triple, no --android-sysroot and no --автономно. The driver sets the
// process-wide flag once, after the command line is accepted and before module loading.
bool требуется_режим_хоста(const ПараметрыКоманднойСтроки& параметры);
void установить_режим_хоста(const ПараметрыКоманднойСтроки& параметры);
bool режим_хоста();

// Output files, relative to the current folder. On this host the executable has no extension.
struct ИменаВывода {
    std::string ir;            // "{}.ll"
    std::string объектный;     // "{}.o"
    std::string исполняемый;   // the stem
};

// The last path component without its last extension, when there is one and it is valid UTF-8;
// otherwise "вывод".
std::string основа_имени_вывода(std::string_view путь_к_исходнику);
ИменаВывода имена_вывода(const ПараметрыКоманднойСтроки& параметры);

}  // namespace плома
