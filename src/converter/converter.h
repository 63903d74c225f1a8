// The word-syntax converter: rewrites a program written with symbolic operators and braces into the
// word syntax and refuses every result that does not provably mean the same program. The input is
// parsed with edit recording; up to four candidate texts are built by the rewrite engine, each is
// parsed again, and the first whose declarations equal the input's (source positions aside) wins.
//
// With `ПЛОМА_ОТЛАДКА_КОНВЕРТЕРА` set, every candidate whose tree differs is reported on the error
// stream and, when all four fail, the first candidate is returned unchecked.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "parser/ast.h"
#include "parser/parser.h"
#include "parser/token_list.h"

namespace плома {

inline constexpr const char* переменная_отладки_конвертера = "ПЛОМА_ОТЛАДКА_КОНВЕРТЕРА";

// A text parsed for conversion: its tokens (ending with КонецФайла), the edits the parser recorded
// for it in recording order, and its declarations.
struct РезультатРазбора {
    СписокТокенов токены;
    std::vector<Правка> правки;
    std::vector<Объявление> объявления;
};

// Lexes and parses with edit recording on. Errors: "строка {}: {}" for the lexer, "строка {},
// столбец {}: {}" for the parser. Invalid UTF-8 is read with U+FFFD in place of each bad sequence.
Итог<РезультатРазбора, std::string> разобрать_для_конвертера(std::string_view текст);

// The converted text, or the message the caller shows after the file's path. The report of the
// debugging mode goes to `отчёт`.
Итог<std::string, std::string> конвертировать(std::string_view текст, std::ostream& отчёт);
Итог<std::string, std::string> конвертировать(std::string_view текст);  // reports to std::cerr

// Statement lines of a body, nested bodies included, set to 0.
void сбросить_позиции(Блок& блок);
// Positions of functions, structures and methods set to none, statement lines to 0.
void сбросить_позиции(std::vector<Объявление>& объявления);

// Whether the debugging variable exists with a valid UTF-8 value (the empty value included).
// Read afresh at every call.
bool отладка_конвертера_включена();

}  // namespace плома
