// The driver of `запустить`: chooses converter or compile mode, runs the phases of a compilation in
// order and turns the first failing phase's error into one message on the error stream.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "main/command_line.h"
#include "semantic/analyser.h"

namespace плома {

// Runs `запустить` with the process arguments (without the program's own name) and returns the exit
// code. `имя_программы` is what the usage text shows.
int основная_функция(std::span<const std::string> аргументы, std::string_view имя_программы);

// The steps after the object file `имена.объектный` is written: the library-mode stop, the link,
// the build-only stop and the run. Returns the exit code: the built program's own after a run.
int слинковать_и_запустить(const ПараметрыКоманднойСтроки& параметры, const ИменаВывода& имена);

// Phase error lines.
// "Ошибка семантического анализа на строке {}: {}", or "Ошибка семантического анализа: {}" without a line.
std::string текст_ошибки_семантики(ОшибкаСемантики ошибка);
std::string текст_ошибки_инициализации(std::string ошибка);   // "Ошибка инициализации кодогенератора: {}"
std::string текст_ошибки_кодогенерации(std::string ошибка);   // "Ошибка кодогенерации: {}"
std::string текст_ошибки_машинного_кода(std::string ошибка);  // "Ошибка компиляции в машинный код: {}"

}  // namespace плома
