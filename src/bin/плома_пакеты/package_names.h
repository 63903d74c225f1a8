// Package names become folder names inside "пакеты", so every name is checked before a path is
// built from it: a name from a downloaded dependency file or the command line must not reach
// outside "пакеты/<имя>".
#pragma once

#include <filesystem>
#include <string_view>

#include "result.h"

namespace плома {

// The project folder that holds one folder per installed package.
inline const std::filesystem::path ПАПКА_ПАКЕТОВ = "пакеты";
inline constexpr std::string_view ИМЯ_МЕТАДАННЫХ = ".метаданные";

Результат<void> проверить_имя_пакета(std::string_view имя);

}  // namespace плома
