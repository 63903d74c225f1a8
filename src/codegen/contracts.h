// Contract values: a structure object paired with its structure's method table for the contract.
// Conversion of structure objects, release through the table, and identity comparison.
#pragma once

#include <string>

#include "codegen/context.h"

namespace плома {

// {object, vtable__S__K}; the object's counts are not touched.
ИтогЗначения собрать_ссылку_на_контракт(Кодогенератор& кг, llvm::Value* объект, const std::string& структура,
                                        const std::string& контракт);

// An expression used where a contract value is expected: a structure object is paired with its
// table, a contract value passes unchanged. Nothing is retained.
ИтогЗначения привести_к_контракту(Кодогенератор& кг, const Выражение& выражение, const std::string& контракт);

// One strong reference of the object a contract value holds let go; when it was the last, the
// method table tells which structure's finishing function to call.
ИтогКода отпустить_значение_контракта(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* значение,
                                      const std::string& контракт);

// `==` and `!=` on two structure objects (the same object) or two contract values (the same object).
ИтогЗначения сравнить_объекты(Кодогенератор& кг, const Выражение::Бинарное& бинарное);

}  // namespace плома
