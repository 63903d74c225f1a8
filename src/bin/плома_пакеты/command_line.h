// The entry of `плома_пакеты`: picks the command by its first word, runs it and turns its result
// into the exit code (0 on success and without a command, 1 for an unknown command and any error).
#pragma once

#include <string>
#include <vector>

namespace плома {

// Argument 0 is the program path. Returns the process exit code.
int выполнить_команду_пакетов(const std::vector<std::string>& аргументы);

}  // namespace плома
