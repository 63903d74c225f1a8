// The driver of `запустить`: chooses converter or compile mode, runs the phases of a compilation in
// order and turns the first failing phase's error into one message on the error stream.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace плома {

// Runs `запустить` with the process arguments (without the program's own name) and returns the exit
// code. `имя_программы` is what the usage text shows.
int основная_функция(std::span<const std::string> аргументы, std::string_view имя_программы);

}  // namespace плома
