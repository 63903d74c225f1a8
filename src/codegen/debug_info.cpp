// DWARF debug information: the compile unit, subprograms, statement locations, variable
// descriptions and the one finalisation of the DWARF builder.
#include "codegen/debug_info.h"

#include <llvm/BinaryFormat/Dwarf.h>
#include <llvm/IR/DebugInfoMetadata.h>
#include <llvm/IR/DebugProgramInstruction.h>
#include <llvm/IR/IntrinsicInst.h>
#include <llvm/Support/Path.h>

#include "codegen/context.h"
#include "parser/utf8.h"

namespace плома {

namespace {

llvm::StringRef ссылка(std::string_view текст) { return {текст.data(), текст.size()}; }

llvm::DIType* базовый_тип(ОтладочнаяИнформация& отладка, std::string_view имя, std::uint64_t биты,
                          unsigned кодировка) {
    llvm::DIType*& тип = отладка.типы[{биты, кодировка}];
    if (!тип) тип = отладка.построитель_отладки->createBasicType(ссылка(имя), биты, кодировка);
    return тип;
}

// The type a debugger shows a slot of this LLVM type as; none for what it cannot show by itself.
// The width alone cannot tell беззнак from целое, so every integer is shown signed.
llvm::DIType* тип_для_отладчика(Кодогенератор& кг, ОтладочнаяИнформация& отладка, const ЗаписьПеременной& запись) {
    llvm::Type* тип = запись.тип_ячейки;
    if (тип->isIntegerTy(1)) return базовый_тип(отладка, "верно", 8, llvm::dwarf::DW_ATE_boolean);
    if (тип->isIntegerTy()) {
        const unsigned биты = тип->getIntegerBitWidth();
        const std::string имя = биты == 64 ? "целое" : "целое" + std::to_string(биты);
        return базовый_тип(отладка, имя, биты, llvm::dwarf::DW_ATE_signed);
    }
    if (тип->isDoubleTy()) return базовый_тип(отладка, "дробное", 64, llvm::dwarf::DW_ATE_float);
    if (тип->isFloatTy()) return базовый_тип(отладка, "дробное32", 32, llvm::dwarf::DW_ATE_float);
    if (тип->isPointerTy() && запись.вид.есть<ВидХранения::Простой>()) {
        if (!отладка.тип_текста) {
            llvm::DIType* байт = базовый_тип(отладка, "char", 8, llvm::dwarf::DW_ATE_signed_char);
            const std::uint64_t размер = кг.модуль->getDataLayout().getPointerSizeInBits();
            отладка.тип_текста = отладка.построитель_отладки->createPointerType(байт, размер);
        }
        return отладка.тип_текста;
    }
    return nullptr;
}

// A location of another function's subprogram: the verifier refuses it, and a debugger would show
// the wrong function's line.
bool чужое_место(const llvm::DebugLoc& место, const llvm::DISubprogram* своя) {
    return место && место->getScope()->getSubprogram() != своя;
}

// What a generator may have left behind: locations and variable descriptions of another function.
// A function with a subprogram keeps its calls located (line 0 of its own subprogram), as the
// verifier wants of calls between functions that both carry debug information.
void убрать_чужие_места(llvm::Module& модуль) {
    for (llvm::Function& функция : модуль) {
        llvm::DISubprogram* своя = функция.getSubprogram();
        for (llvm::BasicBlock& блок : функция) {
            for (llvm::Instruction& инструкция : llvm::make_early_inc_range(блок)) {
                for (llvm::DbgRecord& запись : llvm::make_early_inc_range(инструкция.getDbgRecordRange()))
                    if (чужое_место(запись.getDebugLoc(), своя)) запись.eraseFromParent();
                if (auto* описание = llvm::dyn_cast<llvm::DbgInfoIntrinsic>(&инструкция);
                    описание && чужое_место(описание->getDebugLoc(), своя)) {
                    описание->eraseFromParent();
                    continue;
                }
                if (!чужое_место(инструкция.getDebugLoc(), своя)) continue;
                инструкция.setDebugLoc(своя ? llvm::DebugLoc(llvm::DILocation::get(модуль.getContext(), 0, 0, своя))
                                            : llvm::DebugLoc());
            }
        }
    }
}

// The file and folder of a path as DWARF names them: text, so bytes that are not UTF-8 are replaced.
llvm::DIFile* файл_по_пути(llvm::DIBuilder& построитель, std::string_view путь_к_файлу) {
    const llvm::StringRef путь = ссылка(путь_к_файлу);
    llvm::StringRef последняя = llvm::sys::path::filename(путь);
    if (последняя.empty()) последняя = путь;
    std::string папка = utf8_с_заменой(llvm::sys::path::parent_path(путь));
    if (папка.empty()) папка = ".";
    return построитель.createFile(utf8_с_заменой(последняя), папка);
}

}  // namespace

ОтладочнаяИнформация::~ОтладочнаяИнформация() {
    if (построитель_отладки && !завершена) построитель_отладки->finalize();
}

void включить_отладку(Кодогенератор& кг, std::string_view путь_к_исходнику) {
    кг.модуль->addModuleFlag(llvm::Module::Warning, "Debug Info Version", llvm::DEBUG_METADATA_VERSION);
    auto отладка = std::make_unique<ОтладочнаяИнформация>();
    отладка->построитель_отладки = std::make_unique<llvm::DIBuilder>(*кг.модуль, true);
    llvm::DIBuilder& построитель = *отладка->построитель_отладки;
    llvm::DIFile* файл = файл_по_пути(построитель, путь_к_исходнику);
    отладка->единица_компиляции =
        построитель.createCompileUnit(llvm::dwarf::DW_LANG_C, файл, "Ploma", false, "", 0, "",
                                      llvm::DICompileUnit::FullDebug, 0, false, false,
                                      llvm::DICompileUnit::DebugNameTableKind::Default, false, "", "");
    отладка->файл_отладки = файл;
    отладка->файлы.push_back(файл);
    кг.отладка = std::move(отладка);
}

void указать_файлы_модулей(Кодогенератор& кг, const std::vector<std::string>& пути) {
    if (!кг.отладка) return;
    ОтладочнаяИнформация& отладка = *кг.отладка;
    отладка.файлы.resize(1);
    const llvm::StringRef папка_главного = отладка.файл_отладки->getDirectory();
    for (const std::string& путь : пути)
        отладка.файлы.push_back(llvm::sys::path::is_absolute(путь)
                                    ? файл_по_пути(*отладка.построитель_отладки, путь)
                                    : отладка.построитель_отладки->createFile(utf8_с_заменой(путь), папка_главного));
}

void создать_подпрограмму_отладки(Кодогенератор& кг, std::string_view имя, std::uint64_t строка,
                                  std::size_t число_параметров, llvm::Function* функция, std::uint32_t файл) {
    кг.построитель.SetCurrentDebugLocation(llvm::DebugLoc());
    if (!кг.отладка) return;
    ОтладочнаяИнформация& отладка = *кг.отладка;
    llvm::DIBuilder& построитель = *отладка.построитель_отладки;
    // The real types of the function are not described: a debugger finds them on the variables.
    llvm::DIType* целое =
        построитель.createBasicType("целое", 64, llvm::dwarf::DW_ATE_signed, llvm::DINode::FlagPublic);
    llvm::SmallVector<llvm::Metadata*, 8> типы(число_параметров + 1, целое);
    llvm::DISubroutineType* тип =
        построитель.createSubroutineType(построитель.getOrCreateTypeArray(типы), llvm::DINode::FlagZero);
    const unsigned линия = static_cast<unsigned>(строка);
    llvm::DISubprogram* подпрограмма = построитель.createFunction(
        отладка.единица_компиляции, ссылка(имя), ссылка(имя),
        файл < отладка.файлы.size() ? отладка.файлы[файл] : отладка.файл_отладки, линия, тип, линия,
        llvm::DINode::FlagZero, llvm::DISubprogram::SPFlagDefinition);
    функция->setSubprogram(подпрограмма);
    отладка.текущая_подпрограмма = подпрограмма;
    кг.построитель.SetCurrentDebugLocation(llvm::DILocation::get(кг.контекст, линия, 0, подпрограмма));
}

void отметить_строку_отладки(Кодогенератор& кг, std::uint64_t строка) {
    if (!кг.отладка || !кг.отладка->текущая_подпрограмма) return;
    кг.построитель.SetCurrentDebugLocation(
        llvm::DILocation::get(кг.контекст, static_cast<unsigned>(строка), 0, кг.отладка->текущая_подпрограмма));
}

void описать_переменную_отладки(Кодогенератор& кг, const std::string& имя, const ЗаписьПеременной& запись,
                                unsigned номер_параметра) {
    if (!кг.отладка) return;
    ОтладочнаяИнформация& отладка = *кг.отладка;
    llvm::DISubprogram* подпрограмма = отладка.текущая_подпрограмма;
    auto* ячейка = llvm::dyn_cast_or_null<llvm::AllocaInst>(запись.ячейка);
    // Only a slot of the function this subprogram describes.
    if (!подпрограмма || !ячейка || ячейка->getFunction()->getSubprogram() != подпрограмма) return;
    llvm::DIType* тип = тип_для_отладчика(кг, отладка, запись);
    if (!тип) return;
    llvm::DIBuilder& построитель = *отладка.построитель_отладки;
    const unsigned линия = номер_параметра ? подпрограмма->getLine() : static_cast<unsigned>(кг.текущая_строка);
    llvm::DILocalVariable* переменная =
        номер_параметра ? построитель.createParameterVariable(подпрограмма, имя, номер_параметра, подпрограмма->getFile(),
                                                              линия, тип, true)
                        : построитель.createAutoVariable(подпрограмма, имя, подпрограмма->getFile(), линия, тип, true);
    const llvm::DILocation* место = llvm::DILocation::get(кг.контекст, линия, 0, подпрограмма);
    // Right after the slot, so the description holds wherever the slot is used.
    if (llvm::Instruction* после = ячейка->getNextNode()) {
        построитель.insertDeclare(ячейка, переменная, построитель.createExpression(), место, после);
    } else {
        построитель.insertDeclare(ячейка, переменная, построитель.createExpression(), место, ячейка->getParent());
    }
}

void завершить_отладку(Кодогенератор& кг) {
    if (!кг.отладка || кг.отладка->завершена) return;
    убрать_чужие_места(*кг.модуль);
    кг.отладка->построитель_отладки->finalize();
    кг.отладка->завершена = true;
}

}  // namespace плома
