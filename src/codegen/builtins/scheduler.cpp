// The deterministic scheduler, written into the generated module once: deterministic threads take
// turns in ascending cyclic order of their indices, and the turn passes only at yield points, so
// output and channel traffic do not depend on the operating system's timing. One mutex and one
// condition variable guard the turn, the registration counter and the active flags; every wait
// re-checks its condition after a broadcast.
//
// The functions carry no debug location: they belong to no source line, and a location of the
// function being generated when they are made would not verify.
#include "codegen/builtins/threads.h"

#include <functional>

namespace плома {

namespace {

struct Планировщик {
    Кодогенератор& кг;
    llvm::LLVMContext& к;
    llvm::GlobalVariable* активен;
    llvm::GlobalVariable* ход;
    llvm::GlobalVariable* мьютекс;
    llvm::GlobalVariable* условие;
    llvm::GlobalVariable* счётчик;
    llvm::Function* lock;
    llvm::Function* unlock;
    llvm::Function* wait;
    llvm::Function* broadcast;

    llvm::Type* i64() const { return llvm::Type::getInt64Ty(к); }
    llvm::Type* i32() const { return llvm::Type::getInt32Ty(к); }
    llvm::Type* ptr() const { return llvm::PointerType::getUnqual(к); }

    llvm::Function* функция(const char* имя, llvm::Type* возврат, std::vector<llvm::Type*> параметры) const {
        auto* тип = llvm::FunctionType::get(возврат, параметры, false);
        return llvm::Function::Create(тип, llvm::GlobalValue::ExternalLinkage, имя, *кг.модуль);
    }
    llvm::BasicBlock* блок(llvm::Function* ф, const char* имя) const { return llvm::BasicBlock::Create(к, имя, ф); }

