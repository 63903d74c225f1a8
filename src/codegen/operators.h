// Binary operators on integers, truth values, floating values and texts.
#pragma once

#include "codegen/context.h"

namespace плома {

// Both operands are always evaluated, left first (`и` and `или` do not short-circuit).
ИтогЗначения сгенерировать_бинарное(Кодогенератор& кг, const Выражение::Бинарное& бинарное);

ИтогЗначения сгенерировать_дробную_операцию(Кодогенератор& кг, llvm::Value* левое, llvm::Value* правое,
                                            БинарныйОператор оператор);
ИтогЗначения сгенерировать_текстовую_операцию(Кодогенератор& кг, llvm::Value* левое, БинарныйОператор оператор,
                                              llvm::Value* правое);

}  // namespace плома
