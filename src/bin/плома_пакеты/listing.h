// The command `список`: installed packages with their metadata and import lines, and ".код" files
// of the older flat layout lying directly in "пакеты".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "result.h"

namespace плома {

// The module names of a package folder: stems of its top-level ".код" entries, unsorted.
std::vector<std::string> модули_пакета(const std::filesystem::path& папка);

Результат<void> показать_пакеты();

}  // namespace плома
