// Small builders for statements and blocks in semantic tests, beside the expression builders of the
// syntax tree, and a compact text form of decision lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "parser/ast.h"
#include "semantic/analyser.h"
#include "semantic/types.h"

namespace плома::тест {

using namespace узел;

// A statement with its line.
inline ОператорВБлоке на(std::uint64_t строка, Оператор оператор) { return {std::move(оператор), строка}; }

// A braced list of statements is copied, since initializer list elements are const. For a deep
// body, push_back with a move avoids copying the subtree.
inline Блок блок(std::vector<ОператорВБлоке> операторы = {}) { return Блок{std::move(операторы)}; }

// The outer braces build the statement from its variant alternative, the inner ones fill that
// alternative's fields in order. The other statement builders follow the same pattern.
inline Оператор объявить(АннотацияТипа тип, std::string имя, Выражение значение) {
    return {Оператор::ОбъявлениеСТипом{std::move(тип), std::move(имя), std::move(значение)}};
}
inline Оператор неизменно(АннотацияТипа тип, std::string имя, Выражение значение) {
    return {Оператор::ОбъявлениеНеизменное{std::move(тип), std::move(имя), std::move(значение)}};
}
// Takes any target, such as a field chain built with место_поле.
inline Оператор присвоить(Место место, Выражение значение) {
    return {Оператор::Присваивание{std::move(место), std::move(значение)}};
}
// Shortcut for a plain variable: the name is first turned into a Место, so the inner call picks
// the overload above and does not recurse.
inline Оператор присвоить(std::string имя, Выражение значение) {
    return присвоить(место_имя(std::move(имя)), std::move(значение));
}
inline Оператор выражение(Выражение в) { return {Оператор::ВыражениеОператор{std::move(в)}}; }
// Leaving out иначе means no else branch at all, which is distinct from passing an empty block.
inline Оператор если(Выражение условие, Блок тогда, std::optional<Блок> иначе = std::nullopt) {
    return {Оператор::Если{std::move(условие), std::move(тогда), std::move(иначе)}};
}
inline Оператор для_каждого(std::string переменная, Выражение коллекция, Блок тело) {
    return {Оператор::ЦиклДляКаждого{std::move(переменная), std::move(коллекция), std::move(тело)}};
}
inline Оператор пока(Выражение условие, Блок тело) { return {Оператор::ЦиклПока{std::move(условие), std::move(тело)}}; }
// Leaves the value of the return at its default, while the overload below fills it in.
inline Оператор вернуть() { return {Оператор::Вернуть{}}; }
inline Оператор вернуть(Выражение значение) { return {Оператор::Вернуть{std::move(значение)}}; }
// The flag goes into the node unchanged; tests that don't pass it get false.
inline Оператор параллельно(Блок тело, bool детерминировано = false) {
    return {Оператор::Параллельно{std::move(тело), детерминировано}};
}
inline Оператор прервать() { return {Оператор::Прервать{}}; }
inline Оператор продолжить() { return {Оператор::Продолжить{}}; }

// Annotations are the syntax tree's form of a type, as the declaration builders take them, not the
// analyser's own Тип.
inline АннотацияТипа т_целое() { return тип<АннотацияТипа::Целое>(); }
inline АннотацияТипа т_текст() { return тип<АннотацияТипа::Текст>(); }

// "+Целое" for a declaring assignment, "=" for an ordinary one, separated by spaces.
inline std::string кратко(const СписокРешений& решения) {
    std::string вывод;
    for (const РешениеПрисваивания& решение : решения) {
        // The space goes in front of every entry but the first, so none trails and an empty list
        // gives an empty string.
        if (!вывод.empty()) вывод += ' ';
        // get_if gives null for any other kind of decision. A declaration of an integer followed
        // by an ordinary assignment therefore reads "+Целое =".
        if (const auto* новое = std::get_if<РешениеПрисваивания::НовоеОбъявление>(&решение.вид)) {
            вывод += '+' + показать_тип(новое->тип);
        } else {
            вывод += '=';
        }
    }
    return вывод;
}

// "строка N: message" or "message", for comparing errors in one string.
inline std::string текст_ошибки(const ОшибкаСемантики& ошибка) {
    if (!ошибка.строка) return ошибка.сообщение;
    return "строка " + std::to_string(*ошибка.строка) + ": " + ошибка.сообщение;
}

}  // namespace плома::тест
