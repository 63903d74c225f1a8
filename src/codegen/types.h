// Type lowering: semantic types and written annotations to LLVM types, storage kinds and the names
// generated code uses for types. Pure compile-time work; no instruction is emitted here.
#pragma once

#include <optional>
#include <string>

#include "codegen/context.h"

namespace плома {

// {i1 успешно, T значение, ptr сообщение}
llvm::StructType* тип_результата(Кодогенератор& кг, llvm::Type* значение);
// {i1 есть, T значение}
llvm::StructType* тип_опционального(Кодогенератор& кг, llvm::Type* значение);
// {ptr данные, ptr vtable}
llvm::StructType* тип_ссылки_на_контракт(Кодогенератор& кг);

ИтогТипаLLVM тип_llvm(Кодогенератор& кг, const Тип& тип);
// A `Список` or `Словарь` as the pointer to its header (registering the header type); every other
// type as `тип_llvm` lowers it.
ИтогТипаLLVM тип_контейнера(Кодогенератор& кг, const Тип& тип);
// The type of a variable of an inferred type: a result of a container holds its header pointer.
ИтогТипаLLVM тип_переменной(Кодогенератор& кг, const Тип& тип);
// The type of a written annotation: parameters, returns, declared variables, external functions.
ИтогТипаLLVM тип_параметра(Кодогенератор& кг, const АннотацияТипа& аннотация);

Итог<ВидХранения, std::string> вид_хранения_типа(Кодогенератор& кг, const Тип& тип);
Итог<ВидХранения, std::string> вид_хранения_аннотации(Кодогенератор& кг, const АннотацияТипа& аннотация);

// Mangled names inside container header names: "целое", "структура_Точка", "список_текст", …
std::string имя_типа(const Тип& тип);
std::string имя_пары_типов(const Тип& ключ, const Тип& значение);

struct ЦельПриведения {
    llvm::Type* тип = nullptr;
    bool дробное = false;
    bool беззнаковое = false;
};
// The numeric type a cast name stands for (целое, целое8 … беззнак64, дробное, дробное32, дробное64).
std::optional<ЦельПриведения> тип_приведения_по_имени(Кодогенератор& кг, std::string_view имя);

// Whether analysis typed the expression as one of the беззнак kinds.
bool беззнаковое(const Выражение& выражение);

// The contract name a written type names, if it names one.
const std::string* имя_контракта(const Кодогенератор& кг, const АннотацияТипа& аннотация);

}  // namespace плома