    // The address of index `индекс`'s active flag; the table may have moved since the last call.
    llvm::Value* адрес_флага(llvm::IRBuilder<>& п, llvm::Value* индекс, const char* имя) const {
        llvm::Value* флаги = п.CreateLoad(ptr(), активен, "флаги_активности");
        return п.CreateGEP(i32(), флаги, {индекс}, имя);
    }
    // Waits on the scheduler's condition until the turn is `я`'s.
    void ждать_хода(llvm::IRBuilder<>& п, llvm::Function* ф, llvm::Value* я, llvm::BasicBlock* готово) const {
        llvm::BasicBlock* проверка = блок(ф, "проверка");
        llvm::BasicBlock* ждать = блок(ф, "ждать");
        п.CreateBr(проверка);
        п.SetInsertPoint(проверка);
        llvm::Value* сейчас = п.CreateLoad(i64(), ход, "ход_сейчас");
        п.CreateCondBr(п.CreateICmpEQ(сейчас, я, "снова_мой"), готово, ждать);
        п.SetInsertPoint(ждать);
        п.CreateCall(wait, {условие, мьютекс}, "ожидание_yield");
        п.CreateBr(проверка);
    }
};

// The names of one scan for an active index: the function, its counter slot and the instructions.
struct ИменаПоиска {
    const char* функция;
    const char* счётчик;
    const char* значение;
    const char* продолжать;
    const char* адрес;
    const char* активен;
    const char* активен_ли;
    const char* плюс1;
};

// A function giving the first active index among the candidates, −1 when none is active. The counter
// runs from `начало` while `продолжать`(counter, indices handed out) holds; `индекс` makes the
// candidate of a counter value.
llvm::Function* первый_активный(
    const Планировщик& пл, const ИменаПоиска& имена, std::vector<llvm::Type*> параметры, std::uint64_t начало,
    const std::function<llvm::Value*(llvm::IRBuilder<>&, llvm::Value*, llvm::Value*)>& продолжать,
    const std::function<llvm::Value*(llvm::IRBuilder<>&, llvm::Function*, llvm::Value*, llvm::Value*)>& индекс) {
    llvm::Function* ф = пл.функция(имена.функция, пл.i64(), std::move(параметры));
    llvm::BasicBlock* вход = пл.блок(ф, "вход");
    llvm::BasicBlock* условие = пл.блок(ф, "условие");
    llvm::BasicBlock* тело = пл.блок(ф, "тело");
    llvm::BasicBlock* дальше = пл.блок(ф, "дальше");
    llvm::BasicBlock* найден = пл.блок(ф, "найден");
    llvm::BasicBlock* не_найден = пл.блок(ф, "не_найден");
    llvm::IRBuilder<> п(вход);
    llvm::Value* слот = п.CreateAlloca(пл.i64(), nullptr, имена.счётчик);
    п.CreateStore(п.getInt64(начало), слот);
    llvm::Value* всего = п.CreateLoad(пл.i64(), пл.счётчик, "выдано_индексов");
    п.CreateBr(условие);
    п.SetInsertPoint(условие);
    llvm::Value* счёт = п.CreateLoad(пл.i64(), слот, имена.значение);
    п.CreateCondBr(продолжать(п, счёт, всего), тело, не_найден);
    п.SetInsertPoint(тело);
    llvm::Value* idx = индекс(п, ф, счёт, всего);
    llvm::Value* активен = п.CreateLoad(пл.i32(), пл.адрес_флага(п, idx, имена.адрес), имена.активен);
    п.CreateCondBr(п.CreateICmpNE(активен, п.getInt32(0), имена.активен_ли), найден, дальше);
    п.SetInsertPoint(дальше);
    п.CreateStore(п.CreateAdd(счёт, п.getInt64(1), имена.плюс1), слот);
    п.CreateBr(условие);
    п.SetInsertPoint(найден);
    п.CreateRet(idx);
    п.SetInsertPoint(не_найден);
    п.CreateRet(п.getInt64(-1));
    return ф;
}

// `следующий`(я): the first active index after я in cyclic order among the indices handed out since
// the last reset, я itself last; −1 when none is active. Indices past the counter are never active.
llvm::Function* следующий(const Планировщик& пл) {
    return первый_активный(
        пл,
        {"ploma_детерм_следующий", "шаг", "шаг_знач", "продолжать", "адрес_активности", "активен_знач", "активен_ли",
         "шаг_плюс1"},
        {пл.i64()}, 1,
        [](llvm::IRBuilder<>& п, llvm::Value* шаг, llvm::Value* всего) {
            return п.CreateICmpSLE(шаг, всего, "продолжать");
        },
        [](llvm::IRBuilder<>& п, llvm::Function* ф, llvm::Value* шаг, llvm::Value* всего) {
            return п.CreateURem(п.CreateAdd(ф->getArg(0), шаг, "сумма"), всего, "idx");
        });
}

// `минимальный_активный`(): the lowest active index, or −1.
llvm::Function* минимальный_активный(const Планировщик& пл) {
    return первый_активный(
        пл,
        {"ploma_детерм_минимальный_активный", "idx_минимальный", "idx_знач", "продолжать_минимальный",
         "адрес_активности_мин", "активен_знач_мин", "активен_ли_мин", "idx_плюс1_мин"},
        {}, 0,
        [](llvm::IRBuilder<>& п, llvm::Value* idx, llvm::Value* всего) {
            return п.CreateICmpSLT(idx, всего, "продолжать_минимальный");
        },
        [](llvm::IRBuilder<>&, llvm::Function*, llvm::Value* idx, llvm::Value*) { return idx; });
}

// Waits (with the mutex held) until the turn is я's, or it is free and я is the lowest active
// index, and takes it.
void занять_ход(const Планировщик& пл, llvm::IRBuilder<>& п, llvm::Function* ф, llvm::Function* минимальный,
                llvm::Value* я) {
    llvm::BasicBlock* условие = пл.блок(ф, "условие");
    llvm::BasicBlock* ждать = пл.блок(ф, "ждать");
    llvm::BasicBlock* забрать = пл.блок(ф, "забрать");
    п.CreateBr(условие);
    п.SetInsertPoint(условие);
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

// `войти`(я, размер_партии): waits until the whole batch is registered, then for the turn.
llvm::Function* войти(const Планировщик& пл, llvm::Function* минимальный) {
    llvm::Function* ф = пл.функция("ploma_детерм_войти", llvm::Type::getVoidTy(пл.к), {пл.i64(), пл.i64()});
    llvm::BasicBlock* вход = пл.блок(ф, "вход");
    llvm::BasicBlock* партия_условие = пл.блок(ф, "ждать_партию_условие");
    llvm::BasicBlock* ждать_партию = пл.блок(ф, "ждать_партию");
    llvm::IRBuilder<> п(вход);
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    п.CreateBr(партия_условие);
    п.SetInsertPoint(партия_условие);
    llvm::Value* счётчик = п.CreateLoad(пл.i64(), пл.счётчик, "счётчик_для_барьера");
    llvm::BasicBlock* дальше = пл.блок(ф, "партия_в_сборе");
    п.CreateCondBr(п.CreateICmpSGE(счётчик, ф->getArg(1), "партия_в_сборе"), дальше, ждать_партию);
    п.SetInsertPoint(ждать_партию);
    п.CreateCall(пл.wait, {пл.условие, пл.мьютекс}, "ожидание_партии");
    п.CreateBr(партия_условие);
    п.SetInsertPoint(дальше);
    занять_ход(пл, п, ф, минимальный, ф->getArg(0));
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `yield`(я): the turn goes to the next active index; я waits until it comes back.
llvm::Function* уступить(const Планировщик& пл, llvm::Function* следующий) {
    llvm::Function* ф = пл.функция("ploma_детерм_yield", llvm::Type::getVoidTy(пл.к), {пл.i64()});
    llvm::BasicBlock* вход = пл.блок(ф, "вход");
    llvm::IRBuilder<> п(вход);
    llvm::Value* я = ф->getArg(0);
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    llvm::Value* следующий_индекс = п.CreateCall(следующий, {я}, "следующий");
    п.CreateStore(следующий_индекс, пл.ход);
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast");
    llvm::BasicBlock* готово = пл.блок(ф, "готово");
    llvm::BasicBlock* ждать = пл.блок(ф, "ждать_хода");
    п.CreateCondBr(п.CreateICmpEQ(следующий_индекс, я, "это_я_сам"), готово, ждать);
    п.SetInsertPoint(ждать);
    пл.ждать_хода(п, ф, я, готово);
    п.SetInsertPoint(готово);
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `выйти`(я): я is no longer active; the turn goes on, or becomes free when nobody is left.
llvm::Function* выйти(const Планировщик& пл, llvm::Function* следующий) {
    llvm::Function* ф = пл.функция("ploma_детерм_выйти", llvm::Type::getVoidTy(пл.к), {пл.i64()});
    llvm::IRBuilder<> п(пл.блок(ф, "вход"));
    llvm::Value* я = ф->getArg(0);
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    п.CreateStore(п.getInt32(0), пл.адрес_флага(п, я, "адрес_своего_флага"));
    п.CreateStore(п.CreateCall(следующий, {я}, "следующий"), пл.ход);
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast");
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

// `ждать_канал`(я, канал): a deterministic thread whose channel holds no value yet, called with
// neither lock held. While other deterministic threads are active it passes its turn and gets it
// back (the sender may be one of them, scheduled after it); alone, it leaves the turn-taking, waits
// on the channel as any thread does, and rejoins. It returns without a lock; the caller re-checks.
llvm::Function* ждать_канал(const Планировщик& пл, llvm::Function* следующий, llvm::Function* минимальный) {
    llvm::Function* ф = пл.функция("ploma_детерм_ждать_канал", llvm::Type::getVoidTy(пл.к), {пл.i64(), пл.ptr()});
    llvm::BasicBlock* вход = пл.блок(ф, "вход");
    llvm::IRBuilder<> п(вход);
    llvm::Value* я = ф->getArg(0);
    llvm::Value* канал = ф->getArg(1);
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock");
    llvm::Value* следующий_индекс = п.CreateCall(следующий, {я}, "следующий");
    llvm::BasicBlock* уступить = пл.блок(ф, "уступить_ход");
    llvm::BasicBlock* один = пл.блок(ф, "один_в_очереди");
    llvm::BasicBlock* готово = пл.блок(ф, "готово");
    п.CreateCondBr(п.CreateICmpEQ(следующий_индекс, я, "никого_кроме_меня"), один, уступить);

    п.SetInsertPoint(уступить);
    п.CreateStore(следующий_индекс, пл.ход);
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast");
    пл.ждать_хода(п, ф, я, готово);

    // Nobody of the turn-taking can send: the value comes from outside it, whenever it comes.
    п.SetInsertPoint(один);
    п.CreateStore(п.getInt32(0), пл.адрес_флага(п, я, "адрес_своего_флага"));
    п.CreateStore(п.getInt64(-1), пл.ход);
    п.CreateCall(пл.broadcast, {пл.условие}, "broadcast_ухода");
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock_перед_каналом");
    п.CreateCall(пл.lock, {канал}, "блокировка_канала");
    llvm::BasicBlock* проверка = пл.блок(ф, "канал_проверка_флага");
    llvm::BasicBlock* ожидание = пл.блок(ф, "канал_ожидание");
    llvm::BasicBlock* есть = пл.блок(ф, "канал_значение_готово");
    п.CreateBr(проверка);
    п.SetInsertPoint(проверка);
    llvm::Value* адрес = п.CreateConstGEP1_64(п.getInt8Ty(), канал, 256, "указатель_на_флаг");
    llvm::Value* флаг = п.CreateLoad(пл.i32(), адрес, "текущий_флаг");
    п.CreateCondBr(п.CreateICmpNE(флаг, п.getInt32(0), "флаг_установлен"), есть, ожидание);
    п.SetInsertPoint(ожидание);
    п.CreateCall(пл.wait, {п.CreateConstGEP1_64(п.getInt8Ty(), канал, 128, "указатель_на_cond"), канал}, "ожидание");
    п.CreateBr(проверка);
    п.SetInsertPoint(есть);
    п.CreateCall(пл.unlock, {канал}, "разблокировка_канала");
    п.CreateCall(пл.lock, {пл.мьютекс}, "lock_возврата");
    п.CreateStore(п.getInt32(1), пл.адрес_флага(п, я, "адрес_своего_флага_снова"));
    занять_ход(пл, п, ф, минимальный, я);
    п.CreateBr(готово);

    п.SetInsertPoint(готово);
    п.CreateCall(пл.unlock, {пл.мьютекс}, "unlock");
    п.CreateRetVoid();
    return ф;
}

}  // namespace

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
    auto активен = глобальная_среды(кг, "ploma_детерм_активен");
    if (!активен) return неудача(std::move(активен).ошибка());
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
    if (!lock || !unlock || !wait || !broadcast)
        return неудача(std::string("внутренняя ошибка: функции pthread планировщика не были объявлены"));
    const Планировщик пл{кг, кг.контекст, *активен, *ход, *мьютекс, *условие, *счётчик, *lock, *unlock, *wait, *broadcast};
    llvm::Function* след = следующий(пл);
    llvm::Function* мин = минимальный_активный(пл);
    войти(пл, мин);
    уступить(пл, след);
    выйти(пл, след);
    ждать_канал(пл, след, мин);
    return {};
}

}  // namespace плома
