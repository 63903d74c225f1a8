// The Unicode character classes the language's syntax is defined by: White_Space separates tokens,
// Alphabetic starts a name, Numeric may continue one. The lexer, the interpolation parser and the
// converter's rewrite engine must agree on them, so they live here once.
#pragma once

namespace плома {

inline constexpr char32_t последний_символ_юникода = 0x10FFFF;

bool это_пробельный(char32_t с);  // White_Space
bool это_буквенный(char32_t с);   // Alphabetic
bool это_числовой(char32_t с);    // general categories Nd, Nl and No

}  // namespace плома
