// The lexer: turns the characters of one text (a source file, or a piece cut out of an interpolated
// text literal) into tokens with positions, ending with exactly one КонецФайла.
// Lines and columns are 1-based and count Unicode scalar values; a line feed starts the next line.
// The tokens come as a compact list (token_list.h) that reads its payloads and positions from the
// characters.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "parser/token_list.h"
#include "parser/tokens.h"

namespace плома {

struct ОшибкаЛексера {
    std::string сообщение;
    std::uint64_t строка = 1;
    std::uint64_t столбец = 1;

    friend bool operator==(const ОшибкаЛексера&, const ОшибкаЛексера&) = default;
};

// The lexer's state. The caller owns the characters and keeps them alive during the call; every
// caller starts at index 0, line 1, column 1.
struct Лексер {
    std::span<const char32_t> символы;
    std::size_t позиция = 0;
    std::uint64_t строка = 1;
    std::uint64_t столбец = 1;

    explicit Лексер(std::span<const char32_t> символы) : символы(символы) {}
};

using ТокеныИлиОшибка = Итог<СписокТокенов, ОшибкаЛексера>;

// Lexes from the state's position to the end of the characters, advancing the state.
// On failure no tokens are returned. The list borrows the state's characters.
ТокеныИлиОшибка лексический_анализ(Лексер& лексер);

// Lexes the characters from line 1, column 1; the list keeps them.
ТокеныИлиОшибка лексический_анализ_символов(std::u32string символы);

// Convenience for callers holding UTF-8 text that is already known to be valid (e.g. a piece of a
// decoded text literal): decodes it and lexes from line 1, column 1; the list keeps the characters.
ТокеныИлиОшибка лексический_анализ_текста(std::string_view текст_utf8);

}  // namespace плома
