// Headers of freed lists and dictionaries. `освободить` frees a container's buffers but keeps its
// header, marked dead (`резерв` 0, size and capacity 0), in a pool for the next container of the
// same header size. A container used after its `освободить`, through any variable, field or element
// still holding it, so never meets freed memory: its size reads 0, so every index is out of range,
// and adding to it or freeing it again stops the program. Memory stays bounded by the most
// containers alive at once. The pool's link is the header's first buffer pointer, which nothing
// reads of a dead header: every read of a buffer stands behind a size test or a liveness test.
#include "codegen/builtins/containers.h"

#include "codegen/runtime.h"

namespace плома {

namespace {

constexpr unsigned поле_резерв = 0, поле_размер = 1, поле_вместимость = 2, поле_связи = 3;

std::uint64_t размер_заголовка(const Кодогенератор& кг, llvm::StructType* заголовок) {
    return кг.модуль->getDataLayout().getTypeAllocSize(заголовок).getFixedValue();
}

llvm::GlobalVariable* пул(Кодогенератор& кг, llvm::StructType* заголовок) {
    const std::string имя = "ploma_пул_заголовков_" + std::to_string(размер_заголовка(кг, заголовок));
    if (llvm::GlobalVariable* есть = кг.модуль->getNamedGlobal(имя)) return есть;
    llvm::PointerType* ptr = кг.построитель.getPtrTy();
    return new llvm::GlobalVariable(*кг.модуль, ptr, false, llvm::GlobalValue::InternalLinkage,
                                    llvm::ConstantPointerNull::get(ptr), имя);
}

// Threads share the pools: a spin lock around the few instructions that take or give a header.
llvm::GlobalVariable* замок(Кодогенератор& кг) {
    const char* const имя = "ploma_замок_пулов";
    if (llvm::GlobalVariable* есть = кг.модуль->getNamedGlobal(имя)) return есть;
    llvm::IntegerType* i32 = кг.построитель.getInt32Ty();
    return new llvm::GlobalVariable(*кг.модуль, i32, false, llvm::GlobalValue::InternalLinkage,
                                    llvm::ConstantInt::get(i32, 0), имя);
}

ИтогКода захватить(Кодогенератор& кг) {
    if (!кг.атомарные_счётчики) return {};
    llvm::IRBuilder<>& п = кг.построитель;
    auto ждать = новый_блок(кг, "пул_захват", "пул заголовков");
    if (!ждать) return неудача(std::move(ждать).ошибка());
    auto захвачен = новый_блок(кг, "пул_захвачен", "пул заголовков");
    if (!захвачен) return неудача(std::move(захвачен).ошибка());
    п.CreateBr(*ждать);
    п.SetInsertPoint(*ждать);
    llvm::Value* было = п.CreateAtomicRMW(llvm::AtomicRMWInst::Xchg, замок(кг), п.getInt32(1), llvm::MaybeAlign(4),
                                          llvm::AtomicOrdering::Acquire);
    п.CreateCondBr(п.CreateICmpEQ(было, п.getInt32(0), "замок_свободен"), *захвачен, *ждать);
    п.SetInsertPoint(*захвачен);
    return {};
}

void отпустить(Кодогенератор& кг) {
    if (!кг.атомарные_счётчики) return;
    llvm::StoreInst* запись = кг.построитель.CreateStore(кг.построитель.getInt32(0), замок(кг));
    запись->setAtomic(llvm::AtomicOrdering::Release);
    запись->setAlignment(llvm::Align(4));
}

}  // namespace

ИтогЗначения взять_заголовок(Кодогенератор& кг, llvm::StructType* заголовок, std::string_view имя) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::GlobalVariable* г = пул(кг, заголовок);
    if (ИтогКода итог = захватить(кг); !итог) return неудача(std::move(итог).ошибка());
    llvm::Value* первый = п.CreateLoad(п.getPtrTy(), г, "заголовок_из_пула");
    auto из_пула = новый_блок(кг, "пул_взять", "пул заголовков");
    if (!из_пула) return неудача(std::move(из_пула).ошибка());
    auto новый = новый_блок(кг, "пул_пуст", "пул заголовков");
    if (!новый) return неудача(std::move(новый).ошибка());
    auto после = новый_блок(кг, "пул_после", "пул заголовков");
    if (!после) return неудача(std::move(после).ошибка());
    п.CreateCondBr(п.CreateIsNull(первый, "пул_пуст"), *новый, *из_пула);

    п.SetInsertPoint(*из_пула);
    llvm::Value* связь = п.CreateStructGEP(заголовок, первый, поле_связи, "адрес_связи_пула");
    п.CreateStore(п.CreateLoad(п.getPtrTy(), связь, "следующий_в_пуле"), г);
    отпустить(кг);
    п.CreateBr(*после);

    п.SetInsertPoint(*новый);
    отпустить(кг);
    ИтогЗначения память =
        выделить_память(кг, "malloc", {llvm::ConstantInt::get(кг.тип_размера, размер_заголовка(кг, заголовок))}, имя);
    if (!память) return память;
    llvm::BasicBlock* из_malloc = п.GetInsertBlock();
    п.CreateBr(*после);

    п.SetInsertPoint(*после);
    llvm::PHINode* итог = п.CreatePHI(п.getPtrTy(), 2, llvm::StringRef(имя.data(), имя.size()));
    итог->addIncoming(первый, *из_пула);
    итог->addIncoming(*память, из_malloc);
    return static_cast<llvm::Value*>(итог);
}

llvm::Value* заголовок_мёртв(Кодогенератор& кг, llvm::StructType* заголовок, llvm::Value* указатель) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* адрес = п.CreateStructGEP(заголовок, указатель, поле_резерв, "адрес_резерва");
    return п.CreateICmpEQ(п.CreateLoad(п.getInt64Ty(), адрес, "резерв"), п.getInt64(0), "контейнер_освобождён");
}

ИтогКода проверить_жив(Кодогенератор& кг, llvm::StructType* заголовок, llvm::Value* указатель, bool словарь) {
    return проверить_контейнер_жив(кг, заголовок_мёртв(кг, заголовок, указатель), словарь);
}

ИтогКода сдать_заголовок(Кодогенератор& кг, llvm::StructType* заголовок, llvm::Value* указатель) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* ноль = п.getInt64(0);
    for (unsigned номер : {поле_резерв, поле_размер, поле_вместимость})
        п.CreateStore(ноль, п.CreateStructGEP(заголовок, указатель, номер, "адрес_поля_мёртвого"));
    // Buffer pointers past the link read null, so a dead header holds no address of freed memory.
    for (unsigned номер = поле_связи + 1; номер < заголовок->getNumElements(); ++номер)
        п.CreateStore(llvm::ConstantPointerNull::get(п.getPtrTy()),
                      п.CreateStructGEP(заголовок, указатель, номер, "адрес_буфера_мёртвого"));
    llvm::GlobalVariable* г = пул(кг, заголовок);
    if (ИтогКода итог = захватить(кг); !итог) return итог;
    п.CreateStore(п.CreateLoad(п.getPtrTy(), г, "прежний_первый_в_пуле"),
                  п.CreateStructGEP(заголовок, указатель, поле_связи, "адрес_связи_пула"));
    п.CreateStore(указатель, г);
    отпустить(кг);
    return {};
}

}  // namespace плома
