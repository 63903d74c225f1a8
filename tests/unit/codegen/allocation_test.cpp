// Every allocation in generated code is checked: a program touching each construct that allocates
// (texts of the built-ins, concatenation, interpolation, copies, containers, channels, threads,
// objects) is generated, and each call of an allocating C function must have its null result lead
// to a call that does not return (the run-time failure path). An internal function that hands a
// null result back to its caller counts as allocating, so its calls must be checked in turn.
#include <gtest/gtest.h>

#include <llvm/IR/Constants.h>
#include <llvm/IR/InstIterator.h>
#include <llvm/IR/Instructions.h>

#include <set>
#include <string>

#include "codegen/emission.h"
#include "program_build.h"

namespace плома {
namespace {

const char* const программа = R"(
структура Узел {
    текст имя;
    целое вес;
}

функция главная() {
    текст а = целое_в_текст(5) + дробное_в_текст(1.5);
    текст б = а;
    текст вместе = "${а}-${б}";
    р = подстрока(вместе, 0, 2);
    текст г = регистр_в_верхний(р.значение);
    строка = прочитать_строку();
    Список из текст с = аргументы_командной_строки();
    с.добавить(б);
    Словарь из текст и целое д = Словарь из текст и целое();
    д.положить(г, 1);
    у = Узел(а, 2);
    канал из текст к = создать_канал();
    параллельно детерминировано {
        к.отправить("привет");
    }
    вывести(к.получить());
    дождаться_все_потоки();
    д.освободить();
    с.освободить();
}
)";

bool не_возвращается(const llvm::BasicBlock& блок) {
    for (const llvm::Instruction& инструкция : блок)
        if (const auto* вызов = llvm::dyn_cast<llvm::CallInst>(&инструкция); вызов && вызов->doesNotReturn()) return true;
    return false;
}

// How the null result of `вызов` is met: the failure path, handed back to the caller, or not at all.
enum class Проверка { нет, остановка, возврат };

Проверка как_проверен(const llvm::CallInst& вызов) {
    for (const llvm::User* пользователь : вызов.users()) {
        const auto* сравнение = llvm::dyn_cast<llvm::ICmpInst>(пользователь);
        if (!сравнение || сравнение->getPredicate() != llvm::CmpInst::ICMP_EQ ||
            !llvm::isa<llvm::ConstantPointerNull>(сравнение->getOperand(1)))
            continue;
        for (const llvm::User* ветвление : сравнение->users()) {
            const auto* переход = llvm::dyn_cast<llvm::BranchInst>(ветвление);
            if (!переход || !переход->isConditional()) continue;
            const llvm::BasicBlock& при_нуле = *переход->getSuccessor(0);
            if (не_возвращается(при_нуле)) return Проверка::остановка;
            if (const auto* возврат = llvm::dyn_cast<llvm::ReturnInst>(при_нуле.getTerminator());
                возврат && возврат->getReturnValue() && llvm::isa<llvm::ConstantPointerNull>(возврат->getReturnValue()))
                return Проверка::возврат;
        }
    }
    return Проверка::нет;
}

TEST(Выделение, КаждыйРезультатПроверен) {
    Сборка сборка(программа);
    ASSERT_TRUE(проверить_модуль(*сборка.кг));
    std::set<std::string> выделяющие = {"malloc", "realloc", "calloc", "strdup"};
    std::set<std::string> встречены;
    // Passes until no new function is found handing a null result on.
    for (bool ещё = true; ещё;) {
        ещё = false;
        for (const llvm::Function& функция : *сборка.кг->модуль) {
            for (const llvm::Instruction& инструкция : llvm::instructions(функция)) {
                const auto* вызов = llvm::dyn_cast<llvm::CallInst>(&инструкция);
                if (!вызов || !вызов->getCalledFunction()) continue;
                const std::string имя = вызов->getCalledFunction()->getName().str();
                if (!выделяющие.count(имя)) continue;
                встречены.insert(имя);
                const Проверка проверка = как_проверен(*вызов);
                EXPECT_NE(проверка, Проверка::нет) << "непроверенный вызов " << имя << " в " << функция.getName().str();
                if (проверка == Проверка::возврат && выделяющие.insert(функция.getName().str()).second) ещё = true;
            }
        }
    }
    for (const char* имя : {"malloc", "realloc", "strdup"}) EXPECT_TRUE(встречены.count(имя)) << имя;
}

}  // namespace
}  // namespace плома
