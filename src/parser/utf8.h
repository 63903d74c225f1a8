// UTF-8 decoding and encoding shared by the lexer, module loading and the interpolation parser.
// Decoding is strict (no overlong forms, surrogates or values above U+10FFFF) so that a text read
// from a file is either valid as a whole or refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace плома {

// The scalar values of valid UTF-8, or nothing when the bytes are not valid UTF-8.
std::optional<std::u32string> декодировать_utf8(std::string_view байты);

// The same, with every invalid sequence replaced by U+FFFD; for texts that need no validation.
std::u32string декодировать_utf8_с_заменой(std::string_view байты);

bool это_верный_utf8(std::string_view байты);

void дописать_utf8_медленно(std::string& куда, char32_t символ);

// Appends the UTF-8 form of one character; a value that is not a scalar value becomes U+FFFD.
inline void дописать_utf8(std::string& куда, char32_t символ) {
    if (символ < 0x80) {
        куда.push_back(static_cast<char>(символ));
    } else if (символ < 0x800) {
        куда.push_back(static_cast<char>(0xC0 | (символ >> 6)));
        куда.push_back(static_cast<char>(0x80 | (символ & 0x3F)));
    } else {
        дописать_utf8_медленно(куда, символ);
    }
}

std::string в_utf8(std::u32string_view символы);

}  // namespace плома
