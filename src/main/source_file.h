// One source file on its way into the front end: its canonical path, its text (which must be valid
// UTF-8) and its tokens. Failures are the texts the driver prints as they are.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "parser/lexer.h"
#include "parser/token_list.h"

namespace плома {

// "Не удалось найти файл '{}': {}\nПроверь, что путь указан верно и файл существует." on failure.
Итог<std::filesystem::path, std::string> канонический_путь(std::string_view путь);

// The folder of a canonical path, "." when it has none.
std::filesystem::path папка_файла(const std::filesystem::path& канонический);

// "Не удалось прочитать файл '{}': {}" when the file cannot be read or is not valid UTF-8.
Итог<std::string, std::string> прочитать_исходник(std::string_view путь);

// "Ошибка лексера в файле '{}' на строке {}, столбец {}: {}".
std::string текст_ошибки_лексера(std::string_view путь, const ОшибкаЛексера& ошибка);

// Reads the file (the path as passed) and lexes it from line 1, column 1; the tokens keep the
// file's characters.
Итог<СписокТокенов, std::string> прочитать_токены_файла(std::string_view путь);

}  // namespace плома
