// File access of the package manager: whole-file reads of UTF-8 text and whole-file writes that
// go through a temporary file and a rename, so an interrupted run never leaves half a file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "result.h"

namespace плома {

namespace fs = std::filesystem;

// The operating system's text for an error number or code.
std::string текст_системной_ошибки(int номер);
std::string текст_системной_ошибки(const std::error_code& код);

// Reads a whole file as UTF-8 text; the error is the system's text (or a note on bad UTF-8).
Результат<std::string> прочитать_файл(const fs::path& путь);

// Replaces the file with the given content through a temporary file beside it and a rename.
// An existing file keeps its permission bits. The error is the system's text.
Результат<void> записать_файл(const fs::path& путь, std::string_view содержимое);

// Shows a path the way the system joins it ("пакеты/имя").
inline std::string показать(const fs::path& путь) { return путь.string(); }

}  // namespace плома
