// UTF-8 decoding and encoding shared by the lexer, the parser, the driver and the converter.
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

// The length of the well-formed sequence at byte `i`, its value in `символ`; 0 when malformed.
std::size_t декодировать_символ(std::string_view байты, std::size_t i, char32_t& символ);

// The bytes as UTF-8 text, with U+FFFD in place of every maximal invalid sequence; for showing
// outside output (a linker's messages) whole.
std::string utf8_с_заменой(std::string_view байты);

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
