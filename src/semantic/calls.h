// Typing of calls and method calls: built-in functions, container constructors, casts, structure
// constructors, user, external and module functions, generic instances, structure and contract
// methods, and the methods of Список, Словарь and канал. Errors carry no line.
#pragma once

#include <string_view>
#include <vector>

#include "semantic/analyser.h"
#include "semantic/types.h"

namespace плома {

// A call written as a name and arguments, resolved in a fixed order: arguments first, then
// built-ins, generic structures, generic functions, casts, structures, main-file and external
// functions, the single module that declares the name, ambiguity, undeclared.
ИтогТипа тип_вызова_функции(СемантическийАнализатор& анализатор, const Выражение::ВызовФункции& вызов);

// A receiver, a point, a name and arguments: a module-qualified call, the liveness test of a weak
// field, or a method of a container, channel, contract or structure.
ИтогТипа тип_вызова_метода(СемантическийАнализатор& анализатор, const Выражение::ВызовМетода& вызов);

// The lenient argument rule: `Неизвестен`, an equal type or any two numeric kinds pass; otherwise
// "несовпадение типов для '{}': ожидался {}, получено {}". An expected `Неизвестен` takes only
// `Неизвестен`.
ИтогПроверки проверить_тип_аргумента(const Тип& ожидался, const Тип& получен, std::string_view цель);
// The same rule as a test, for callers that build the target only when it fails.
bool аргумент_подходит(const Тип& ожидался, const Тип& получен);

// Function `функция` of module `модуль` called through the module prefix. Its arguments are typed
// here, one at a time, each followed by its check.
ИтогТипа тип_квалифицированного_вызова(СемантическийАнализатор& анализатор, std::string_view модуль,
                                       std::string_view функция, const std::vector<Выражение>& аргументы);

}  // namespace плома
