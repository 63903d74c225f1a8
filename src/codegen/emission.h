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

// Both files of a build. The object file is made from a copy of the module in a context of its own,
// on a second thread, while this one prints the IR text: the two take about as long. The outcome is
// the one of writing them in turn: the IR text's failure first, then the object file's.
struct ИтогВывода {
    ИтогКода текст_ir;
    ИтогКода объектный_файл;
};
ИтогВывода записать_ir_и_объектный_файл(Кодогенератор& кг, const ЦельСборки& цель, const std::string& путь_ir,
                                        const std::string& путь_объекта);

}  // namespace плома
