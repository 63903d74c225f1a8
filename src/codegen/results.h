// Values of `результат из T`: {i1 успешно, T значение, ptr сообщение}. A failed result carries the
// zero value of T (null for a text), a successful one a null message, so a value read from either
// is harmless and each result carries at most one text of its own.
#pragma once

#include "codegen/context.h"

namespace плома {

// {true, значение, null}, typed by the value's own type.
ИтогЗначения сгенерировать_успех(Кодогенератор& кг, llvm::Value* значение);
// {false, zero of T, сообщение}; the message is stored as given.
ИтогЗначения сгенерировать_ошибку(Кодогенератор& кг, llvm::Type* тип_значения, llvm::Value* сообщение);

// `успех(…)` and `ошибка(…)`; with `цель` (the result type of the place that receives them) the
// value is made for its T, else the value's own type or the function's result type.
ИтогЗначения сгенерировать_выражение_успеха(Кодогенератор& кг, const Выражение::Успех& успех,
                                            llvm::StructType* цель = nullptr);
ИтогЗначения сгенерировать_выражение_ошибки(Кодогенератор& кг, const Выражение::Ошибка& ошибка,
                                            llvm::StructType* цель = nullptr);

// `р?`: a failure returns from the function at once, with the message, after releasing every open
// scope and the texts of the expression still in use; a success gives its value, borrowed from the
// result (a counted one is retained by whoever keeps it; a temporary result goes with the statement).
ИтогЗначения сгенерировать_проброс(Кодогенератор& кг, const Выражение::Проброс& проброс);

// `р.успешно`, `р.значение`, `р.сообщение`. Of a result only used here (a call) the texts it owns
// and this field does not hand on are freed.
ИтогЗначения сгенерировать_поле_результата(Кодогенератор& кг, const Выражение::ДоступКПолю& доступ);

}  // namespace плома
