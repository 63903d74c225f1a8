// The converter mode of `запустить`: `запустить --в-русский файл.код… [--на-месте]`. Each file is
// read, converted and printed, or written back in place; a failing file is reported and the next one
// follows. In-place writes go through a temporary file in the same folder that is renamed over the
// original, so a failed write never leaves a truncated source.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace плома {

// `аргументы` are the process arguments without the program's name, the first being "--в-русский".
// Returns the exit code: 2 for a wrong command line, 1 when any file failed, else 0.
int выполнить_команду_конвертера(std::span<const std::string> аргументы, std::ostream& вывод, std::ostream& ошибки);
int выполнить_команду_конвертера(std::span<const std::string> аргументы);  // std::cout and std::cerr

}  // namespace плома
