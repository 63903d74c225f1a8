// The grammar routines of the parser, shared by its source files (callers outside the parser use
// parser.h). Each routine starts at the current token, consumes exactly what it reads and returns its
// node; after the first error (kept in `Парсер::ошибка`) it returns at once with an unspecified node,
// and every caller checks `сбой()` before it goes on.
//
// Nesting: `Парсер::глубина` is the level of the construct being parsed. A routine that parses a child
// construct (an operand, an argument list, a body, a type argument) does so inside a `Вложение`, one
// level deeper. Nodes come back with the height of their tree, counted in steps, `шаг_уровня` to a
// level, so that chains built in a loop (а.б.в …, целое[1][2] …) are held to the same limit through
// `вместить`: a node parsed at level g with height h reaches g levels and h steps, which together may
// not pass `наибольшая_глубина_вложенности` levels. A link of a left-deep operator chain (а + б + в …)
// adds one step only: such chains are built by a loop and may be long, yet the tree stays bounded
// (`наибольшая_глубина_дерева`). Parentheses count as a level although they leave no node.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/result.h"
#include "parser/ast.h"
#include "parser/parser.h"

namespace плома {

// A node with the height of its tree in steps: 0 for a leaf, a level more for each node or
// parenthesis above it, a step more for each link of a left-deep operator chain.
template <class Узел>
struct СВысотой {
    Узел узел{};
    std::size_t высота = 0;
};
using ВыражениеСВысотой = СВысотой<Выражение>;
using ТипСВысотой = СВысотой<АннотацияТипа>;

// Replaces `узел` (an expression or a type) by a node of kind `Вид` whose first child is the former
// `узел`. The kind is built in place, so the former node moves once, into its box; building it aside
// and assigning would move it and the new node several times over.
template <class Вид, class Узел, class... Остальные>
void обернуть_узел(Узел& узел, Остальные&&... остальные) {
    Ящик<Узел> прежний(std::move(узел));
    узел.вид.template emplace<Вид>(Вид{std::move(прежний), std::forward<Остальные>(остальные)...});
}

// Several sibling nodes with the greatest of their heights.
template <class Узел>
struct СписокСВысотой {
    std::vector<Узел> узлы;
    std::size_t высота = 0;
};

// One level deeper for the lifetime of the guard. Passing the limit records the fatal nesting error
// at the current token; the caller must then return.
class Вложение {
public:
    explicit Вложение(Парсер& п);
    ~Вложение() { --п_.глубина; }
    Вложение(const Вложение&) = delete;
    Вложение& operator=(const Вложение&) = delete;
    bool удалось() const { return удалось_; }

private:
    Парсер& п_;
    bool удалось_;
};

// Whether a node of the given height still fits at the current level; records the fatal nesting
// error at the current token when it does not.
bool вместить(Парсер& п, std::size_t высота);

// A look-ahead trial: keeps the cursor, the length of the edit list and the one-shot flags, so that
// `отменить` can put them back and drop the trial's error (a fatal error stays).
class Проба {
public:
    explicit Проба(Парсер& п);
    ~Проба() { --п_.проб; }
    Проба(const Проба&) = delete;
    Проба& operator=(const Проба&) = delete;
    std::size_t начало() const { return позиция_; }
    void отменить();

private:
    Парсер& п_;
    std::size_t позиция_;
    std::size_t правок_;
    bool родительный_падеж_;
    bool перенос_вместо_скобки_;
};

// Sets a parser flag for the lifetime of the guard and restores its previous value, also on failure.
class ФлагНаВремя {
public:
    ФлагНаВремя(bool& флаг, bool значение) : флаг_(флаг), прежнее_(флаг) { флаг_ = значение; }
    ~ФлагНаВремя() { флаг_ = прежнее_; }
    ФлагНаВремя(const ФлагНаВремя&) = delete;
    ФлагНаВремя& operator=(const ФлагНаВремя&) = delete;

private:
    bool& флаг_;
    bool прежнее_;
};

// Runs `работа` on a thread whose stack holds the deepest input the parser accepts whatever the frame
// sizes of the build (sanitizers make frames several times larger); on the calling thread when no
// such thread can be started.
void выполнить_с_запасом_стека(void (*работа)(void*), void* данные);
template <class Работа>
void выполнить_с_запасом_стека(Работа&& работа) {
    выполнить_с_запасом_стека([](void* данные) { (*static_cast<std::remove_reference_t<Работа>*>(данные))(); },
                              static_cast<void*>(&работа));
}

// Declarations (parse_declarations.cpp).
ОбъявлениеФункции разобрать_функцию(Парсер& п);
std::vector<Параметр> разобрать_список_параметров(Парсер& п);
Параметр разобрать_параметр(Парсер& п);
bool есть_тип_возврата(Парсер& п);
std::vector<ОбобщённыйПараметр> разобрать_обобщённые_параметры(Парсер& п);
ОбобщённыйПараметр разобрать_обобщённый_параметр(Парсер& п);

// Type annotations (parse_types.cpp).
// Whether a token of this kind may start a type.
bool начинает_тип(ВидТокена вид);
ТипСВысотой разобрать_тип(Парсер& п);
СписокСВысотой<АннотацияТипа> разобрать_список_типов(Парсер& п);
// A return type: `разобрать_тип` with `в_типе_возврата` set.
АннотацияТипа разобрать_тип_возврата(Парсер& п);

// Statements and blocks (parse_statements.cpp).
struct РазобранныйБлок {
    Блок блок;
    bool словесная_форма = false;  // a word block; the "конец" or "иначе" that ended it is not consumed
};
РазобранныйБлок разобрать_блок(Парсер& п, bool можно_иначе);
Блок разобрать_тело(Парсер& п);
// A statement is parsed into the node it is given, a new element of its block: built where it stays,
// it is never moved as a whole (a statement holds several variants, each costly to move).
void разобрать_оператор(Парсер& п, Оператор& оператор);
void разобрать_если(Парсер& п, Оператор& оператор);
void разобрать_объявление_переменной(Парсер& п, Оператор& оператор);
void разобрать_присваивание(Парсер& п, Оператор& оператор);
bool похоже_на_обобщённое_объявление(Парсер& п);
bool похоже_на_объявление_массива(Парсер& п);
// The place an assignment stores into, or the message naming the first part that is no place.
Итог<Место, std::string> выражение_в_место(Выражение выражение);

// Expression operators (parse_expressions.cpp).
ВыражениеСВысотой разобрать_выражение(Парсер& п);
// A whole expression one level deeper: the contents of parentheses, an index, an argument.
ВыражениеСВысотой разобрать_вложенное_выражение(Парсер& п);
ВыражениеСВысотой разобрать_унарное(Парсер& п);
// Applies the postfix forms to `выражение` in place.
void разобрать_постфикс(Парсер& п, ВыражениеСВысотой& выражение);
// Arguments after "(", up to but not including ")", one level deeper.
СписокСВысотой<Выражение> разобрать_аргументы(Парсер& п);
// Type arguments of a call in angle brackets, up to and including ")" of its arguments; a trial.
struct ТиповыйВызов {
    std::vector<АннотацияТипа> типы;
    std::vector<Выражение> аргументы;
    std::size_t высота = 0;
};
std::optional<ТиповыйВызов> попробовать_типовой_вызов(Парсер& п);
// Type arguments after "из" (the "из" consumed), one level deeper, with `в_типовых_аргументах` set.
СписокСВысотой<АннотацияТипа> разобрать_типовые_аргументы_из(Парсер& п);
std::optional<Выражение> распознать_битовую_функцию(std::string_view имя, std::vector<Выражение>& аргументы);

// Primary expressions and text interpolation (parse_primary.cpp, parse_interpolation.cpp).
ВыражениеСВысотой разобрать_первичное(Парсер& п);
// Whether a text literal holds a "$" or "%", which may start an interpolation.
bool есть_интерполяция(std::string_view текст);
// The text literal just consumed; interpolation errors are recorded at the current token.
ВыражениеСВысотой разобрать_текстовый_литерал(Парсер& п, const Токен& литерал);

struct ОшибкаИнтерполяции {
    std::string сообщение;
    bool фатальна = false;  // the nesting limit was passed inside
};
// One embedded expression, parsed on its own at the given nesting level.
Итог<ВыражениеСВысотой, ОшибкаИнтерполяции> разобрать_интерполяцию(std::string_view текст, std::size_t глубина);

}  // namespace плома
