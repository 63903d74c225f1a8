// ".метаданные" of an installed package: key=value lines saying where the package came from,
// which version was fetched, who asked for it and which installed packages require it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dependency_lines.h"
#include "result.h"

namespace плома {

inline constexpr std::string_view КЛЮЧ_ТРЕБУЮЩИХ = "требуется_пакетами=";

// The text written for a freshly fetched package (the dependency carries the decided `версия`).
std::string текст_метаданных(const Зависимость& зависимость, const std::optional<std::string>& запрошен_через,
                             std::size_t собственных_зависимостей);

// Writes пакеты/<имя>/.метаданные whole.
Результат<void> записать_метаданные(const Зависимость& зависимость, const std::optional<std::string>& запрошен_через,
                                    std::size_t собственных_зависимостей);

// The text without its "требуется_пакетами=" lines; every kept line ends with a line feed.
std::string убрать_строки_требований(std::string_view текст);

// Replaces the reverse-requirement line of one installed package.
Результат<void> обновить_требования(const std::string& имя, const std::vector<std::string>& требующие);

// The pieces of a comma-separated value that are still installed package folders.
std::vector<std::string> разбить_список_через_запятую(std::string_view значение);

std::string ошибка_удаления_метаданных(const std::filesystem::path& путь, const std::string& системная_ошибка);

}  // namespace плома
