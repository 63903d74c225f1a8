// Helpers of the parser tests: lexing and parsing texts, and short text forms of results and edits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parser/parser.h"

namespace плома::тест {

// The tokens of a text; the text must lex.
СписокТокенов токены(std::string_view текст);

// The debug text of the declarations of a program, or "ошибка S:C: сообщение".
std::string разбор_программы(std::string_view текст);

// The debug text of one expression parsed on its own (it must be followed by the end of the text),
// or "ошибка S:C: сообщение".
std::string разбор_выражения(std::string_view текст);

// The debug text of the statements of a body "функция ф() { … }" holding the given text, or the
// error; the index-rewrite pass has run over it.
std::string разбор_операторов(std::string_view текст);

// The debug text of one type parsed on its own, or the error.
std::string разбор_типа(std::string_view текст);

// The edits recorded while parsing a program, one short line each, or the error.
std::string правки_программы(std::string_view текст);
std::string правки_выражения(std::string_view текст);

std::string показать_правку(const Правка& правка);

}  // namespace плома::тест
