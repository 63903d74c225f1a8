// Method calls, static and through contracts, the liveness test of weak fields, and the argument
// lists of every call of a generated function.
#pragma once

#include <vector>

#include "codegen/context.h"

namespace плома {

ИтогЗначения сгенерировать_вызов_метода(Кодогенератор& кг, const Выражение::ВызовМетода& вызов);

// The arguments of a call of `вызываемая`, converted by its own declared parameter types (looked
// up by its emitted name): numbers to the parameter's width, a structure to a contract value.
// `первый` is the number of leading LLVM parameters that are not written arguments (the receiver).
Итог<std::vector<llvm::Value*>, std::string> сгенерировать_аргументы(Кодогенератор& кг,
                                                                     const std::vector<Выражение>& аргументы,
                                                                     llvm::Function* вызываемая, unsigned первый);

// A call's result that holds counted references belongs to the caller: it becomes a temporary.
void учесть_результат_вызова(Кодогенератор& кг, llvm::Function* вызываемая, llvm::Value* результат);

}  // namespace плома
