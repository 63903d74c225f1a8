// The program walk: fixes the order in which declarations and bodies are generated and the names
// under which functions, methods and method tables are emitted.
#pragma once

#include <vector>

#include "codegen/context.h"

namespace плома {

struct ПараметрыПрограммы {
    bool библиотека = false;
    bool android_so = false;
};

// Contracts, function declarations, generic function instances, external functions, methods,
// method tables, methods of generic structure instances, then every body (the program's in its
// order, then the instances' with their own decision lists), then the C entry unless a library is
// built. The instance tables of the hand-over are read, never consumed.
ИтогКода сгенерировать_программу(Кодогенератор& кг, const std::vector<Объявление>& программа,
                                 const ПередачаКодогенерации& экземпляры, const ПрефиксыМодулей& префиксы,
                                 ПараметрыПрограммы параметры);

// A function's emitted name: its own in the main file; in a module the recorded name, else "{}__{}".
std::string выходное_имя_функции(const Кодогенератор& кг, const std::string& имя,
                                 const std::optional<std::string>& префикс);

}  // namespace плома
