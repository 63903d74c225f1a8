// Expression generation: one `Выражение` of the analysed tree to an LLVM value, emitted at the
// builder's position. Analysis has checked the types; what it should have refused comes back here
// as an internal error.
#pragma once

#include "codegen/context.h"

namespace плома {

ИтогЗначения сгенерировать_выражение(Кодогенератор& кг, const Выражение& выражение);

// An array literal as an aggregate value; with an element type, every element is made for it.
ИтогЗначения сгенерировать_литерал_массива(Кодогенератор& кг, const Выражение::МассивЛит& литерал,
                                           llvm::Type* тип_элемента = nullptr);

// The function a plain call of `имя` reaches: the program's own, the one module's that declares it,
// or an external function by its link name.
llvm::Function* найти_функцию(const Кодогенератор& кг, const std::string& имя);

// Calls of built-ins, casts, constructors and functions of the program, modules and C.
ИтогЗначения сгенерировать_вызов(Кодогенератор& кг, const Выражение::ВызовФункции& вызов);

// Fields of structures and the pseudo-fields of optional and result values.
ИтогЗначения сгенерировать_доступ_к_полю(Кодогенератор& кг, const Выражение::ДоступКПолю& доступ);

// Code that this build does not generate yet, refused with a message naming it.
Неудача<std::string> не_поддержано(std::string_view что);

}  // namespace плома
