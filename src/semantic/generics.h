// Generic instantiation: each use of a generic function, generic method or generic structure with
// concrete type arguments creates, once, a copy of the declaration with the parameter names replaced
// by the arguments, under a name of its own ("ф__целое", "Точка::масштаб__целое", "Пара__целое_текст").
//
// The copy is checked like an ordinary body, with a decision list of its own that never mixes with
// the caller's, with only the global scope visible and at loop depth 0, and is filed in the
// analyser's instance tables. A use of an instance while it is still being checked is typed from
// its substituted signature; ever-growing type arguments stop at `наибольшая_глубина_инстанциации`.
// The parameters of a generic structure are replaced all at once, so an argument that happens to
// name a later parameter is not replaced again.
// Instance names come from types.h (`имя_экземпляра`, `имя_обобщённой_структуры`).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "parser/ast.h"
#include "semantic/analyser.h"
#include "semantic/types.h"

namespace плома {

// Instances of one generic nested inside one another deeper than this are refused with a message.
inline constexpr std::size_t наибольшая_глубина_инстанциации = 64;

// What a caller needs of a function or method instance: the instance name ("ф__целое"; for a method
// the instance key "Точка::масштаб__целое"), the parameters (for a method without the receiver) with
// their names and types by `тип_из_аннотации`, and the optional return type. Use these rather than
// looking the instance up: while a generic's own body is being checked (it calls itself with the
// same type argument) the instance is not yet in the instance tables.
struct ПараметрЭкземпляра {
    std::string имя;
    Тип тип;
};
struct СигнатураЭкземпляра {
    std::string имя;
    std::vector<ПараметрЭкземпляра> параметры;
    std::optional<Тип> тип_возврата;
};
using ИтогЭкземпляра = Итог<СигнатураЭкземпляра, ОшибкаСемантики>;

// Instantiates generic function `имя` (of `обобщённые_функции`) for one type argument, or finds it.
ИтогЭкземпляра инстанциировать_обобщённую_функцию(СемантическийАнализатор& анализатор, std::string_view имя,
                                                  const АннотацияТипа& аргумент);

// Instantiates the generic method `метод` of the non-generic structure `структура`, or finds it.
ИтогЭкземпляра инстанциировать_обобщённый_метод(СемантическийАнализатор& анализатор, std::string_view структура,
                                                std::string_view метод, const АннотацияТипа& аргумент);

// Instantiates the generic structure `имя` for the type arguments; returns `Структура`(instance name).
ИтогТипа инстанциировать_обобщённую_структуру(СемантическийАнализатор& анализатор, std::string_view имя,
                                             std::span<const АннотацияТипа> аргументы);

// Instantiates every generic structure the annotation names with arguments (inner ones first), so
// that a value of that type can be used wherever the annotation stands, whichever body constructs
// one first.
ИтогПроверки инстанциировать_названные_структуры(СемантическийАнализатор& анализатор, const АннотацияТипа& аннотация);
// The same for the parameter and return annotations of a function or method.
ИтогПроверки инстанциировать_структуры_сигнатуры(СемантическийАнализатор& анализатор,
                                                 const ОбъявлениеФункции& функция);

// Substitution of one generic parameter name by an annotation; each returns a new tree and leaves
// its input untouched. Every statement keeps its line.
АннотацияТипа подставить_параметр_типа(const АннотацияТипа& аннотация, std::string_view параметр,
                                       const АннотацияТипа& замена);
Выражение подставить_в_выражении(const Выражение& выражение, std::string_view параметр,
                                 const АннотацияТипа& замена);
Место подставить_в_месте(const Место& место, std::string_view параметр, const АннотацияТипа& замена);
Оператор подставить_в_операторе(const Оператор& оператор, std::string_view параметр, const АннотацияТипа& замена);
Блок подставить_в_блоке(const Блок& блок, std::string_view параметр, const АннотацияТипа& замена);

}  // namespace плома
