// The parser of Плома: a hand-written recursive descent over the token list of one file, building the
// syntax tree of ast.h. This header holds what its callers need: the parser state `Парсер` with its
// token cursor, the parse error, the text edits (`Правка`) recorded for the word-syntax converter,
// and the entry `разобрать_программу`, which ends with the index-rewrite pass.
//
// Inside the parser the first error is kept in the state and every routine returns as soon as it is
// set, so routines return plain nodes and stay cheap in stack; the entry turns the state into a
// result-or-error value. Nesting is bounded by `наибольшая_глубина_вложенности`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "parser/ast.h"
#include "parser/token_list.h"
#include "parser/tokens.h"

namespace плома {

// A left-deep chain of operators (а + б + в …) is built by a loop, not nested: it counts a level of
// nesting per `шаг_уровня` links, so the deepest tree the parser gives, every node counted, is
// `наибольшая_глубина_дерева` deep. Walks of the tree that recurse need the stack for that.
inline constexpr std::size_t шаг_уровня = 256;
inline constexpr std::size_t наибольшая_глубина_дерева = наибольшая_глубина_вложенности * (шаг_уровня + 1);

// Stack a level of the tree may take in a recursive walk: up to about two KiB of frames (optimised
// or not) and several times that under AddressSanitizer; both figures leave a wide margin.
#if defined(__SANITIZE_ADDRESS__)
#define ПЛОМА_БОЛЬШИЕ_КАДРЫ 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ПЛОМА_БОЛЬШИЕ_КАДРЫ 1
#endif
#endif
#ifdef ПЛОМА_БОЛЬШИЕ_КАДРЫ
inline constexpr std::size_t стек_на_уровень = 16u << 10;
#else
inline constexpr std::size_t стек_на_уровень = 6u << 10;
#endif

// A parse error at the line and column of the token where it was detected.
struct ОшибкаПарсера {
    std::string сообщение;
    std::uint64_t строка = 1;
    std::uint64_t столбец = 1;

    friend bool operator==(const ОшибкаПарсера&, const ОшибкаПарсера&) = default;
};

// One text edit for the word-syntax converter; tokens are named by their index in `Парсер::токены`.
// The kinds have no default member initialisers, so that Правка stays default-constructible; their
// value-initialised fields are zero.
struct Правка {
    struct ЗаменитьТокен {
        std::uint64_t токен;
        std::string текст;
        bool убрать_пробелы_перед;
        bool пробел_после;
        bool отмеченная;  // skipped by the converter variants that skip marked edits
        friend bool operator==(const ЗаменитьТокен&, const ЗаменитьТокен&) = default;
    };
    struct УдалитьТокен {
        std::uint64_t токен;
        bool с_пробелами_после;
        friend bool operator==(const УдалитьТокен&, const УдалитьТокен&) = default;
    };
    // Inserts `текст` ("{}(" with a function name) before the first token of a construct.
    struct ОткрытьВызов {
        std::uint64_t токен;
        std::string текст;
        std::uint64_t охват;  // index of the construct's last token minus that of its first
        friend bool operator==(const ОткрытьВызов&, const ОткрытьВызов&) = default;
    };
    // Inserts `текст` (")") after the last token of a construct.
    struct ЗакрытьВызов {
        std::uint64_t токен;
        std::string текст;
        std::uint64_t охват;
        friend bool operator==(const ЗакрытьВызов&, const ЗакрытьВызов&) = default;
    };
    struct ОдинПробелПосле {
        std::uint64_t токен;
        friend bool operator==(const ОдинПробелПосле&, const ОдинПробелПосле&) = default;
    };
    // A list in angle brackets to be written with "из" and "и".
    struct УгловыеСкобки {
        std::vector<std::uint64_t> запятые;
        std::uint64_t открывающая;
        std::uint64_t закрывающая;
        bool в_объявлении;
        friend bool operator==(const УгловыеСкобки&, const УгловыеСкобки&) = default;
    };

    using Вид = std::variant<ЗаменитьТокен, УдалитьТокен, ОткрытьВызов, ЗакрытьВызов, ОдинПробелПосле, УгловыеСкобки>;
    Вид вид;

    friend bool operator==(const Правка&, const Правка&) = default;
};

// The state of one parse of one file (or of one embedded interpolation expression).
struct Парсер {
    СписокТокенов токены;                 // ends with the only КонецФайла
    std::size_t позиция = 0;              // never past the КонецФайла
    std::vector<std::uint64_t> запятые;   // commas between generic parameters not yet taken by an edit
    std::vector<Правка> правки;
    bool записывать_правки = false;
    bool в_типе_возврата = false;
    bool в_типовых_аргументах = false;
    bool родительный_падеж = false;      // one-shot: the next type may be a genitive word
    bool перенос_вместо_скобки = false;  // one-shot: taken by the "{" of an else block

    // The first error ends the parse; a fatal one (the nesting limit) is not dropped by a trial.
    std::optional<ОшибкаПарсера> ошибка;
    bool ошибка_фатальна = false;
    // Nesting level of the construct being parsed (see Вложение).
    std::size_t глубина = 0;
    // Look-ahead trials under way (see Проба).
    std::size_t проб = 0;
    // Positions of the "<" of call trials that failed: a trial fails the same way wherever it is
    // retried, so failed trials are never repeated and nested trials cannot make parsing exponential.
    // A flag per token, allocated at the first failure.
    std::vector<bool> неудачные_пробы;
    // Type lists after a "<" that failed inside a trial, by the "<": for each combination of the flags
    // a type list reads differently under (see parse_types.cpp), one more than the fewest lists that
    // were open around it when it failed (0: it never failed). More open lists need more ">" after
    // it, so it fails again with as many or more, and is tried again with fewer. Allocated at the
    // first failure.
    std::vector<std::array<std::uint16_t, 4>> неудачные_списки_типов;
    // Generic type lists open inside the current trials, and the positions of the ">" tokens (listed
    // on first use): a list needs one ">" after it for itself and one for each list around it.
    std::size_t списков_типов_в_пробе = 0;
    std::vector<std::size_t> закрывающие_угловые;
    bool закрывающие_угловые_найдены = false;

