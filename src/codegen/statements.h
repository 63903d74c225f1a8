// Blocks and statements: branches, loops, returns, and the scopes and loop frames that drive the
// releases at scope exit.
#pragma once

#include "codegen/context.h"

namespace плома {

ИтогКода сгенерировать_блок(Кодогенератор& кг, const Блок& блок);
ИтогКода сгенерировать_оператор(Кодогенератор& кг, const Оператор& оператор);

}  // namespace плома
