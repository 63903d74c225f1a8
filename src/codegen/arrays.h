// Element access on fixed arrays: where an array lies, and reads of its elements. Every index is
// checked against the length at run time.
#pragma once

#include "codegen/context.h"

namespace плома {

struct МестоМассива {
    llvm::Type* тип_элемента = nullptr;
    llvm::Value* адрес = nullptr;
    std::uint32_t длина = 0;
    std::optional<std::string> структура_элемента;
};

// An array variable, or the inner array of an array of arrays.
Итог<МестоМассива, std::string> адрес_массива(Кодогенератор& кг, const Выражение& массив);
// The same for an assignment target.
Итог<МестоМассива, std::string> адрес_массива_записи(Кодогенератор& кг, const Место& массив);

// The address of element `индекс` after the bounds check; the index is widened to 64 bits by its
// own signedness.
ИтогЗначения адрес_элемента(Кодогенератор& кг, const МестоМассива& место, const Выражение& индекс,
                            std::string_view имя);

ИтогЗначения сгенерировать_элемент_массива(Кодогенератор& кг, const Выражение& массив, const Выражение& индекс);

}  // namespace плома