    // Size estimates, counted in one pass over the tokens when first asked for (at the start of a
    // parse, while the lexer's output is still in the cache): for each "{", the ";" and "}" met at its
    // own level (about the number of statements in the brace block it opens), and the declaration
    // keywords outside every brace (about the number of declarations). A list is then allocated once
    // at about its size; grown one by one, it would move its nodes (large, costly to move) several
    // times over. The block estimates together never pass the count of ";" and "}" in the file, so a
    // wrong one costs little memory. Kept for the "{" tokens only, by position, so that they cost a
    // fraction of the tokens themselves.
    std::vector<std::size_t> открывающие_блоков;  // positions of the "{" tokens, ascending
    std::vector<std::uint32_t> оценки_блоков;     // by the same index
    std::size_t оценка_объявлений = 0;
    bool размеры_оценены = false;

    // The token list must end with its only КонецФайла.
    explicit Парсер(СписокТокенов токены, bool записывать_правки = false);

    // Cursor. The current token's kind is read from the list directly; the rest of it (its payload,
    // its line and column) is worked out when asked for.
    ТокенСПозицией текущий() const { return токены[позиция]; }
    Токен токен_текущего() const { return токены.токен(позиция); }
    ВидТокена вид() const { return токены.вид(позиция); }
    std::uint64_t строка_текущего() const { return токены.строка(позиция); }
    std::uint64_t столбец_текущего() const { return токены.столбец(позиция); }
    bool проверить(ВидТокена вид_) const { return вид() == вид_; }
    bool проверить_токен(const Токен& образец) const { return вид() == образец.вид && токен_текущего() == образец; }
    void продвинуться() {
        if (позиция + 1 < токены.size()) ++позиция;
    }
    Токен следующий_токен();
    bool принять(ВидТокена вид_) {
        if (!проверить(вид_)) return false;
        продвинуться();
        return true;
    }
    bool принять_токен(const Токен& образец);
    // The text of the current name or text literal (escapes resolved).
    std::string текст_текущего() const { return токены.текст(позиция); }
    // Consumes the expected token, or records "{}: ожидалось {}, но встретилось {}" and returns false.
    // The check stays inline: the parser makes it at almost every token.
    bool ожидать(ВидТокена вид_, std::string_view контекст) {
        if (принять(вид_)) return true;
        отказать_ожидалось(вид_, контекст);
        return false;
    }
    bool ожидать_токен(const Токен& образец, std::string_view контекст);
    // The name's text, or "" after recording "{}: ожидалось имя, встретилось {}".
    std::string ожидать_имя(std::string_view контекст) {
        if (!проверить(ВидТокена::Идентификатор)) return отказать_ожидалось_имя(контекст);
        std::string имя = текст_текущего();
        продвинуться();
        return имя;
    }
    // The failing halves of the two above, out of line.
    void отказать_ожидалось(ВидТокена вид_, std::string_view контекст);
    std::string отказать_ожидалось_имя(std::string_view контекст);
    // The token after the current one; the last token when the current one is the last.
    ТокенСПозицией заглянуть_вперёд(std::size_t шагов = 1) const { return токены[индекс_впереди(шагов)]; }
    ВидТокена вид_впереди(std::size_t шагов = 1) const { return токены.вид(индекс_впереди(шагов)); }
    std::size_t индекс_впереди(std::size_t шагов) const {
        const std::size_t индекс = позиция + шагов;
        return индекс < токены.size() ? индекс : токены.size() - 1;
    }

    // The statement count to reserve for the brace block opened at `открывающая`.
    std::size_t оценка_блока(std::size_t открывающая);
    // The declaration count to reserve for the file.
    std::size_t оценка_числа_объявлений() {
        if (!размеры_оценены) оценить_размеры();
        return оценка_объявлений;
    }
    void оценить_размеры();

    // The ">" tokens at or after the position.
    std::size_t закрывающих_угловых_после(std::size_t позиция);

    // Errors.
    ОшибкаПарсера ошибка_на_текущем_токене(std::string сообщение) const;
    // Records the error at the current token unless one is already recorded.
    void отказать(std::string сообщение);
    bool сбой() const { return ошибка.has_value(); }

    // Edit recording; nothing is kept while `записывать_правки` is off.
    void записать_правку(Правка правка) {
        if (записывать_правки) правки.push_back(std::move(правка));
    }
    // The same for one kind, built in place.
    template <class Вид>
    void записать_правку(Вид вид) {
        if (записывать_правки) правки.emplace_back().вид.template emplace<Вид>(std::move(вид));
    }
    void записать_правку_текста(std::size_t токен, std::string текст);
    void записать_правку_символа(std::size_t токен, char символ);
    // A symbolic binary operator rewritten into a call of `имя` over the tokens первый..последний.
    void записать_правку_вызова(std::string_view имя, std::size_t первый, std::span<const std::size_t> операторы,
                                std::size_t последний);
};

// Parses the whole token list into the file's declarations, then runs the index-rewrite pass over them.
Итог<std::vector<Объявление>, ОшибкаПарсера> разобрать_программу(Парсер& парсер);

}  // namespace плома
