// Blocks and statements: branches, loops, returns, and the scopes and loop frames that drive the
// releases at scope exit.
#pragma once

#include "codegen/context.h"

namespace плома {

ИтогКода сгенерировать_блок(Кодогенератор& кг, const Блок& блок);
ИтогКода сгенерировать_оператор(Кодогенератор& кг, const Оператор& оператор);

// A loop body in a scope of its own, with a frame for прервать and продолжить; when it falls
// through, its scope is released and it branches to `шаг`. A loop variable that holds a reference
// is released with that scope, so each pass lets go of its element.
ИтогКода сгенерировать_тело_цикла(Кодогенератор& кг, const Блок& тело, llvm::BasicBlock* шаг, llvm::BasicBlock* выход,
                                  const Область::Переменная* переменная_цикла = nullptr);

}  // namespace плома
