// The built-in containers `Список` and `Словарь`: their header types, constructors and methods, the
// method-call and `для каждого` entry points, and the header-field operations the arguments list
// shares. A container value is a pointer to a malloc'd header; the header holds the count, the
// capacity and the buffer pointers.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "codegen/context.h"

namespace плома {

// Header types: one named structure "Список__{}" per element type and "Словарь__{}" per key and
// value pair, created on first request and found again by name.
Итог<llvm::StructType*, std::string> зарегистрировать_тип_списка(Кодогенератор& кг, const Тип& элемент);
Итог<llvm::StructType*, std::string> зарегистрировать_тип_словаря(Кодогенератор& кг, const Тип& ключ,
                                                                  const Тип& значение);
// Every element type and pair analysis recorded, before any body is generated.
ИтогКода зарегистрировать_типы_контейнеров(Кодогенератор& кг, const Множество<Тип>& элементы,
                                          const Множество<ПараТипов>& пары);

// A written element type as analysis resolves it: a plain name of a contract is that contract,
// also inside nested containers.
Тип тип_элемента_из_аннотации(const Кодогенератор& кг, const АннотацияТипа& аннотация);

// What the methods need to know of the elements, from the semantic types.
Итог<ОписаниеСписка, std::string> описание_списка(Кодогенератор& кг, const Тип& элемент);
Итог<ОписаниеСловаря, std::string> описание_словаря(Кодогенератор& кг, const Тип& ключ, const Тип& значение);

// Semantic types code generation works out without emitting code: what a container method gives
// (the element of получить of a list or a channel, an entry's key or value, a result, a size), and
// the container type a variable's storage kind holds (a list, a dictionary, a channel, a result of a
// list or a dictionary). None for anything else.
std::optional<Тип> тип_метода_контейнера(const Тип& получатель, std::string_view метод);
std::optional<Тип> тип_контейнера_записи(const ВидХранения& вид);

// One numbered field of a list or dictionary header.
ИтогКода записать_поле_списка(Кодогенератор& кг, llvm::StructType* заголовок, llvm::Value* указатель, unsigned номер,
                              llvm::Value* значение);
ИтогЗначения прочитать_поле_списка(Кодогенератор& кг, llvm::StructType* заголовок, llvm::Value* указатель,
                                   unsigned номер, llvm::Type* тип_поля, std::string_view имя);

// A list or dictionary header (named `имя`), with the given fields set: a dead one from the pool of
// its size, or a new malloc.
ИтогЗначения новый_заголовок(Кодогенератор& кг, llvm::StructType* заголовок, std::string_view имя,
                             std::initializer_list<std::pair<unsigned, llvm::Value*>> поля);

// The pool of dead headers: taking one (or a new malloc), the stop of a container used after its
// `освободить` (its `резерв` is 0), and handing a header whose buffers are freed over to the pool.
ИтогЗначения взять_заголовок(Кодогенератор& кг, llvm::StructType* заголовок, std::string_view имя);
llvm::Value* заголовок_мёртв(Кодогенератор& кг, llvm::StructType* заголовок, llvm::Value* указатель);
ИтогКода проверить_жив(Кодогенератор& кг, llvm::StructType* заголовок, llvm::Value* указатель, bool словарь);
ИтогКода сдать_заголовок(Кодогенератор& кг, llvm::StructType* заголовок, llvm::Value* указатель);

// `Список из T()` and `Словарь из K и V()`.
ИтогЗначения сгенерировать_конструктор_списка(Кодогенератор& кг, const std::vector<АннотацияТипа>& типы);
ИтогЗначения сгенерировать_конструктор_словаря(Кодогенератор& кг, const std::vector<АннотацияТипа>& типы);

// The methods on a loaded header pointer. A method without a value gives the constant i32 0.
ИтогЗначения сгенерировать_метод_списка(Кодогенератор& кг, llvm::Value* заголовок, const ОписаниеСписка& описание,
                                        std::string_view метод, const std::vector<Выражение>& аргументы);
ИтогЗначения сгенерировать_метод_словаря(Кодогенератор& кг, llvm::Value* заголовок, const ОписаниеСловаря& описание,
                                         std::string_view метод, const std::vector<Выражение>& аргументы);

// Element `индекс` (an i64, checked against the size) for the loop variable of `для каждого`: a
// structure or contract element retained for the pass, not left to the statement's temporaries.
ИтогЗначения элемент_списка_для_цикла(Кодогенератор& кг, llvm::Value* заголовок, const ОписаниеСписка& описание,
                                      llvm::Value* индекс);

// A method call whose receiver is a container: a variable of a container type, or the payload of a
// result of one. None for every other receiver, which method-call generation handles itself.
std::optional<ИтогЗначения> сгенерировать_метод_контейнера(Кодогенератор& кг, const Выражение::ВызовМетода& вызов);

// `для каждого` over a list, when the collection is one; none when it is not (a fixed array).
std::optional<ИтогКода> сгенерировать_для_каждого_по_списку(Кодогенератор& кг,
                                                            const Оператор::ЦиклДляКаждого& цикл);

}  // namespace плома
