// Debug information of the code-generation context: nothing of it without a source path; the
// compile unit's file and folder taken from the path, as text; a module that verifies although a
// generator left another function's location on its instructions; each function in its own file.
#include <gtest/gtest.h>
#include <llvm/IR/DebugInfoMetadata.h>
#include <llvm/IR/Verifier.h>

#include "codegen/context.h"
#include "codegen/debug_info.h"

namespace плома {
namespace {

class Отладка : public ::testing::Test {
protected:
    std::unique_ptr<Кодогенератор> создать(const std::optional<std::string>& путь) {
        ПередачаКодогенерации передача;
        auto кг = новый_кодогенератор(контекст_, "главный_модуль", передача, цель_, путь);
        EXPECT_TRUE(кг);
        return кг ? std::move(кг).значение() : nullptr;
    }

    // A function of type void () with one block, the builder at its end.
    llvm::Function* функция(Кодогенератор& кг, const char* имя) {
        auto* тип = llvm::FunctionType::get(llvm::Type::getVoidTy(контекст_), false);
        auto* ф = llvm::Function::Create(тип, llvm::GlobalValue::ExternalLinkage, имя, *кг.модуль);
        кг.построитель.SetInsertPoint(llvm::BasicBlock::Create(контекст_, "вход", ф));
        return ф;
    }

    static bool проверен(const Кодогенератор& кг) { return !llvm::verifyModule(*кг.модуль, &llvm::errs()); }

    llvm::LLVMContext контекст_;
    ЦельСборки цель_ = выбрать_цель(std::nullopt);
};

TEST_F(Отладка, БезПутиНетНичего) {
    auto кг = создать(std::nullopt);
    ASSERT_TRUE(кг);
    EXPECT_EQ(кг->отладка, nullptr);
    EXPECT_EQ(кг->модуль->getModuleFlag("Debug Info Version"), nullptr);
    EXPECT_EQ(кг->модуль->getNamedMetadata("llvm.dbg.cu"), nullptr);
    llvm::Function* ф = функция(*кг, "ф");
    создать_подпрограмму_отладки(*кг, "ф", 3, 0, ф);
    отметить_строку_отладки(*кг, 4);
    кг->построитель.CreateRetVoid();
    EXPECT_EQ(ф->getSubprogram(), nullptr);
    EXPECT_FALSE(ф->getEntryBlock().getTerminator()->getDebugLoc());
}

TEST_F(Отладка, ФайлИПапкаЕдиницыКомпиляции) {
    struct Случай {
        const char* путь;
        const char* файл;
        const char* папка;
    };
    for (const Случай& с : {Случай{"прог.код", "прог.код", "."}, Случай{"игры/змейка.код", "змейка.код", "игры"},
                            Случай{"/дом/я/прог.код", "прог.код", "/дом/я"},
                            Случай{"\xffпапка/\xffпрог.код", "\xEF\xBF\xBDпрог.код", "\xEF\xBF\xBDпапка"}}) {
        auto кг = создать(std::string(с.путь));
        ASSERT_TRUE(кг && кг->отладка);
        auto* версия = llvm::mdconst::extract<llvm::ConstantInt>(кг->модуль->getModuleFlag("Debug Info Version"));
        EXPECT_EQ(версия->getZExtValue(), llvm::DEBUG_METADATA_VERSION);
        const llvm::DIFile* файл = кг->отладка->единица_компиляции->getFile();
        EXPECT_EQ(файл->getFilename(), с.файл) << с.путь;
        EXPECT_EQ(файл->getDirectory(), с.папка) << с.путь;
        EXPECT_EQ(кг->отладка->файл_отладки, файл);
    }
}

// Б is built after А with the same builder and no subprogram of its own, so it inherits А's
// location; В has its own subprogram but one instruction still carries А's location.
TEST_F(Отладка, ЧужиеМестаУбираютсяПередЗавершением) {
    auto кг = создать(std::string("прог.код"));
    ASSERT_TRUE(кг);
    llvm::IRBuilder<>& п = кг->построитель;
    llvm::Function* а = функция(*кг, "а");
    создать_подпрограмму_отладки(*кг, "а", 1, 0, а);
    отметить_строку_отладки(*кг, 2);
    п.CreateRetVoid();

    llvm::Function* б = функция(*кг, "б");
    п.CreateCall(а);
    п.CreateRetVoid();

    llvm::Function* в = функция(*кг, "в");
    const llvm::DebugLoc место_а = п.getCurrentDebugLocation();
    создать_подпрограмму_отладки(*кг, "в", 5, 0, в);
    llvm::CallInst* вызов = п.CreateCall(а);
    вызов->setDebugLoc(место_а);
    п.CreateRetVoid();
    // As generated, the verifier refuses the module (it reports a broken module as true).
    ASSERT_TRUE(llvm::verifyModule(*кг->модуль));

    завершить_отладку(*кг);
    EXPECT_TRUE(проверен(*кг));
    for (const llvm::Instruction& и : б->getEntryBlock()) EXPECT_FALSE(и.getDebugLoc());
    ASSERT_TRUE(вызов->getDebugLoc());
    EXPECT_EQ(вызов->getDebugLoc()->getScope(), в->getSubprogram());
    EXPECT_EQ(вызов->getDebugLoc().getLine(), 0u);
    EXPECT_EQ(а->getEntryBlock().getTerminator()->getDebugLoc().getLine(), 2u);
}

// Each function is described in the file it was written in: the main file by the path as given,
// a module by its number in loading order; a module's relative path is taken from the main folder.
TEST_F(Отладка, ФункцииВСвоихФайлах) {
    auto кг = создать(std::string("игры/прог.код"));
    ASSERT_TRUE(кг);
    указать_файлы_модулей(*кг, {"/библиотека/геометрия.код", "пакеты/json/json.код"});
    struct Случай {
        std::uint32_t номер;
        const char* файл;
        const char* папка;
    };
    for (const Случай& с : {Случай{2, "пакеты/json/json.код", "игры"}, Случай{0, "прог.код", "игры"},
                            Случай{1, "геометрия.код", "/библиотека"}}) {
        llvm::Function* ф = функция(*кг, с.файл);
        создать_подпрограмму_отладки(*кг, с.файл, 3, 0, ф, с.номер);
        кг->построитель.CreateRetVoid();
        const llvm::DIFile* файл = ф->getSubprogram()->getFile();
        EXPECT_EQ(файл->getFilename(), с.файл);
        EXPECT_EQ(файл->getDirectory(), с.папка);
        EXPECT_EQ(ф->getEntryBlock().getTerminator()->getDebugLoc()->getFile(), файл);
    }
    завершить_отладку(*кг);
    EXPECT_TRUE(проверен(*кг));
}

}  // namespace
}  // namespace плома
