// Expression typing: the type of one expression, checked on the way.
//
// `тип_выражения` is the one entry through which statements, declarations and container methods
// learn what an expression is. The one thing it records on the tree is the kind of each typed
// expression (`вид_типа`, read by code generation); errors carry no line (the statement checker
// adds it) and the first error stops the walk. Calls and method calls are typed by
// semantic/calls.h; everything else here.
#pragma once

#include <string_view>

#include "semantic/analyser.h"
#include "semantic/types.h"

namespace плома {

ИтогТипа тип_выражения(СемантическийАнализатор& анализатор, const Выражение& выражение);

// The same where a value is needed (every place but a statement of its own): a call that
// produces nothing is refused there, named.
ИтогТипа тип_значения(СемантическийАнализатор& анализатор, const Выражение& выражение);

// The field rule once the object is typed: a structure field (with its privacy), a pseudo-field of
// a result or optional value, or `Неизвестен` for an object of unknown type.
ИтогТипа тип_поля_значения(const СемантическийАнализатор& анализатор, const Тип& объект, std::string_view поле);

// A field of a structure with its privacy checked. A structure missing from the table is a broken
// invariant reported with `нет_в_таблице` (one "{}" for the structure's name).
ИтогТипа тип_поля_структуры(const СемантическийАнализатор& анализатор, std::string_view структура,
                            std::string_view поле, std::string_view нет_в_таблице);

// "переменная '{}' не объявлена" with a hint of the nearest visible name.
[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_переменной(const СемантическийАнализатор& анализатор,
                                                                        std::string_view имя);

// Whether code generation reaches a container (a channel) through this typed receiver: a variable,
// a field of a structure or `.значение` of a result variable (for a channel only a variable). A
// call's container has no owner to free it, and an element's would need one.
bool поддержанный_приёмник_контейнера(const Выражение& выражение, bool канал);

// Operand rules of the binary operators; pure. A `Неизвестен` operand gives `Неизвестен`.
ИтогТипа проверить_бинарную_операцию(const Тип& левый, БинарныйОператор оператор, const Тип& правый);

}  // namespace плома
