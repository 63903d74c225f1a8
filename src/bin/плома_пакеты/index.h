// The package index: a git repository whose "каталог.пакеты" holds one ready dependency line per
// published package. Its address and a working copy live in the per-user settings folder ".плома".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dependency_lines.h"
#include "result.h"

namespace плома {

// HOME (or else USERPROFILE) joined with ".плома"; computed afresh, not created here.
Результат<std::filesystem::path> папка_настроек();
Результат<std::filesystem::path> путь_адреса_индекса();

Результат<void> настроить_индекс(const std::string& адрес);
Результат<void> обновить_индекс();
Результат<std::vector<Зависимость>> прочитать_каталог(const std::filesystem::path& папка_индекса);
// The catalogue, cloning the index first when there is no local catalogue yet.
Результат<std::vector<Зависимость>> загрузить_каталог();

bool подходит_под_запрос(const Зависимость& запись, std::string_view запрос_в_нижнем_регистре);
std::vector<Зависимость> отобрать_найденные(const std::vector<Зависимость>& каталог, std::string_view запрос);
std::vector<Зависимость> отобрать_по_имени(const std::vector<Зависимость>& каталог, std::string_view имя);

Результат<void> искать_в_индексе(const std::string& запрос);
Результат<void> добавить_из_индекса(const std::string& имя);

}  // namespace плома
