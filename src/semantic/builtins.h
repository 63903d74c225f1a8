// The built-in functions of the language and the constructors of Список and Словарь, as calls
// see them: recognised by exact name, with their argument counts, argument classes, result types
// and messages. A built-in name takes precedence over every other meaning of a called name.
#pragma once

#include <span>
#include <string_view>

#include "semantic/analyser.h"
#include "semantic/types.h"

namespace плома {

// One of the 32 built-in names, "Список" or "Словарь".
bool это_встроенный_вызов(std::string_view имя);
bool это_встроенный_вызов(const ХешированноеИмя& имя);

// Checks a built-in call or a container constructor whose arguments are already typed (`типы`, one
// per argument, in order): the count first, then each position's class. A container constructor
// records its element type or key and value types for code generation.
ИтогТипа тип_встроенного_вызова(СемантическийАнализатор& анализатор, const Выражение::ВызовФункции& вызов,
                                std::span<const Тип> типы);

}  // namespace плома
