// Output of the finished module.
#include "codegen/emission.h"

#include "codegen/debug_info.h"

#include <llvm/Bitcode/BitcodeReader.h>
#include <llvm/Bitcode/BitcodeWriter.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/LegacyPassManager.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/raw_ostream.h>

#include <thread>

namespace плома {

ИтогКода проверить_модуль(const Кодогенератор& кг) {
    std::string отчёт;
    llvm::raw_string_ostream поток(отчёт);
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
    файл.close();
    if (файл.has_error()) return неудача(файл.error().message());
    return {};
}

namespace {

ИтогКода выпустить_объект(llvm::Module& модуль, llvm::TargetMachine& машина, const std::string& путь) {
    std::error_code ошибка;
    llvm::raw_fd_ostream файл(путь, ошибка, llvm::sys::fs::OF_None);
    if (ошибка) return неудача("ошибка записи объектного файла: " + ошибка.message());
    llvm::legacy::PassManager проходы;
    if (машина.addPassesToEmitFile(проходы, файл, nullptr, llvm::CodeGenFileType::ObjectFile))
        return неудача(std::string("ошибка записи объектного файла: целевая платформа не умеет писать объектные файлы"));
    проходы.run(модуль);
    файл.close();
    if (файл.has_error()) return неудача("ошибка записи объектного файла: " + файл.error().message());
    return {};
}

}  // namespace

ИтогКода записать_объектный_файл(Кодогенератор& кг, const ЦельСборки& цель, const std::string& путь) {
    if (!цель.машина) return неудача(цель.отказ.value_or("не удалось создать TargetMachine"));
    завершить_отладку(кг);
    return выпустить_объект(*кг.модуль, *цель.машина, путь);
}

ИтогВывода записать_ir_и_объектный_файл(Кодогенератор& кг, const ЦельСборки& цель, const std::string& путь_ir,
                                        const std::string& путь_объекта) {
    if (!цель.машина) return {записать_текст_ir(кг, путь_ir), записать_объектный_файл(кг, цель, путь_объекта)};
    завершить_отладку(кг);
    // An LLVM context belongs to one thread: the copy travels as bitcode into a context of its own.
    llvm::SmallVector<char, 0> биткод;
    {
        llvm::raw_svector_ostream поток(биткод);
        llvm::WriteBitcodeToFile(*кг.модуль, поток);
    }
    ИтогКода объект;
    std::thread поток_объекта([&] {
        llvm::LLVMContext контекст;
        // The object file has no use for the names of local values and blocks; the IR text keeps them.
        контекст.setDiscardValueNames(true);
        auto копия = llvm::parseBitcodeFile(llvm::MemoryBufferRef(llvm::StringRef(биткод.data(), биткод.size()), "модуль"),
                                            контекст);
        // Read whole, the copy no longer needs the bitcode; it goes before the object file grows.
        llvm::SmallVector<char, 0>().swap(биткод);
        if (!копия) {
            объект = неудача("ошибка записи объектного файла: " + llvm::toString(копия.takeError()));
            return;
        }
        объект = выпустить_объект(**копия, *цель.машина, путь_объекта);
    });
    ИтогКода текст = записать_текст_ir(кг, путь_ir);
    поток_объекта.join();
    return {std::move(текст), std::move(объект)};
}

}  // namespace плома
