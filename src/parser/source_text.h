// Reading a source file whole as UTF-8 text, shared by compilation and conversion. A failure is the
// C library's description of the error, or "stream did not contain valid UTF-8".
#pragma once

#include <string>

#include "common/result.h"

namespace плома {

Итог<std::string, std::string> прочитать_текст_файла(const std::string& путь);

// The same, decoded to Unicode scalar values in the one pass that also validates it (the lexer's
// input).
Итог<std::u32string, std::string> прочитать_символы_файла(const std::string& путь);

}  // namespace плома
