// Strict UTF-8 decoding and encoding.
#include "parser/utf8.h"

#include <cstdint>

namespace плома {

namespace {

// Decodes one sequence at `i`; returns its length, or 0 when the bytes there are not valid UTF-8.
std::size_t декодировать_один(std::string_view б, std::size_t i, char32_t& символ) {
    const auto байт = [&](std::size_t k) { return static_cast<std::uint8_t>(б[k]); };
    const std::uint8_t первый = байт(i);
    const std::size_t осталось = б.size() - i;
    const auto продолжение = [&](std::size_t k) { return (байт(i + k) & 0xC0) == 0x80; };
    if (первый < 0x80) {
        символ = первый;
        return 1;
    }
    if (первый >= 0xC2 && первый <= 0xDF) {
        if (осталось < 2 || !продолжение(1)) return 0;
        символ = (char32_t(первый & 0x1F) << 6) | (байт(i + 1) & 0x3F);
        return 2;
    }
    if (первый >= 0xE0 && первый <= 0xEF) {
        if (осталось < 3 || !продолжение(1) || !продолжение(2)) return 0;
        символ = (char32_t(первый & 0x0F) << 12) | (char32_t(байт(i + 1) & 0x3F) << 6) | (байт(i + 2) & 0x3F);
        if (символ < 0x800 || (символ >= 0xD800 && символ <= 0xDFFF)) return 0;
        return 3;
    }
    if (первый >= 0xF0 && первый <= 0xF4) {
        if (осталось < 4 || !продолжение(1) || !продолжение(2) || !продолжение(3)) return 0;
        символ = (char32_t(первый & 0x07) << 18) | (char32_t(байт(i + 1) & 0x3F) << 12) |
                 (char32_t(байт(i + 2) & 0x3F) << 6) | (байт(i + 3) & 0x3F);
        if (символ < 0x10000 || символ > 0x10FFFF) return 0;
        return 4;
    }
    return 0;
}

}  // namespace

std::optional<std::u32string> декодировать_utf8(std::string_view байты) {
    std::u32string символы;
    символы.resize(байты.size());  // never more characters than bytes
    std::size_t n = 0;
    for (std::size_t i = 0; i < байты.size();) {
        if (static_cast<std::uint8_t>(байты[i]) < 0x80) {
            символы[n++] = static_cast<char32_t>(байты[i++]);
            continue;
        }
        char32_t символ;
        const std::size_t длина = декодировать_один(байты, i, символ);
        if (длина == 0) return std::nullopt;
        символы[n++] = символ;
        i += длина;
    }
    символы.resize(n);
    return символы;
}

std::u32string декодировать_utf8_с_заменой(std::string_view байты) {
    std::u32string символы;
    символы.reserve(байты.size());
    for (std::size_t i = 0; i < байты.size();) {
        char32_t символ;
        const std::size_t длина = декодировать_один(байты, i, символ);
        символы.push_back(длина == 0 ? U'\uFFFD' : символ);
        i += длина == 0 ? 1 : длина;
    }
    return символы;
}

bool это_верный_utf8(std::string_view байты) {
    for (std::size_t i = 0; i < байты.size();) {
        char32_t символ;
        const std::size_t длина = декодировать_один(байты, i, символ);
        if (длина == 0) return false;
        i += длина;
    }
    return true;
}

void дописать_utf8_медленно(std::string& куда, char32_t с) {
    if (с < 0x80) {
        куда.push_back(static_cast<char>(с));
        return;
    }
    if (с > 0x10FFFF || (с >= 0xD800 && с <= 0xDFFF)) с = 0xFFFD;
    if (с < 0x800) {
        const char байты[2] = {char(0xC0 | (с >> 6)), char(0x80 | (с & 0x3F))};
        куда.append(байты, 2);
    } else if (с < 0x10000) {
        const char байты[3] = {char(0xE0 | (с >> 12)), char(0x80 | ((с >> 6) & 0x3F)), char(0x80 | (с & 0x3F))};
        куда.append(байты, 3);
    } else {
        const char байты[4] = {char(0xF0 | (с >> 18)), char(0x80 | ((с >> 12) & 0x3F)),
                               char(0x80 | ((с >> 6) & 0x3F)), char(0x80 | (с & 0x3F))};
        куда.append(байты, 4);
    }
}

std::string в_utf8(std::u32string_view символы) {
    // Sized first and written in place: this runs once per identifier.
    const auto годный = [](char32_t с) { return с > 0x10FFFF || (с >= 0xD800 && с <= 0xDFFF) ? char32_t(0xFFFD) : с; };
    std::size_t байт = 0;
    for (char32_t с : символы) {
        с = годный(с);
        байт += с < 0x80 ? 1 : с < 0x800 ? 2 : с < 0x10000 ? 3 : 4;
    }
    std::string текст(байт, '\0');
    char* п = текст.data();
    for (char32_t с : символы) {
        с = годный(с);
        if (с < 0x80) {
            *п++ = static_cast<char>(с);
            continue;
        }
        if (с < 0x800) {
            *п++ = static_cast<char>(0xC0 | (с >> 6));
        } else {
            if (с < 0x10000) {
                *п++ = static_cast<char>(0xE0 | (с >> 12));
            } else {
                *п++ = static_cast<char>(0xF0 | (с >> 18));
                *п++ = static_cast<char>(0x80 | ((с >> 12) & 0x3F));
            }
            *п++ = static_cast<char>(0x80 | ((с >> 6) & 0x3F));
        }
        *п++ = static_cast<char>(0x80 | (с & 0x3F));
    }
    return текст;
}

}  // namespace плома
