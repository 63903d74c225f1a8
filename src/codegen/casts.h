// Numeric conversions and values made for the place that receives them: a variable's slot, a
// parameter, an element, a returned value.
#pragma once

#include "codegen/context.h"
#include "codegen/types.h"

namespace плома {

// A numeric cast. Widening follows the source's signedness, as C does (an unsigned value is
// zero-extended, a signed one sign-extended); narrowing truncates; integers become floating values
// as signed or unsigned by the source, floating values integers as signed or unsigned by the target,
// saturating to the target's range (NaN gives 0).
ИтогЗначения сгенерировать_приведение(Кодогенератор& кг, llvm::Value* значение, const ЦельПриведения& цель,
                                      bool беззнаковый_источник);

// The expression generated as a value of `цель`: a number converted to the target's width, an
// array literal built with the target's element type, `неуказано` or a plain value made into an
// optional. Any other value is left as generated.
ИтогЗначения сгенерировать_значение_для(Кодогенератор& кг, const Выражение& выражение, llvm::Type* цель);

// The same for a place whose checked type is known (a parameter, a field): a floating value given
// to an unsigned integer converts as an explicit cast would, unsigned, so values above the signed
// range stay exact.
ИтогЗначения сгенерировать_значение_для(Кодогенератор& кг, const Выражение& выражение, const Тип& тип_места,
                                       llvm::Type* цель);

// An already generated value converted the same way (numbers and optionals).
ИтогЗначения привести_для_записи(Кодогенератор& кг, llvm::Value* значение, bool беззнаковое, llvm::Type* цель);

}  // namespace плома
