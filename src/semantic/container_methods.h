// Methods of the built-in containers Список and Словарь and of channels: a fixed set per type that
// no program declares. Each check selects the method by its exact name, then checks the number of
// arguments before typing any, then types and checks the arguments one at a time, and gives the
// call's type. Errors carry no line and nothing is recorded in the analyser.
#pragma once

#include <string_view>
#include <vector>

#include "semantic/analyser.h"
#include "semantic/types.h"

namespace плома {

ИтогТипа проверить_метод_списка(СемантическийАнализатор& анализатор, const Тип& элемент, std::string_view метод,
                                const std::vector<Выражение>& аргументы);

ИтогТипа проверить_метод_словаря(СемантическийАнализатор& анализатор, const Тип& ключ, const Тип& значение,
                                 std::string_view метод, const std::vector<Выражение>& аргументы);

ИтогТипа проверить_метод_канала(СемантическийАнализатор& анализатор, const Тип& элемент, std::string_view метод,
                                const std::vector<Выражение>& аргументы);

}  // namespace плома
