// Output of the finished module: the verifier's check, the IR text file and the object file.
#pragma once

#include <string>

#include "codegen/context.h"
#include "codegen/target.h"

namespace плома {

// A module LLVM refuses is a fault of this compiler, reported as an internal error.
ИтогКода проверить_модуль(const Кодогенератор& кг);

// The module as IR text; the error is the writer's text.
ИтогКода записать_текст_ir(const Кодогенератор& кг, const std::string& путь);

// The object file through the target machine chosen before generation; a refused triple reports
// its message here. Debug information is finalised first, unless that was done already.
ИтогКода записать_объектный_файл(Кодогенератор& кг, const ЦельСборки& цель, const std::string& путь);

}  // namespace плома
