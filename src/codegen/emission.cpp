// Output of the finished module.
#include "codegen/emission.h"

#include "codegen/debug_info.h"

#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/LegacyPassManager.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/raw_ostream.h>

namespace плома {

ИтогКода проверить_модуль(const Кодогенератор& кг) {
    std::string отчёт;
    llvm::raw_string_ostream поток(отчёт);
    // verifyModule returns true when the module is broken, so the negated result is the success
    // path; the stream gathers LLVM's complaints for the message below.
    if (!llvm::verifyModule(*кг.модуль, &поток)) return {};
    поток.flush();
    while (!отчёт.empty() && отчёт.back() == '\n') отчёт.pop_back();
    return неудача("внутренняя ошибка: LLVM отверг сгенерированный модуль: " + отчёт);
}

ИтогКода записать_текст_ir(const Кодогенератор& кг, const std::string& путь) {
    std::error_code ошибка;
    llvm::raw_fd_ostream файл(путь, ошибка, llvm::sys::fs::OF_Text);
    if (ошибка) return неудача(ошибка.message());
    кг.модуль->print(файл, nullptr);
    // Closing pushes out buffered text, so a write that fails late, such as on a full disk, shows
    // in the has_error test that follows.
    файл.close();
    if (файл.has_error()) return неудача(файл.error().message());
    return {};
}

ИтогКода записать_объектный_файл(Кодогенератор& кг, const ЦельСборки& цель, const std::string& путь) {
    // Tested before the file is opened, so a refused target leaves an existing file at this path
    // untouched.
    if (!цель.машина) return неудача(цель.отказ.value_or("не удалось создать TargetMachine"));
    завершить_отладку(кг);
    std::error_code ошибка;
    // Object code is binary: OF_None keeps newline bytes from being translated, unlike OF_Text for
    // the IR.
    llvm::raw_fd_ostream файл(путь, ошибка, llvm::sys::fs::OF_None);
    if (ошибка) return неудача("ошибка записи объектного файла: " + ошибка.message());
    llvm::legacy::PassManager проходы;
    // Returns true when the target cannot emit this file type; otherwise it only queues the
    // passes, and code is generated by run.
    if (цель.машина->addPassesToEmitFile(проходы, файл, nullptr, llvm::CodeGenFileType::ObjectFile))
        return неудача(std::string("ошибка записи объектного файла: целевая платформа не умеет писать объектные файлы"));
    проходы.run(*кг.модуль);
    файл.close();
    if (файл.has_error()) return неудача("ошибка записи объектного файла: " + файл.error().message());
    return {};
}

}  // namespace плома
