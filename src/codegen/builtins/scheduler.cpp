// The deterministic scheduler, written into the generated module once: deterministic threads take
// turns in ascending cyclic order of their indices, and the turn passes only at yield points, so
// output and channel traffic do not depend on the operating system's timing. One mutex and one
// condition variable guard the turn, the registration counter and the table of indices; every wait
// re-checks its condition after a broadcast.
//
// Each index has a cell: whether it is active, what it waits for (nothing, the rest of its batch, a
// value of a channel, the end of another index), the thread that registered it and its own thread.
// A waiting thread is passed over by the turn and sleeps until what it waits for happens; when every
// active thread waits, the turn is free and nobody runs until a value or an end arrives.
//
// The functions carry no debug location: they belong to no source line, and a location of the
// function being generated when they are made would not verify.
#include "codegen/builtins/threads.h"

#include <functional>

#include "semantic/messages.h"

namespace плома {

namespace {

struct Планировщик {
    Кодогенератор& кг;
    llvm::LLVMContext& к;
    llvm::GlobalVariable* ячейки;
    llvm::GlobalVariable* ход;
    llvm::GlobalVariable* мьютекс;
    llvm::GlobalVariable* условие;
    llvm::GlobalVariable* счётчик;
    llvm::Function* lock;
    llvm::Function* unlock;
    llvm::Function* wait;
    llvm::Function* broadcast;
    llvm::Function* self;

    llvm::Type* i64() const { return llvm::Type::getInt64Ty(к); }
    llvm::Type* ptr() const { return llvm::PointerType::getUnqual(к); }
    llvm::Type* void_() const { return llvm::Type::getVoidTy(к); }

    llvm::Function* функция(const char* имя, llvm::Type* возврат, std::vector<llvm::Type*> параметры,
                            bool своя = false) const {
        auto* тип = llvm::FunctionType::get(возврат, параметры, false);
        return llvm::Function::Create(тип, своя ? llvm::GlobalValue::InternalLinkage : llvm::GlobalValue::ExternalLinkage,
                                      имя, *кг.модуль);
    }
    llvm::BasicBlock* блок(llvm::Function* ф, const char* имя) const { return llvm::BasicBlock::Create(к, имя, ф); }

