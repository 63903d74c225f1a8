// Statement and block checks, and the decision list they produce.
//
// `проверить_блок` opens a scope, checks each statement in order and closes the scope. Every passing
// assignment appends exactly one `РешениеПрисваивания` to `решения`, depth-first in source order;
// code generation walks the same bodies and consumes the list in that order. A line-less error gets
// the line of the statement that failed; an error from a nested block keeps its (innermost) line.
#pragma once

#include <string_view>

#include "semantic/analyser.h"
#include "semantic/types.h"

namespace плома {

ИтогПроверки проверить_блок(СемантическийАнализатор& анализатор, const Блок& блок);

// Checks one statement (no line attached); used by `проверить_блок`.
ИтогПроверки проверить_оператор(СемантическийАнализатор& анализатор, const Оператор& оператор);

// The type of an assignment target used as the object of a field or the array of an index.
ИтогТипа тип_места_записи(СемантическийАнализатор& анализатор, const Место& место);

// The type under which a variable declared with a written type is entered.
ИтогТипа проверить_объявление_с_типом(СемантическийАнализатор& анализатор, const АннотацияТипа& аннотация,
                                      const Выражение& значение, std::string_view имя);

// Private fields are reachable only while a method of their own structure is being checked.
ИтогПроверки проверить_доступ_к_полю(const СемантическийАнализатор& анализатор, std::string_view структура,
                                     std::string_view поле);

// "{начало}структура '{S}' не заявлена реализующей контракт '{K}' (нужно написать 'структура {S} : {K}
// { ... }')": a structure used where a contract is expected without declaring it.
[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_незаявленного_контракта(std::string_view начало,
                                                                                   std::string_view структура,
                                                                                   std::string_view контракт);

void записать_решение(СемантическийАнализатор& анализатор, РешениеПрисваивания решение);

// "несовпадение типов для '{}': ожидался {}, получено {}".
[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_несовпадения(std::string_view цель, const Тип& ожидался,
                                                                          const Тип& получен);

// Strict type check: `Неизвестен` or an equal type passes, otherwise
// "несовпадение типов для '{}': ожидался {}, получено {}".
ИтогПроверки проверить_совпадение_типов(const Тип& ожидался, const Тип& получен, std::string_view цель);

}  // namespace плома
