// Field access and field chains: the semantic type of an expression as code generation needs it
// (which structure a chain ends in, what a call returns), reads of structure fields, and the
// places an assignment to a field writes.
#pragma once

#include <optional>
#include <string>

#include "codegen/arrays.h"
#include "codegen/context.h"

namespace плома {

// The semantic type of an expression's value, worked out without emitting code: variables by their
// records, calls by the callee's own signature, fields by the structure's fields. None where the
// type does not matter to code generation (numbers, texts) or cannot be known.
std::optional<Тип> статический_тип(const Кодогенератор& кг, const Выражение& выражение);
// The method of structure `структура` that a call reaches: with one type argument, the instance
// of a generic method ("м__целое") when there is one; otherwise, as analysis does, the type
// arguments are ignored.
std::string метод_вызова(const Кодогенератор& кг, const std::string& структура, const Выражение::ВызовМетода& вызов);
std::optional<Тип> тип_места(const Кодогенератор& кг, const Место& место);
std::optional<Тип> тип_записи(const ЗаписьПеременной& запись);

// A written type with contract names resolved, as the analyser resolves declared types.
Тип тип_аннотации(const Кодогенератор& кг, const АннотацияТипа& аннотация);

struct НайденныйОбъект {
    llvm::Value* указатель = nullptr;
    std::string структура;
};

// An expression that denotes a structure object: its pointer (generated once; a call's object is a
// temporary of the statement) and its structure's name.
Итог<НайденныйОбъект, std::string> сгенерировать_цепочку_полей(Кодогенератор& кг, const Выражение& выражение);

// объект.поле on a structure object: the field's value as stored, borrowed. A weak field's object is
// checked to be alive, unless `проверить_слабую` is false (`.жива()` asks exactly that).
ИтогЗначения сгенерировать_поле_структуры(Кодогенератор& кг, const Выражение::ДоступКПолю& доступ,
                                         bool проверить_слабую = true);

// An object about to be read (a field, a method call): null, the value of a failed result, stops the
// program. `это`, a constructor's new object and a weak field (checked when read) need no test.
ИтогКода проверить_объект_для_чтения(Кодогенератор& кг, const Выражение& выражение, llvm::Value* объект);
// `сгенерировать_цепочку_полей` of an object about to be read, checked.
Итог<НайденныйОбъект, std::string> объект_для_чтения(Кодогенератор& кг, const Выражение& выражение);
// объект.поле where the field is a weak one.
bool слабое_поле_структуры(const Кодогенератор& кг, const Выражение& выражение);

// The array a field of array type holds, in place inside its object.
Итог<МестоМассива, std::string> адрес_поля_массива(Кодогенератор& кг, const Выражение::ДоступКПолю& доступ);
Итог<МестоМассива, std::string> адрес_поля_массива_записи(Кодогенератор& кг, const Место::Поле& поле);

// `объект.поле = значение;`: counted fields retain the new value and release the old one, weak
// fields count weakly, text fields hold their own copy.
ИтогКода присвоить_полю(Кодогенератор& кг, const Место::Поле& поле, const Выражение& значение);

// Stops the program when the object (a structure, list or dictionary) the variable `имя` holds is
// the value of a failed result. Tested once: until the variable is assigned, the code reached only
// through that test needs none.
ИтогКода проверить_переменную_не_пуста(Кодогенератор& кг, const std::string& имя, llvm::Value* объект);

}  // namespace плома