    // The address of a field of index `индекс`'s cell; the table may have moved since the last call.
    llvm::Value* поле(llvm::IRBuilder<>& п, llvm::Value* индекс, ПолеДетерм номер, const char* имя) const {
        llvm::Value* таблица = п.CreateLoad(ptr(), ячейки, "ячейки_детерм");
        llvm::Value* место = п.CreateAdd(п.CreateMul(индекс, п.getInt64(полей_детерм)),
                                         п.getInt64(static_cast<std::uint64_t>(номер)));
        return п.CreateGEP(i64(), таблица, {место}, имя);
    }
    llvm::Value* прочитать(llvm::IRBuilder<>& п, llvm::Value* индекс, ПолеДетерм номер, const char* имя) const {
        return п.CreateLoad(i64(), поле(п, индекс, номер, "адрес_поля"), имя);
    }
    llvm::Value* свой_поток(llvm::IRBuilder<>& п) const {
        return п.CreatePtrToInt(п.CreateCall(self, {}, "этот_поток"), i64(), "этот_поток_i64");
    }
    // A loop over the indices handed out since the last reset; `тело` gets the index and continues
    // the builder in the block it leaves open. The builder ends in the block after the loop.
    void по_индексам(llvm::IRBuilder<>& п, llvm::Function* ф,
                     const std::function<void(llvm::IRBuilder<>&, llvm::Value*)>& тело) const {
        llvm::BasicBlock* перед = п.GetInsertBlock();
        llvm::BasicBlock* условие_ = блок(ф, "по_индексам_условие");
        llvm::BasicBlock* шаг = блок(ф, "по_индексам_тело");
        llvm::BasicBlock* после = блок(ф, "по_индексам_после");
        llvm::Value* всего = п.CreateLoad(i64(), счётчик, "выдано_индексов");
        п.CreateBr(условие_);
        п.SetInsertPoint(условие_);
        llvm::PHINode* индекс = п.CreatePHI(i64(), 2, "индекс");
        индекс->addIncoming(п.getInt64(0), перед);
        п.CreateCondBr(п.CreateICmpSLT(индекс, всего, "есть_ещё"), шаг, после);
        п.SetInsertPoint(шаг);
        тело(п, индекс);
        индекс->addIncoming(п.CreateAdd(индекс, п.getInt64(1), "следующий_индекс"), п.GetInsertBlock());
        п.CreateBr(условие_);
        п.SetInsertPoint(после);
    }
    // `если`(условие) then `действие`, continuing after it.
    void если(llvm::IRBuilder<>& п, llvm::Value* условие_, const std::function<void(llvm::IRBuilder<>&)>& действие) const {
        llvm::Function* ф = п.GetInsertBlock()->getParent();
        llvm::BasicBlock* да = блок(ф, "да");
        llvm::BasicBlock* дальше = блок(ф, "дальше");
        п.CreateCondBr(условие_, да, дальше);
        п.SetInsertPoint(да);
        действие(п);
        п.CreateBr(дальше);
        п.SetInsertPoint(дальше);
    }
};

// Whether index `индекс` may hold the turn: active and waiting for nothing.
llvm::Value* готов(const Планировщик& пл, llvm::IRBuilder<>& п, llvm::Value* индекс) {
    llvm::Value* активен = пл.прочитать(п, индекс, ПолеДетерм::Активен, "активен_знач");
    llvm::Value* ждёт = пл.прочитать(п, индекс, ПолеДетерм::Ждёт, "ждёт_знач");
    return п.CreateAnd(п.CreateICmpNE(активен, п.getInt64(0)), п.CreateICmpEQ(ждёт, п.getInt64(0)), "готов_ли");
}

// A function giving the first ready index among the candidates, −1 when none is ready. A counter
// runs from `начало` up to the number of indices handed out since the last reset (that number
// itself too when `включительно`); `индекс` makes the candidate of a counter value.
llvm::Function* первый_готовый(
    const Планировщик& пл, const char* имя, std::vector<llvm::Type*> параметры, std::uint64_t начало,
    bool включительно,
    const std::function<llvm::Value*(llvm::IRBuilder<>&, llvm::Function*, llvm::Value*, llvm::Value*)>& индекс) {
    llvm::Function* ф = пл.функция(имя, пл.i64(), std::move(параметры));
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    llvm::BasicBlock* найден = пл.блок(ф, "найден");
    llvm::BasicBlock* не_найден = пл.блок(ф, "не_найден");
    llvm::Value* всего = п.CreateLoad(пл.i64(), пл.счётчик, "всего");
    llvm::BasicBlock* вход = п.GetInsertBlock();
    llvm::BasicBlock* условие = пл.блок(ф, "условие");
    llvm::BasicBlock* тело = пл.блок(ф, "тело");
    п.CreateBr(условие);
    п.SetInsertPoint(условие);
    llvm::PHINode* счёт = п.CreatePHI(пл.i64(), 2, "шаг");
    счёт->addIncoming(п.getInt64(начало), вход);
    llvm::Value* продолжать = включительно ? п.CreateICmpSLE(счёт, всего) : п.CreateICmpSLT(счёт, всего);
    п.CreateCondBr(продолжать, тело, не_найден);
    п.SetInsertPoint(тело);
    llvm::Value* idx = индекс(п, ф, счёт, всего);
    счёт->addIncoming(п.CreateAdd(счёт, п.getInt64(1), "шаг_плюс1"), тело);
    п.CreateCondBr(готов(пл, п, idx), найден, условие);
    п.SetInsertPoint(найден);
    п.CreateRet(idx);
    п.SetInsertPoint(не_найден);
    п.CreateRet(п.getInt64(-1));
    return ф;
}

// `следующий`(я): the first ready index after я in cyclic order among the indices handed out since
// the last reset, я itself last; −1 when none is ready.
llvm::Function* следующий(const Планировщик& пл) {
    return первый_готовый(пл, "ploma_детерм_следующий", {пл.i64()}, 1, true,
                          [](llvm::IRBuilder<>& п, llvm::Function* ф, llvm::Value* шаг, llvm::Value* всего) {
                              return п.CreateURem(п.CreateAdd(ф->getArg(0), шаг, "сумма"), всего, "idx");
                          });
}

// `минимальный_активный`(): the lowest ready index, or −1.
llvm::Function* минимальный_активный(const Планировщик& пл) {
    return первый_готовый(пл, "ploma_детерм_минимальный_активный", {}, 0, false,
                          [](llvm::IRBuilder<>&, llvm::Function*, llvm::Value* idx, llvm::Value*) { return idx; });
}

// `снять_ожидание`(что, поток), with the mutex held: every index waiting for `что` (registered by
// `поток`, when it is not 0) waits no more.
llvm::Function* снять_ожидание(const Планировщик& пл) {
    llvm::Function* ф = пл.функция("ploma_детерм_снять_ожидание", пл.void_(), {пл.i64(), пл.i64()}, true);
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    пл.по_индексам(п, ф, [&](llvm::IRBuilder<>& п, llvm::Value* индекс) {
        llvm::Value* ждёт = пл.прочитать(п, индекс, ПолеДетерм::Ждёт, "ждёт_знач");
        llvm::Value* породитель = пл.прочитать(п, индекс, ПолеДетерм::Породитель, "породитель_знач");
        llvm::Value* любой = п.CreateICmpEQ(ф->getArg(1), п.getInt64(0), "любой_породитель");
        llvm::Value* тот = п.CreateOr(любой, п.CreateICmpEQ(породитель, ф->getArg(1)), "тот_породитель");
        пл.если(п, п.CreateAnd(п.CreateICmpEQ(ждёт, ф->getArg(0)), тот, "ждёт_этого"), [&](llvm::IRBuilder<>& п) {
            п.CreateStore(п.getInt64(0), пл.поле(п, индекс, ПолеДетерм::Ждёт, "адрес_ожидания"));
        });
    });
    п.CreateRetVoid();
    return ф;
}

// With the mutex held: waits until я waits for nothing and the turn is я's, or it is free and я is
// the lowest ready index, and takes it.
void занять_ход(const Планировщик& пл, llvm::IRBuilder<>& п, llvm::Function* ф, llvm::Function* минимальный,
                llvm::Value* я) {
    llvm::BasicBlock* условие = пл.блок(ф, "условие");
    llvm::BasicBlock* проверить_ход = пл.блок(ф, "проверить_ход");
    llvm::BasicBlock* ждать = пл.блок(ф, "ждать");
    llvm::BasicBlock* забрать = пл.блок(ф, "забрать");
    п.CreateBr(условие);
    п.SetInsertPoint(условие);
    llvm::Value* ждёт = пл.прочитать(п, я, ПолеДетерм::Ждёт, "моё_ожидание");
    п.CreateCondBr(п.CreateICmpEQ(ждёт, п.getInt64(0), "ничего_не_жду"), проверить_ход, ждать);
    п.SetInsertPoint(проверить_ход);
    llvm::Value* ход = п.CreateLoad(пл.i64(), пл.ход, "ход");
    llvm::Value* мой = п.CreateICmpEQ(ход, я, "мой_ли_ход");
    llvm::Value* свободен = п.CreateICmpEQ(ход, п.getInt64(-1), "ход_свободен");
    llvm::Value* наименьший = п.CreateICmpEQ(я, п.CreateCall(минимальный, {}, "минимальный_активный"),
                                             "я_наименьший_активный");
    llvm::Value* можно = п.CreateOr(мой, п.CreateAnd(свободен, наименьший, "могу_забрать_свободный"), "можно_идти");
    п.CreateCondBr(можно, забрать, ждать);
    п.SetInsertPoint(ждать);
    п.CreateCall(пл.wait, {пл.условие, пл.мьютекс}, "ожидание_входа");
    п.CreateBr(условие);
    п.SetInsertPoint(забрать);
    п.CreateStore(я, пл.ход);
}

// `войти`(я): waits until the batch is complete (or closed) and the turn comes.
llvm::Function* войти(const Планировщик& пл, llvm::Function* минимальный) {
    llvm::Function* ф = пл.функция("ploma_детерм_войти", пл.void_(), {пл.i64()});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    занять_ход(пл, п, ф, минимальный, ф->getArg(0));
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `yield`(я): the turn goes to the next ready index; я waits until it comes back.
llvm::Function* уступить(const Планировщик& пл, llvm::Function* следующий, llvm::Function* минимальный) {
    llvm::Function* ф = пл.функция("ploma_детерм_yield", пл.void_(), {пл.i64()});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    llvm::Value* я = ф->getArg(0);
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    llvm::Value* следующий_индекс = п.CreateCall(следующий, {я}, "следующий");
    п.CreateStore(следующий_индекс, пл.ход);
    llvm::BasicBlock* готово = пл.блок(ф, "готово");
    llvm::BasicBlock* передать = пл.блок(ф, "передать");
    п.CreateCondBr(п.CreateICmpEQ(следующий_индекс, я, "это_я_сам"), готово, передать);
    п.SetInsertPoint(передать);
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast");
    занять_ход(пл, п, ф, минимальный, я);
    п.CreateBr(готово);
    п.SetInsertPoint(готово);
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `выйти`(я): я is no longer active; whoever waited for its end goes on; the turn goes on, or
// becomes free when nobody is ready.
llvm::Function* выйти(const Планировщик& пл, llvm::Function* следующий, llvm::Function* снять) {
    llvm::Function* ф = пл.функция("ploma_детерм_выйти", пл.void_(), {пл.i64()});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    llvm::Value* я = ф->getArg(0);
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    п.CreateStore(п.getInt64(0), пл.поле(п, я, ПолеДетерм::Активен, "адрес_своего_флага"));
    п.CreateCall(снять, {п.CreateSub(п.getInt64(-1), я, "конец_меня"), п.getInt64(0)});
    п.CreateStore(п.CreateCall(следующий, {я}, "следующий"), пл.ход);
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast");
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// With the mutex held and я's wait noted: the turn goes on without я; я sleeps until what it waits
// for has happened and the turn comes back.
void переждать(const Планировщик& пл, llvm::IRBuilder<>& п, llvm::Function* ф, llvm::Function* следующий,
               llvm::Function* минимальный, llvm::Value* я) {
    п.CreateStore(п.CreateCall(следующий, {я}, "следующий"), пл.ход);
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast");
    занять_ход(пл, п, ф, минимальный, я);
}

// `ждать`(я, что, замок): я, holding the turn, waits for `что` (a channel's value); `замок`, the
// channel's own lock, is let go only once the wait is noted, so a send after it wakes я.
llvm::Function* ждать(const Планировщик& пл, llvm::Function* следующий, llvm::Function* минимальный) {
    llvm::Function* ф = пл.функция("ploma_детерм_ждать", пл.void_(), {пл.i64(), пл.i64(), пл.ptr()});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    llvm::Value* я = ф->getArg(0);
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    п.CreateStore(ф->getArg(1), пл.поле(п, я, ПолеДетерм::Ждёт, "адрес_ожидания"));
    п.CreateCall(пл.unlock, {ф->getArg(2)}, "разблокировка_замка");
    переждать(пл, п, ф, следующий, минимальный, я);
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `ждать_потока`(я, поток): before я joins a thread, it waits (without the turn) until that thread,
// when it is another active deterministic one, has left the turn-taking.
llvm::Function* ждать_потока(const Планировщик& пл, llvm::Function* следующий, llvm::Function* минимальный) {
    llvm::Function* ф = пл.функция("ploma_детерм_ждать_потока", пл.void_(), {пл.i64(), пл.ptr()});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    llvm::Value* я = ф->getArg(0);
    llvm::Value* поток = п.CreatePtrToInt(ф->getArg(1), пл.i64(), "поток_i64");
    llvm::Value* слот = п.CreateAlloca(пл.i64(), nullptr, "чей_конец");
    п.CreateStore(п.getInt64(0), слот);
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    пл.по_индексам(п, ф, [&](llvm::IRBuilder<>& п, llvm::Value* индекс) {
        llvm::Value* активен = пл.прочитать(п, индекс, ПолеДетерм::Активен, "активен_знач");
        llvm::Value* его = п.CreateICmpEQ(пл.прочитать(п, индекс, ПолеДетерм::Поток, "поток_знач"), поток, "его_поток");
        llvm::Value* другой = п.CreateICmpNE(индекс, я, "не_я");
        пл.если(п, п.CreateAnd(п.CreateAnd(его, другой), п.CreateICmpNE(активен, п.getInt64(0)), "ждать_его"),
                [&](llvm::IRBuilder<>& п) { п.CreateStore(п.CreateSub(п.getInt64(-1), индекс, "конец_его"), слот); });
    });
    llvm::Value* конец = п.CreateLoad(пл.i64(), слот, "конец");
    пл.если(п, п.CreateICmpNE(конец, п.getInt64(0), "есть_чего_ждать"), [&](llvm::IRBuilder<>& п) {
        п.CreateStore(конец, пл.поле(п, я, ПолеДетерм::Ждёт, "адрес_ожидания"));
        переждать(пл, п, ф, следующий, минимальный, я);
    });
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `разбудить`(что): a channel got its first value; every index waiting for it goes on.
llvm::Function* разбудить(const Планировщик& пл, llvm::Function* снять) {
    llvm::Function* ф = пл.функция("ploma_детерм_разбудить", пл.void_(), {пл.i64()});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    п.CreateCall(снять, {ф->getArg(0), п.getInt64(0)});
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast");
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `закрыть_партии`(): the threads this thread registered that wait for the rest of their batch go
// on: it is about to wait or to leave, and the rest may never come.
llvm::Function* закрыть_партии(const Планировщик& пл, llvm::Function* снять) {
    llvm::Function* ф = пл.функция("ploma_детерм_закрыть_партии", пл.void_(), {});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    п.CreateCall(снять, {п.getInt64(ждёт_партию), пл.свой_поток(п)});
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast");
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `сбросить`(), with the mutex held: numbering starts again after the highest index still active,
// so a thread that goes on across the reset keeps its index and its turn.
llvm::Function* сбросить(const Планировщик& пл) {
    llvm::Function* ф = пл.функция("ploma_детерм_сбросить", пл.void_(), {});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    llvm::Value* слот = п.CreateAlloca(пл.i64(), nullptr, "новый_счётчик");
    п.CreateStore(п.getInt64(0), слот);
    пл.по_индексам(п, ф, [&](llvm::IRBuilder<>& п, llvm::Value* индекс) {
        llvm::Value* активен = пл.прочитать(п, индекс, ПолеДетерм::Активен, "активен_знач");
        пл.если(п, п.CreateICmpNE(активен, п.getInt64(0), "активен_ли"), [&](llvm::IRBuilder<>& п) {
            п.CreateStore(п.CreateAdd(индекс, п.getInt64(1)), слот);
        });
    });
    п.CreateStore(п.CreateLoad(пл.i64(), слот, "после_сброса"), пл.счётчик);
    п.CreateRetVoid();
    return ф;
}

}  // namespace

Итог<llvm::Function*, std::string> функция_планировщика(Кодогенератор& кг, const char* имя) {
    if (ИтогКода итог = сгенерировать_планировщик(кг); !итог) return неудача(std::move(итог).ошибка());
    if (llvm::Function* функция = кг.модуль->getFunction(имя)) return функция;
    return неудача(сообщение("внутренняя ошибка: {} не была объявлена", {имя}));
}

Итог<llvm::Function*, std::string> функция_расширения_таблицы(Кодогенератор& кг) {
    const char* const имя = "ploma_расширить_таблицу";
    if (llvm::Function* есть = кг.модуль->getFunction(имя)) return есть;
    auto realloc = функция_среды(кг, "realloc");
    if (!realloc) return неудача(std::move(realloc).ошибка());
    llvm::LLVMContext& к = кг.контекст;
    llvm::Type* ptr = llvm::PointerType::getUnqual(к);
    llvm::Type* i64 = llvm::Type::getInt64Ty(к);
    auto* тип = llvm::FunctionType::get(ptr, {ptr, ptr, i64, i64}, false);
    auto* ф = llvm::Function::Create(тип, llvm::GlobalValue::InternalLinkage, имя, *кг.модуль);
    llvm::BasicBlock* вход = llvm::BasicBlock::Create(к, "вход", ф);
    llvm::BasicBlock* расширить = llvm::BasicBlock::Create(к, "расширить", ф);
    llvm::BasicBlock* готово = llvm::BasicBlock::Create(к, "готово", ф);
    llvm::IRBuilder<> п(вход);
    llvm::Value* место_таблицы = ф->getArg(0);
    llvm::Value* место_ёмкости = ф->getArg(1);
    llvm::Value* индекс = ф->getArg(2);
    llvm::Value* ячейка = ф->getArg(3);
    llvm::Value* ёмкость = п.CreateLoad(i64, место_ёмкости, "ёмкость");
    llvm::Value* таблица = п.CreateLoad(ptr, место_таблицы, "таблица");
    п.CreateCondBr(п.CreateICmpULT(индекс, ёмкость, "помещается"), готово, расширить);

    // Doubling keeps the cost of growth constant per thread; the first table has 256 cells.
    п.SetInsertPoint(расширить);
    llvm::Value* вдвое = п.CreateMul(ёмкость, п.getInt64(2), "вдвое");
    llvm::Value* не_меньше = п.CreateSelect(п.CreateICmpULT(вдвое, п.getInt64(256)), п.getInt64(256), вдвое, "не_меньше");
    llvm::Value* новая = п.CreateSelect(п.CreateICmpULE(не_меньше, индекс), п.CreateAdd(индекс, п.getInt64(1)),
                                        не_меньше, "новая_ёмкость");
    llvm::Type* size_t_ = кг.тип_размера;
    llvm::Value* байт = п.CreateTrunc(п.CreateMul(новая, ячейка), size_t_, "байт_таблицы");
    llvm::Value* новая_таблица = п.CreateCall(*realloc, {таблица, байт}, "новая_таблица");
    // Without memory the old table stays as it was and null goes back: the caller stops the program.
    llvm::BasicBlock* выделено = llvm::BasicBlock::Create(к, "выделено", ф, готово);
    llvm::BasicBlock* нет_памяти = llvm::BasicBlock::Create(к, "нет_памяти", ф, готово);
    п.CreateCondBr(п.CreateIsNull(новая_таблица, "realloc_не_удался"), нет_памяти, выделено);
    п.SetInsertPoint(нет_памяти);
    п.CreateRet(llvm::ConstantPointerNull::get(llvm::PointerType::getUnqual(к)));
    п.SetInsertPoint(выделено);
    llvm::Value* было_байт = п.CreateMul(ёмкость, ячейка, "было_байт");
    llvm::Value* хвост = п.CreateGEP(п.getInt8Ty(), новая_таблица, {п.CreateTrunc(было_байт, size_t_)}, "новые_ячейки");
    п.CreateMemSet(хвост, п.getInt8(0), п.CreateTrunc(п.CreateSub(п.CreateMul(новая, ячейка), было_байт), size_t_),
                   llvm::MaybeAlign(1));
    п.CreateStore(новая_таблица, место_таблицы);
    п.CreateStore(новая, место_ёмкости);
    п.CreateBr(готово);

    п.SetInsertPoint(готово);
    llvm::PHINode* итог = п.CreatePHI(ptr, 2, "таблица_итог");
    итог->addIncoming(таблица, вход);
    итог->addIncoming(новая_таблица, выделено);
    п.CreateRet(итог);
    return ф;
}

ИтогКода сгенерировать_планировщик(Кодогенератор& кг) {
    if (кг.модуль->getFunction("ploma_детерм_войти")) return {};
    auto ячейки = глобальная_среды(кг, "ploma_детерм_активен");
    if (!ячейки) return неудача(std::move(ячейки).ошибка());
    auto ход = глобальная_среды(кг, "ploma_детерм_ход");
    if (!ход) return неудача(std::move(ход).ошибка());
    auto мьютекс = глобальная_среды(кг, "ploma_детерм_мьютекс");
    if (!мьютекс) return неудача(std::move(мьютекс).ошибка());
    auto условие = глобальная_среды(кг, "ploma_детерм_cond");
    if (!условие) return неудача(std::move(условие).ошибка());
    auto счётчик = глобальная_среды(кг, "ploma_детерм_счётчик");
    if (!счётчик) return неудача(std::move(счётчик).ошибка());
    auto lock = функция_среды(кг, "pthread_mutex_lock");
    auto unlock = функция_среды(кг, "pthread_mutex_unlock");
    auto wait = функция_среды(кг, "pthread_cond_wait");
    auto broadcast = функция_среды(кг, "pthread_cond_broadcast");
    auto self = функция_среды(кг, "pthread_self");
    if (!lock || !unlock || !wait || !broadcast || !self)
        return неудача(std::string("внутренняя ошибка: функции pthread планировщика не были объявлены"));
    const Планировщик пл{кг,       кг.контекст, *ячейки, *ход,       *мьютекс, *условие, *счётчик,
                          *lock,    *unlock,     *wait,   *broadcast, *self};
    // Each is made with a builder of its own: the generator's builder stays where it stood.
    llvm::Function* след = следующий(пл);
    llvm::Function* мин = минимальный_активный(пл);
    llvm::Function* снять = снять_ожидание(пл);
    войти(пл, мин);
    уступить(пл, след, мин);
    выйти(пл, след, снять);
    ждать(пл, след, мин);
    ждать_потока(пл, след, мин);
    разбудить(пл, снять);
    закрыть_партии(пл, снять);
    сбросить(пл);
    return {};
}

}  // namespace плома
