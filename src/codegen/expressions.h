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

// A call of a function of the program, a module or C, found already: each argument is made for the
// callee's parameter, whose declared annotations are looked up by the callee's emitted name (a
// main-file function and a module function of one bare name keep their own). The result is
// named `имя_значения`; a function returning nothing gives the i32 0.
ИтогЗначения вызвать_функцию(Кодогенератор& кг, llvm::Function* функция, const std::vector<Выражение>& аргументы,
                             std::string_view имя_значения);

// Fields of structures and the pseudo-fields of optional and result values.
ИтогЗначения сгенерировать_доступ_к_полю(Кодогенератор& кг, const Выражение::ДоступКПолю& доступ);

// Code that this build does not generate yet, refused with a message naming it.
Неудача<std::string> не_поддержано(std::string_view что);

}  // namespace плома
