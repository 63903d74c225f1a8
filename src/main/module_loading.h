// Module loading: the main source file and every module it imports, flattened into one program.
// An imported module's declarations stand where its `подключить` stood; every file (by canonical
// path) is loaded once, so import cycles end quietly. Each declaration carries the prefix of the
// module that declared it, and each prefixed module lists the structures and functions it declares.
//
// Imports are followed with an explicit stack of open files, so a long chain of imports cannot
// exhaust the native stack.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "main/process.h"
#include "parser/ast.h"
#include "semantic/analyser.h"

namespace плома {

// Canonical paths of the files loaded so far, in loading order: a declaration's position carries the
// index of its file here.
using ЗагруженныеФайлы = std::vector<std::filesystem::path>;

// Loads the file at `путь` (as passed) and, depth-first, every module it imports, appending to
// `программа`, `префиксы` (one entry per declaration) and `имена_модулей`. The first failure ends
// the whole load with the text the driver prints; whatever was appended before it stays.
Итог<void, std::string> загрузить_модуль(std::string_view путь, const std::filesystem::path& папка_проекта,
                                         ЗагруженныеФайлы& загруженные, std::vector<Объявление>& программа,
                                         ТаблицаИмёнМодулей& имена_модулей, ПрефиксыМодулей& префиксы, bool главный,
                                         const Окружение& окружение = системное_окружение());

// Where the import `имя` of a file in the folder `база` lives: the first existing candidate of the
// search order, or the first candidate when none exists (loading then reports it missing).
std::filesystem::path найти_файл_модуля(std::string_view имя, const std::filesystem::path& база,
                                        const std::filesystem::path& папка_проекта,
                                        const Окружение& окружение = системное_окружение());

// The prefix of an imported file (its path as passed): the stem, or "{папка}_{stem}" for a file in
// a package folder of the project's "пакеты"; none when the stem is not valid UTF-8.
std::optional<std::string> префикс_модуля(const std::filesystem::path& путь,
                                          const std::filesystem::path& папка_проекта);

}  // namespace плома
