// Starting an outside program from an argument vector (never through a shell) with standard
// input from the null device and both outputs captured, and waiting for it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "result.h"

namespace плома {

struct ЗапускПроцесса {
  std::vector<std::string> аргументы;  // argument 0 is the program, looked up through PATH
  std::vector<std::string> окружение;  // "ИМЯ=значение" entries: the whole environment
  std::optional<std::filesystem::path> папка;  // working folder; inherited when absent
};

struct ЗавершённыйПроцесс {
  int код_выхода = 0;  // 128 + signal for a program killed by a signal
  std::string вывод;
  std::string ошибки;
};

// The error is the system's text when the program cannot be started.
Результат<ЗавершённыйПроцесс> выполнить_процесс(const ЗапускПроцесса& запуск);

// The environment of this process, optionally with some variables set or replaced.
std::vector<std::string> окружение_процесса(const std::vector<std::string>& замены = {});

}  // namespace плома
