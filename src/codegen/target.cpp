// Target selection: the refusal of triples this build cannot emit for, the X86 back end set up once,
// and the target machine with the settings every object file of the toolchain uses.
#include "codegen/target.h"

#include <llvm/ADT/StringMap.h>
#include <llvm/MC/TargetRegistry.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/TargetParser/Host.h>
#include <llvm/TargetParser/Triple.h>

#include <mutex>

namespace плома {

namespace {

bool поддержана(const std::string& тройка) {
    return тройка.starts_with("x86_64") || тройка.starts_with("i686") || тройка.starts_with("i386");
}

std::string отказ_кросс_компиляции(const std::string& тройка) {
    const std::string пробелы(26, ' ');
    return "кросс-компиляция под '" + тройка + "' не поддерживается этой сборкой компилятора для Windows —" +
           пробелы + "здесь доступен только x86/x86_64, т.к. готовый пакет LLVM для Windows не включает" + пробелы +
           "остальные таргеты (см. комментарий у записать_объектный_файл в codegen)";
}

// The X86 back end is process-wide; set it up once.
void подготовить_llvm() {
    static std::once_flag готово;
    std::call_once(готово, [] {
        LLVMInitializeX86TargetInfo();
        LLVMInitializeX86Target();
        LLVMInitializeX86TargetMC();
        LLVMInitializeX86AsmPrinter();
        LLVMInitializeX86AsmParser();
        LLVMInitializeX86Disassembler();
    });
}

// The AVX-512 family (and what builds on it) is left out of host builds: memory checkers such as
// valgrind do not decode it, and every program must stay checkable. Nothing at this optimisation
// level gains from it.
bool только_avx512(llvm::StringRef признак) {
    return признак.starts_with("avx512") || признак.starts_with("avx10") || признак.starts_with("amx") ||
           признак == "evex512";
}

}  // namespace

ЦельСборки выбрать_цель(const std::optional<std::string>& тройка) {
    ЦельСборки цель;
    std::string процессор, возможности;
    if (тройка) {
        цель.тройка = *тройка;
        if (!поддержана(*тройка)) {
            цель.отказ = отказ_кросс_компиляции(*тройка);
            return цель;
        }
        процессор = "generic";
    } else {
        цель.тройка = llvm::sys::getDefaultTargetTriple();
        процессор = llvm::sys::getHostCPUName().str();
        llvm::StringMap<bool> признаки = llvm::sys::getHostCPUFeatures();
        for (const auto& признак : признаки) {
            if (!возможности.empty()) возможности += ',';
            const bool включён = признак.second && !только_avx512(признак.first());
            возможности += (включён ? "+" : "-") + признак.first().str();
        }
    }
    подготовить_llvm();
    std::string ошибка;
    const llvm::Target* найденная = llvm::TargetRegistry::lookupTarget(цель.тройка, ошибка);
    if (!найденная) {
        цель.отказ = "не удалось определить целевую платформу '" + цель.тройка + "': " + ошибка;
        return цель;
    }
    llvm::TargetOptions настройки;
    // Position-independent ELF objects link into the default PIE executable at the first try.
    std::optional<llvm::Reloc::Model> перемещение;
    if (llvm::Triple(цель.тройка).isOSBinFormatELF()) перемещение = llvm::Reloc::PIC_;
    цель.машина.reset(найденная->createTargetMachine(цель.тройка, процессор, возможности, настройки, перемещение,
                                                     std::nullopt, llvm::CodeGenOptLevel::None));
    if (!цель.машина) {
        цель.отказ = "не удалось создать TargetMachine для платформы '" + цель.тройка + "'";
        return цель;
    }
    // The global instruction selector stays off. Set on the machine rather than through LLVM's
    // command-line parser, which ends the process on an option it does not know.
    цель.машина->setGlobalISel(false);
    return цель;
}

}  // namespace плома
