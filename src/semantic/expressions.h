// Expression typing: the type of one expression, checked on the way.
//
// `тип_выражения` is the one entry through which statements, declarations and container methods
// learn what an expression is. It records nothing on the tree; errors carry no line (the statement
// checker adds it) and the first error stops the walk. Calls and method calls are typed by
// semantic/calls.h; everything else here.
#pragma once

#include <string_view>

#include "semantic/analyser.h"
#include "semantic/types.h"

namespace плома {

ИтогТипа тип_выражения(СемантическийАнализатор& анализатор, const Выражение& выражение);

// The field rule once the object is typed: a structure field (with its privacy), a pseudo-field of
// a result or optional value, or `Неизвестен` for an object of unknown type.
ИтогТипа тип_поля_значения(const СемантическийАнализатор& анализатор, const Тип& объект, std::string_view поле);

// Operand rules of the binary operators; pure. A `Неизвестен` operand gives `Неизвестен`.
ИтогТипа проверить_бинарную_операцию(const Тип& левый, БинарныйОператор оператор, const Тип& правый);

}  // namespace плома
