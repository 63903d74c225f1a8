// Calls written модуль.функция(...): a function of an imported module named with the module's
// prefix. They are written like method calls; this is the part of method-call dispatch that
// recognises them, before any receiver is generated.
#pragma once

#include <optional>

#include "codegen/context.h"

namespace плома {

// The call's value (or its error) when the receiver is a name that is no variable and the module of
// that prefix declares the function; none when the call is something else, which the method-call
// path then handles. A single type argument names the instance "{}__{}" first, as for methods.
std::optional<ИтогЗначения> сгенерировать_вызов_модуля(Кодогенератор& кг, const Выражение::ВызовМетода& вызов);

}  // namespace плома
