// Strict UTF-8 decoding and encoding. Decoding first counts the characters (every byte that is not a
// continuation byte starts one), so the array is allocated once at its final size; runs of ASCII and
// of two-byte characters (Cyrillic) are then decoded in tight loops of their own.
#include "parser/utf8.h"

#include <cstdint>

#include "parser/large_pages.h"

namespace плома {

namespace {

// The sequence at `i`: how many of its bytes are well formed (the maximal subpart of a broken one,
// 0 for a byte that cannot begin one), whether that makes a whole character, and its value if so.
// The ranges of the second byte rule out overlong forms, surrogates and values above U+10FFFF.
struct Последовательность {
    std::size_t длина;
    bool целая;
    char32_t символ;
};

Последовательность разобрать_последовательность(std::string_view б, std::size_t i) {
    const auto байт = [&](std::size_t k) { return static_cast<std::uint8_t>(б[k]); };
    const std::uint8_t первый = байт(i);
    if (первый < 0x80) return {1, true, первый};
    std::size_t нужно;
    char32_t символ;
    std::uint8_t нижний = 0x80, верхний = 0xBF;  // allowed range of the second byte
    if (первый >= 0xC2 && первый <= 0xDF) {
        нужно = 2;
        символ = первый & 0x1F;
    } else if (первый >= 0xE0 && первый <= 0xEF) {
        нужно = 3;
        символ = первый & 0x0F;
        if (первый == 0xE0) нижний = 0xA0;
        if (первый == 0xED) верхний = 0x9F;
    } else if (первый >= 0xF0 && первый <= 0xF4) {
        нужно = 4;
        символ = первый & 0x07;
        if (первый == 0xF0) нижний = 0x90;
        if (первый == 0xF4) верхний = 0x8F;
    } else {
        return {0, false, 0};
    }
    std::size_t длина = 1;
    for (; длина < нужно && i + длина < б.size(); ++длина) {
        const std::uint8_t продолжение = байт(i + длина);
        if (продолжение < (длина == 1 ? нижний : 0x80) || продолжение > (длина == 1 ? верхний : 0xBF)) break;
        символ = (символ << 6) | (продолжение & 0x3F);
    }
    return {длина, длина == нужно, символ};
}

}  // namespace

std::size_t декодировать_символ(std::string_view байты, std::size_t i, char32_t& символ) {
    const Последовательность п = разобрать_последовательность(байты, i);
    if (!п.целая) return 0;
    символ = п.символ;
    return п.длина;
}

namespace {

// Characters in valid UTF-8: the bytes that are not continuation bytes. Invalid input can decode to
// no more characters than this, since each decoded character begins at such a byte.
std::size_t число_начал(std::string_view байты) {
    std::size_t число = 0;
    for (const char байт : байты) число += (static_cast<std::uint8_t>(байт) & 0xC0) != 0x80;
    return число;
}

// Decodes valid UTF-8 into `выход`, which has room for число_начал(байты) characters; returns the
// number written, or nothing at the first invalid sequence.
std::optional<std::size_t> декодировать_в(std::string_view байты, char32_t* выход) {
    const auto* const начало = reinterpret_cast<const std::uint8_t*>(байты.data());
    const auto* п = начало;
    const auto* const конец = п + байты.size();
    char32_t* в = выход;
    // Runs of ASCII and runs of two-byte characters (Cyrillic) each in a loop of their own: a loop
    // predicts well within a run, where one branch per character would not in mixed Russian text.
    while (п < конец) {
        while (п < конец && *п < 0x80) *в++ = *п++;
        while (конец - п >= 2 && (п[0] >= 0xC2) & (п[0] <= 0xDF) & ((п[1] & 0xC0) == 0x80)) {
            *в++ = (char32_t(п[0] & 0x1F) << 6) | (п[1] & 0x3F);
            п += 2;
        }
        if (п < конец && *п >= 0x80) {
            char32_t символ;
            const std::size_t длина = декодировать_символ(байты, static_cast<std::size_t>(п - начало), символ);
            if (длина == 0) return std::nullopt;
            *в++ = символ;
            п += длина;
        }
    }
    return static_cast<std::size_t>(в - выход);
}

// An array of `размер` characters whose contents are about to be overwritten.
std::u32string массив_символов(std::size_t размер) {
    std::u32string символы;
    символы.reserve(размер);
    посоветовать_большие_страницы(символы.data(), размер * sizeof(char32_t));
    символы.resize(размер);
    return символы;
}

}  // namespace

std::optional<std::u32string> декодировать_utf8(std::string_view байты) {
    std::u32string символы = массив_символов(число_начал(байты));
    const std::optional<std::size_t> записано = декодировать_в(байты, символы.data());
    if (!записано) return std::nullopt;
    символы.resize(*записано);
    return символы;
}

std::u32string декодировать_utf8_с_заменой(std::string_view байты) {
    // Texts are almost always valid: decode them on the fast path, and replace only when that fails.
    if (auto символы = декодировать_utf8(байты)) return std::move(*символы);
    std::u32string символы;
    символы.reserve(байты.size());
    for (std::size_t i = 0; i < байты.size();) {
        char32_t символ;
        const std::size_t длина = декодировать_символ(байты, i, символ);
        символы.push_back(длина == 0 ? U'\uFFFD' : символ);
        i += длина == 0 ? 1 : длина;
    }
    return символы;
}

bool это_верный_utf8(std::string_view байты) {
    for (std::size_t i = 0; i < байты.size();) {
        char32_t символ;
        const std::size_t длина = декодировать_символ(байты, i, символ);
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

std::string utf8_с_заменой(std::string_view байты) {
    static constexpr std::string_view замена = "\xEF\xBF\xBD";
    std::string итог;
    итог.reserve(байты.size());
    for (std::size_t i = 0; i < байты.size();) {
        const Последовательность п = разобрать_последовательность(байты, i);
        if (п.целая) {
            итог.append(байты.substr(i, п.длина));
        } else {
            итог.append(замена);
        }
        i += п.длина == 0 ? 1 : п.длина;
    }
    return итог;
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
