// The built-in library: every call of a built-in function is expanded in place into IR that calls
// the C functions of the runtime interface. Built-in names take precedence over every other
// meaning of a called name.
#pragma once

#include <optional>

#include "codegen/context.h"

namespace плома {

// The call's value when its name is a built-in's (or the built-in's error); none for other names.
std::optional<ИтогЗначения> сгенерировать_встроенную(Кодогенератор& кг, const Выражение::ВызовФункции& вызов);

// вывести(значение): one value and a line feed on standard output.
ИтогЗначения сгенерировать_вывод(Кодогенератор& кг, const std::vector<Выражение>& аргументы);

// The yield point of the deterministic mode; nothing outside its thread functions.
ИтогКода сгенерировать_точку_уступки(Кодогенератор& кг);

}  // namespace плома
