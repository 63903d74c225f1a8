// The text rewrite engine of the word-syntax converter. It turns the parser's recorded edits, the
// angle-bracket lists among them and a scan of the tokens for symbolic comparison and logical
// operators and interpolated text literals into replacements of character stretches, orders them by
// position and splices them into the source text in one pass. It never fails: whether the candidate
// still means the same program is decided by the caller (converter.h).
//
// Positions are character indices (Unicode scalar values), as the lexer gives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parser/parser.h"
#include "parser/token_list.h"

namespace плома {

// One replacement of the stretch [начало, конец) by `текст`; an insertion when начало == конец.
struct Замена {
    std::string текст;
    std::uint64_t начало = 0;
    std::uint64_t конец = 0;
    std::int64_t порядок = 0;     // tie-breaker among replacements at one position
    std::uint8_t приоритет = 0;   // 0 insertion after a token, 1 insertion before one, 2 replacement

    friend bool operator==(const Замена&, const Замена&) = default;
};

inline constexpr std::uint8_t приоритет_вставки_после = 0;
inline constexpr std::uint8_t приоритет_вставки_перед = 1;
inline constexpr std::uint8_t приоритет_замены = 2;

// The two switches that make the four variants of the converter.
struct ПараметрыПереписи {
    bool пропускать_отмеченные_правки = false;  // index brackets keep "[" and "]"
    bool конвертировать_интерполяцию = true;    // convert the expressions inside "${…}"
};

// Stable sort by (начало, приоритет, порядок), all ascending.
void упорядочить_замены(std::vector<Замена>& замены);

// The candidate text. `текст` is UTF-8; `токены` and `правки` are those of that very text. Edits that
// name a token outside the list are ignored rather than trusted.
std::string переписать_текст(std::string_view текст, const СписокТокенов& токены,
                             const std::vector<Правка>& правки, ПараметрыПереписи параметры);

}  // namespace плома
