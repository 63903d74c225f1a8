// ASCII and Russian letters are answered without ICU; every other character asks ICU.
#include "parser/character_classes.h"

#include <unicode/uchar.h>

namespace плома {

namespace {

// Classifies a code point by cheap range tests first and hands ICU only what they leave undecided,
// after checking that it lies within Unicode.
bool это_ascii_буква(char32_t с) { return (с >= 'a' && с <= 'z') || (с >= 'A' && с <= 'Z'); }
// Ё (0x401) and ё (0x451) lie outside the contiguous run from А to я, hence the separate tests.
bool это_русская_буква(char32_t с) { return (с >= 0x410 && с <= 0x44F) || с == 0x401 || с == 0x451; }

}  // namespace

bool это_пробельный(char32_t с) {
    if (с < 0x80) return с == ' ' || (с >= '\t' && с <= '\r');
    if (с < 0x1680) return с == 0x85 || с == 0xA0;  // no other White_Space below U+1680
    // The bound is tested before the cast, since UChar32 is signed and a huge value would turn
    // negative.
    return с <= последний_символ_юникода && u_isUWhiteSpace(static_cast<UChar32>(с));
}

bool это_буквенный(char32_t с) {
    if (с < 0x80) return это_ascii_буква(с);
    if (это_русская_буква(с)) return true;
    return с <= последний_символ_юникода && u_isUAlphabetic(static_cast<UChar32>(с));
}

bool это_числовой(char32_t с) {
    if (с < 0x80) return с >= '0' && с <= '9';
    if (с > последний_символ_юникода) return false;
    // Superscript two (U+00B2) counts as numeric here through U_OTHER_NUMBER.
    switch (u_charType(static_cast<UChar32>(с))) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER: return true;
        default: return false;
    }
}

}  // namespace плома
