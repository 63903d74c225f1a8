// The entry of semantic analysis: registers every declaration of the program, checks each
// declaration's own rules and then every non-generic body in program order, so the decision list
// follows that order. Either succeeds or returns the first error. The analyser keeps the table of
// module names (moved in where the caller no longer needs it).
#pragma once

#include <vector>

#include "semantic/analyser.h"

namespace плома {

ИтогПроверки анализировать_программу(СемантическийАнализатор& анализатор, const std::vector<Объявление>& программа,
                                     ТаблицаИмёнМодулей имена_модулей, const ПрефиксыМодулей& префиксы);

}  // namespace плома
