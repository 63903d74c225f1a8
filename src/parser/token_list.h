// The token list of one lexed text, kept small: a token is its kind and the character indices of its
// first and one-past-last characters, nine bytes in three arrays, and the list keeps the index at
// which each line starts. The rest of a token is worked out from the characters when asked for: the
// payload (a name's text, a text literal's text with its escapes resolved, a number's value) and the
// line and column. Usual code has a token per four characters or more, so the tokens of a file take
// less memory than its characters; a record with positions and payload fields takes more than ten
// times as much, and faulting its pages in costs more than lexing.
//
// The list reads the characters it was lexed from. It holds them itself when it is given them
// (лексический_анализ_текста, лексический_анализ_символов); lexed from a `Лексер` over characters the
// caller owns, it borrows them, and the caller keeps them alive for as long as the list is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parser/tokens.h"

namespace плома {

// Non-decreasing 64-bit values kept in 32 bits each. The high halves are recorded only where they
// change, which never happens below 4 Gi characters, so positions cost four bytes at every size of
// text and reading one costs a test of an empty list.
class ВозрастающийРяд {
public:
    // Room for `число` values, the big ones backed by huge pages.
    void reserve(std::size_t число);
    void push_back(std::uint64_t значение) {
        const std::uint64_t старшая = значение >> 32;
        if (старшая != текущая_старшая_) {
            смены_.push_back({младшие_.size(), старшая});
            текущая_старшая_ = старшая;
        }
        младшие_.push_back(static_cast<std::uint32_t>(значение));
    }
    std::uint64_t operator[](std::size_t i) const {
        const std::uint64_t младшая = младшие_[i];
        if (смены_.empty()) [[likely]] return младшая;
        return младшая | (старшая_половина(i) << 32);
    }
    std::size_t size() const { return младшие_.size(); }

private:
    std::uint64_t старшая_половина(std::size_t i) const;

    struct Смена {
        std::size_t с;             // from this element on
        std::uint64_t старшая;     // the high half is this
    };
    std::vector<std::uint32_t> младшие_;
    std::vector<Смена> смены_;
    std::uint64_t текущая_старшая_ = 0;
};

class СписокТокенов {
public:
    СписокТокенов() = default;

    std::size_t size() const { return виды_.size(); }
    bool empty() const { return виды_.empty(); }

    ВидТокена вид(std::size_t i) const { return виды_[i]; }
    std::uint64_t начало(std::size_t i) const { return начала_[i]; }
    std::uint64_t конец(std::size_t i) const { return концы_[i]; }
    std::uint64_t строка(std::size_t i) const { return строка_символа(начала_[i]); }
    std::uint64_t столбец(std::size_t i) const;

    // The token with its payload.
    Токен токен(std::size_t i) const;
    // A name's text, or a text literal's with its escapes resolved; UTF-8.
    std::string текст(std::size_t i) const;
    std::int64_t целое(std::size_t i) const;
    double дробное(std::size_t i) const;
    bool логическое(std::size_t i) const;

    ТокенСПозицией operator[](std::size_t i) const;
    ТокенСПозицией back() const { return (*this)[size() - 1]; }

    // The characters the tokens were lexed from.
    std::span<const char32_t> символы() const { return символы_; }

    class Итератор {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ТокенСПозицией;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ТокенСПозицией;

        Итератор() = default;
        Итератор(const СписокТокенов* список, std::size_t i) : список_(список), i_(i) {}
        ТокенСПозицией operator*() const { return (*список_)[i_]; }
        Итератор& operator++() {
            ++i_;
            return *this;
        }
        Итератор operator++(int) {
            Итератор прежний = *this;
            ++i_;
            return прежний;
        }
        friend bool operator==(const Итератор& а, const Итератор& б) { return а.i_ == б.i_; }

    private:
        const СписокТокенов* список_ = nullptr;
        std::size_t i_ = 0;
    };
    Итератор begin() const { return {this, 0}; }
    Итератор end() const { return {this, size()}; }

private:
    friend class СборщикТокенов;

    std::uint64_t строка_символа(std::uint64_t индекс) const;
    // A text literal's text; with `доллары`, the byte offsets of its escaped dollars are added there.
    std::string текст_литерала(std::size_t i, std::vector<std::uint32_t>* доллары) const;

    std::shared_ptr<const std::u32string> владение_;  // empty when the characters are borrowed
    std::span<const char32_t> символы_;
    std::vector<ВидТокена> виды_;
    ВозрастающийРяд начала_;
    ВозрастающийРяд концы_;
    // Where the lexer started: the line of its first character, and the column that character had.
    std::uint64_t первая_строка_ = 1;
    std::uint64_t начало_первой_строки_ = 0;  // index of the first character lexed
    std::uint64_t первый_столбец_ = 1;
    // Index of the first character of every later line, ascending: one entry per consumed line feed.
    std::vector<std::uint64_t> начала_строк_;
    // The line found last: the parser asks for lines in source order, so the next answer is almost
    // always this line or the one after it.
    mutable std::size_t последняя_строка_ = 0;
};

// How the lexer fills a list; nothing else writes one.
class СборщикТокенов {
public:
    СборщикТокенов(std::span<const char32_t> символы, std::shared_ptr<const std::u32string> владение,
                   std::uint64_t позиция, std::uint64_t строка, std::uint64_t столбец, std::size_t ожидается_токенов);

    void добавить(ВидТокена вид, std::uint64_t начало, std::uint64_t конец) {
        с_.виды_.push_back(вид);
        с_.начала_.push_back(начало);
        с_.концы_.push_back(конец);
    }
    // The line feed at this index was consumed.
    void перевод_строки(std::uint64_t индекс) { с_.начала_строк_.push_back(индекс + 1); }
    СписокТокенов готово() { return std::move(с_); }

private:
    СписокТокенов с_;
};

// The value of a number's characters, ASCII digits with at most one point between digits, as the
// lexer reads it; nothing when it does not convert (an integer above the largest one, a float out of
// range). A float too small for a double rounds to zero.
std::optional<std::int64_t> целое_из_цифр(std::span<const char32_t> цифры);
std::optional<double> дробное_из_записи(std::span<const char32_t> запись);

}  // namespace плома
