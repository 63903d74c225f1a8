// `плома_пакеты`: the package manager of the language. It works in the current folder and the
// per-user settings folder only.
#include <string>
#include <vector>

#include "command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> аргументы(argv, argv + argc);
  return плома::выполнить_команду_пакетов(аргументы);
}
