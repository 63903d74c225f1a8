// Reading the compile-mode command line: help first, then the flags that count wherever they stand,
// then one left-to-right scan for the value options, then the single positional argument.
#include "main/command_line.h"

#include <array>
#include <iostream>

#include "parser/utf8.h"

namespace плома {

namespace {

// Process-wide state behind режим_хоста(), false until установить_режим_хоста turns it on. Code
// generation in the driver reads it to decide whether fopen and rename get other names, so it has
// to be set before that phase.
bool режим_хоста_включён = false;

// Compares whole strings byte for byte. Latin "-c" and Cyrillic "-с" look alike but differ, which
// is why callers list both.
bool одно_из(std::string_view текст, std::initializer_list<std::string_view> варианты) {
    for (std::string_view вариант : варианты)
        if (текст == вариант) return true;
    return false;
}

// Options that consume the argument after them. An option added here also needs its own branch in
// сообщение_без_значения and in разобрать_командную_строку, whose last cases take whatever is left
// for --линковать, and an entry in это_позиционный_аргумент.
bool это_опция_со_значением(std::string_view а) {
    return одно_из(а, {"--android-sysroot", "--линковать", "--автономно", "--целевая-платформа"});
}

std::string_view сообщение_без_значения(std::string_view опция) {
    if (опция == "--android-sysroot") return "Флаг --android-sysroot требует путь к sysroot из Android NDK после себя.";
    if (опция == "--целевая-платформа")
        return "Флаг --целевая-платформа требует тройку целевой платформы после себя (например: "
               "--целевая-платформа aarch64-linux-gnu).";
    if (опция == "--автономно")
        return "Флаг --автономно требует путь к объектному файлу рантайма (например: --автономно "
               "минимальный_рантайм.o).";
    return "Флаг --линковать требует имя библиотеки после себя (например: --линковать SDL2).";
}

// The usage text already ends with a line break, so the driver prints the result without adding
// one.
ВыходДоКомпиляции отказ(std::string_view сообщение, std::string_view имя_программы) {
    std::string текст(сообщение);
    текст += "\n\n";
    текст += текст_использования(имя_программы);
    return {1, std::move(текст)};
}

}  // namespace

// Only the first place counts. In "а.код --в-русский" the second word reaches the compile-mode
// parser as another positional argument and is refused there as one too many.
bool это_режим_конвертера(std::span<const std::string> аргументы) {
    return !аргументы.empty() && аргументы[0] == "--в-русский";
}

// Requires i < аргументы.size(). Judges by the argument itself and the one just before it, without
// the state of the value scan. An option not listed here counts as positional, so "--нечто а.код"
// is refused for having two.
bool это_позиционный_аргумент(std::span<const std::string> аргументы, std::size_t i) {
    if (одно_из(аргументы[i], {"-c", "-b", "-g", "-с", "-б", "--android-so", "--отладка", "--android-sysroot",
                               "--линковать", "--автономно", "--библиотека", "--только-собрать",
                               "--целевая-платформа"}))
        return false;
    return i == 0 || !это_опция_со_значением(аргументы[i - 1]);
}

Итог<ПараметрыКоманднойСтроки, ВыходДоКомпиляции> разобрать_командную_строку(
    std::span<const std::string> аргументы, std::string_view имя_программы) {
    // Help wins over every refusal below, wherever it stands: "--линковать -h" prints the usage
    // with exit code 0.
    for (const std::string& а : аргументы)
        if (а == "--help" || а == "-h") return неудача(ВыходДоКомпиляции{0, текст_использования(имя_программы)});

    ПараметрыКоманднойСтроки п;
    // Flags count wherever they stand, also as the value of a value option.
    for (const std::string& а : аргументы) {
        // With "--линковать -c а.код" this sets только_собрать, the scan below still records a
        // library named "-c", and а.код remains the one source path.
        if (одно_из(а, {"--только-собрать", "-c", "-с"})) п.только_собрать = true;
        if (одно_из(а, {"--библиотека", "-b", "-б"})) п.библиотека = true;
        if (одно_из(а, {"--отладка", "-g"})) п.отладка = true;
    }

    // A value is taken whatever it looks like and is never itself read as an option here.
    for (std::size_t i = 0; i < аргументы.size();) {
        const std::string& а = аргументы[i];
        // Unlike the flags above, this one is read during the scan, so it does not count when it
        // is the value of an option: "--линковать --android-so" only adds a library of that name.
        if (а == "--android-so") {
            п.android_so = true;
            ++i;
            continue;
        }
        if (!это_опция_со_значением(а)) {
            ++i;
            continue;
        }
        // Must come before аргументы[i + 1] is read. A missing value is therefore reported ahead
        // of a missing source path.
        if (i + 1 == аргументы.size()) return неудача(отказ(сообщение_без_значения(а), имя_программы));
        const std::string& значение = аргументы[i + 1];
        // For the three optional fields the last occurrence wins, while libraries accumulate in
        // order. An empty value still fills the optional, which is enough to turn host mode off.
        if (а == "--android-sysroot") п.android_sysroot = значение;
        else if (а == "--целевая-платформа") п.целевая_платформа = значение;
        else if (а == "--автономно") п.автономный_рантайм = значение;
        else п.библиотеки.push_back(значение);
        i += 2;
    }

    // Only the first positional argument is stored, but counting goes on so that a second one can
    // be refused.
    std::size_t позиционных = 0;
    for (std::size_t i = 0; i < аргументы.size(); ++i) {
        if (!это_позиционный_аргумент(аргументы, i)) continue;
        if (++позиционных == 1) п.путь_к_исходнику = аргументы[i];
    }
    if (позиционных == 0) return неудача(отказ("Не указан файл для компиляции.", имя_программы));
    if (позиционных > 1)
        return неудача(отказ("Слишком много аргументов — ожидается ровно один путь к .код-файлу.", имя_программы));
    return п;
}

std::string текст_использования(std::string_view имя_программы) {
    const std::string имя(имя_программы);
    return "Использование: " + имя +
           " путь/к/файлу.код [--только-собрать] [--библиотека] [--линковать ИМЯ] [--автономно РАНТАЙМ.o]\n"
           "Пример:        " + имя + " привет.код\n"
           "Пример с FFI:  " + имя + " игра.код --линковать SDL2\n"
           "\n"
           "По умолчанию собранная программа сразу запускается.\n"
           "Флаг --только-собрать (или -c, или -с кириллицей) — только собрать, не запускать.\n"
           "Флаг --библиотека (или -b, или -б кириллицей) — собрать как библиотеку: без точки входа\n"
           "  'главная', без линковки в исполняемый файл — просто .o файл,\n"
           "  готовый для подключения в другой проект.\n"
           "Флаг --линковать ИМЯ — добавляет '-lИМЯ' при линковке (можно несколько\n"
           "  раз) — нужен для программ с 'внешняя функция ...;' (FFI), например\n"
           "  '--линковать SDL2' для программ, использующих графику через SDL2.\n"
           "Флаг -g (или --отладка) — собрать с отладочной информацией DWARF: точки\n"
           "  останова по номеру строки и пошаговое выполнение доступны через lldb/gdb\n"
           "  (например: ploma привет.код -g -c && lldb привет).\n";
}

void напечатать_использование(std::string_view имя_программы) {
    std::cerr << текст_использования(имя_программы) << std::flush;
}

// собрать_команду_линковки computes the same condition from its own parameters. The two must
// change together, or code would be generated for one mode and linked for the other.
bool требуется_режим_хоста(const ПараметрыКоманднойСтроки& п) {
    return !п.целевая_платформа && !п.android_sysroot && !п.автономный_рантайм;
}

// Only ever switches the flag on; a later call with cross-build parameters does not clear it.
void установить_режим_хоста(const ПараметрыКоманднойСтроки& п) {
    if (требуется_режим_хоста(п)) режим_хоста_включён = true;
}

bool режим_хоста() { return режим_хоста_включён; }

// Drops the folder, so outputs land in the current one: "папка/привет.тест.код" gives
// "привет.тест", and "папка/./" gives "папка". Only "/" separates components.
std::string основа_имени_вывода(std::string_view путь) {
    // The last component that is not "." (trailing separators ignored), as path components go.
    std::string_view последний;
    // Each round cuts the path at its last "/", or empties it when there is none, so the loop
    // ends. A path of nothing but separators and "." leaves последний empty.
    while (!путь.empty()) {
        const std::size_t косая = путь.rfind('/');
        const std::string_view компонент = косая == std::string_view::npos ? путь : путь.substr(косая + 1);
        путь = косая == std::string_view::npos ? std::string_view() : путь.substr(0, косая);
        if (компонент.empty() || компонент == ".") continue;
        последний = компонент;
        break;
    }
    if (последний.empty() || последний == "..") return "вывод";
    // A leading dot is part of the name, not an extension start.
    const std::size_t точка = последний.rfind('.');
    // Only the last dot cuts: "а.б.код" becomes "а.б", while ".код" has its dot at 0 and stays
    // whole.
    const std::string_view основа = точка == std::string_view::npos || точка == 0 ? последний : последний.substr(0, точка);
    // Cutting at an ASCII dot cannot split a UTF-8 character, so a failure here means the name
    // itself held bad bytes. Bytes after the dot are not checked.
    if (!это_верный_utf8(основа)) return "вывод";
    return std::string(основа);
}

// "игры/привет.код" gives "привет.ll", "привет.o" and "привет". A source without an extension
// shares its name with the executable; the driver passes these names to проверить_выходные_файлы
// before anything is written.
ИменаВывода имена_вывода(const ПараметрыКоманднойСтроки& п) {
    const std::string основа = основа_имени_вывода(п.путь_к_исходнику);
    return {основа + ".ll", основа + ".o", основа};
}

}  // namespace плома
