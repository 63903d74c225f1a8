// Bounds checks of fixed-array indices done ahead of the statement that uses them. At -O0 every
// check ends a basic block and the backend spills each value that lives across it; a statement
// whose checks all come first is one block of straight code, and an index checked once needs no
// second check while nothing it reads has changed.
#pragma once

#include "codegen/context.h"

namespace плома {

// Checks the indices `оператор` would check before anything observable happens in it: those met
// in evaluation order before the first call, text operation or division by a variable. A while
// loop's condition goes through `проверить_индексы_условия_цикла` instead.
ИтогКода проверить_индексы_заранее(Кодогенератор& кг, const Оператор& оператор);
// The same for a loop condition: checks made before the loop do not hold on later passes.
ИтогКода проверить_индексы_условия_цикла(Кодогенератор& кг, const Выражение& условие);

// The first index `оператор` would check ahead, with its array's length, if any.
std::optional<std::pair<const Выражение*, std::uint64_t>> первая_проверка_заранее(Кодогенератор& кг,
                                                                                  const Оператор& оператор);

// Whether `индекс` was checked ahead against `длина` or a shorter length, and still holds.
bool индекс_проверен_заранее(const Кодогенератор& кг, const Выражение& индекс, std::uint64_t длина);

// After a statement of a block: forgets the checks whose indices the statement may have changed.
void забыть_изменённые_проверки(Кодогенератор& кг, const Оператор& оператор);
void забыть_проверки(Кодогенератор& кг);

}  // namespace плома
