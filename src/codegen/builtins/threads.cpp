// `параллельно` blocks, yield points and thread joins. A block becomes a thread function of its own;
// the statement becomes a spawn site that hands the enclosing function's channels (and, for a
// `детерминировано` block, the thread's turn index) to the new thread in a malloc'd argument block,
// starts it and records its id in the thread table. The table grows on demand and is read and
// written only with the scheduler's mutex held, so threads may start and join threads.
#include "codegen/builtins/threads.h"

#include <llvm/TargetParser/Triple.h>

#include "codegen/builtins/builtins.h"
#include "codegen/builtins/frame.h"
#include "codegen/expressions.h"
#include "codegen/statements.h"
#include "codegen/runtime.h"
#include "codegen/variables.h"
#include "semantic/messages.h"

namespace плома {

namespace {

using О = Оператор;

// Depth-first search that stops at the first hit. It descends into both branches of a condition
// and into the bodies of the two loop forms; a `Параллельно` statement answers at once, so its own
// body needs no look.
bool блок_запускает_потоки(const Блок& блок) {
    for (const ОператорВБлоке& о : блок.операторы) {
        const Оператор::Вид& вид = о.оператор.вид;
        if (std::holds_alternative<О::Параллельно>(вид)) return true;
        if (const auto* если = std::get_if<О::Если>(&вид)) {
            // The else branch is optional and is dereferenced only after the test that it is
            // present.
            if (блок_запускает_потоки(если->тогда) || (если->иначе && блок_запускает_потоки(*если->иначе))) return true;
        } else if (const auto* пока = std::get_if<О::ЦиклПока>(&вид)) {
            if (блок_запускает_потоки(пока->тело)) return true;
        } else if (const auto* для = std::get_if<О::ЦиклДляКаждого>(&вид)) {
            if (блок_запускает_потоки(для->тело)) return true;
        }
    }
    return false;
}

// Matches a call that stands as a statement of its own. The same call inside a larger expression,
// say as the value of an assignment, is not matched, so it does not end a batch in
// `места_в_партиях`.
bool вызов_дождаться_всех(const Оператор& оператор) {
    const auto* выражение = std::get_if<О::ВыражениеОператор>(&оператор.вид);
    if (!выражение) return false;
    const auto* вызов = std::get_if<Выражение::ВызовФункции>(&выражение->выражение.вид);
    return вызов && вызов->имя == "дождаться_все_потоки";
}

// The passed channels: every channel variable the enclosing function knows now, in table order.
std::vector<std::pair<std::string, ЗаписьПеременной>> каналы_функции(const Кодогенератор& кг) {
    // The order of this list is the layout of the argument block: entry i takes the 8 bytes at
    // offset 8 * i. The spawn site writes and the thread function reads by the same list, so both
    // must get the one vector. With two channels and a turn index the offsets are 0, 8 and 16.
    std::vector<std::pair<std::string, ЗаписьПеременной>> каналы;
    for (const auto& [имя, запись] : кг.функция.переменные)
        if (запись.ячейка && запись.вид.есть<ВидХранения::Канал>()) каналы.emplace_back(имя, запись);
    return каналы;
}

// The scheduler's mutex around `действие`.
template <class Д>
ИтогКода под_мьютексом(Кодогенератор& кг, const char* имя_блокировки, const char* имя_разблокировки, Д действие) {
    // The mutex and both functions are looked up before anything is emitted, so a failed lookup
    // cannot leave a lock call without its unlock in the generated code.
    auto мьютекс = глобальная_среды(кг, "ploma_детерм_мьютекс");
    if (!мьютекс) return неудача(std::move(мьютекс).ошибка());
    auto lock = функция_среды(кг, "pthread_mutex_lock");
    if (!lock) return неудача(std::move(lock).ошибка());
    auto unlock = функция_среды(кг, "pthread_mutex_unlock");
    if (!unlock) return неудача(std::move(unlock).ошибка());
    кг.построитель.CreateCall(*lock, {*мьютекс}, имя_блокировки);
    // The action may open new basic blocks. It must leave the builder at a point that every path
    // from the lock reaches, because the unlock is emitted wherever the builder then stands. An
    // error here ends generation of the construct, so no unlock is emitted for it.
    if (ИтогКода итог = действие(); !итог) return итог;
    кг.построитель.CreateCall(*unlock, {*мьютекс}, имя_разблокировки);
    return {};
}

// The thread table's pointer, grown to hold cell `индекс`.
ИтогЗначения таблица_потоков(Кодогенератор& кг, llvm::Value* индекс, const char* имя) {
    // Callers ask for the pointer afresh in every locked section and do not carry it over an
    // unlock, since another thread may have grown the table in between.
    auto расширить = функция_расширения_таблицы(кг);
    if (!расширить) return неудача(std::move(расширить).ошибка());
    auto таблица = глобальная_среды(кг, "ploma_id_потоков");
    if (!таблица) return неудача(std::move(таблица).ошибка());
    auto ёмкость = глобальная_среды(кг, "ploma_ёмкость_потоков");
    if (!ёмкость) return неудача(std::move(ёмкость).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    // Cells hold thread ids as pointers, so the cell size comes from the target's data layout and
    // not from the machine the compiler runs on.
    const std::uint64_t ячейка = кг.модуль->getDataLayout().getPointerSize();
    // The helper gets the addresses of the globals that hold the table pointer and the capacity,
    // not their values, along with the index that has to fit and the size of one cell.
    llvm::Value* адрес = п.CreateCall(*расширить, {*таблица, *ёмкость, индекс, п.getInt64(ячейка)}, имя);
    if (ИтогКода итог = проверить_память(кг, адрес); !итог) return неудача(std::move(итог).ошибка());
    return адрес;
}

// The address of field `поле` of deterministic index `индекс`'s cell, the table grown to hold it.
// Called with the scheduler's mutex held.
ИтогЗначения поле_ячейки_детерм(Кодогенератор& кг, llvm::Value* индекс, ПолеДетерм поле, const char* имя) {
    // Although the global is named after one flag, it is used as the base of the whole table: one
    // row of `полей_детерм` 64-bit words for each deterministic index.
    auto ячейки = глобальная_среды(кг, "ploma_детерм_активен");
    if (!ячейки) return неудача(std::move(ячейки).ошибка());
    auto ёмкость = глобальная_среды(кг, "ploma_детерм_ёмкость");
    if (!ёмкость) return неудача(std::move(ёмкость).ошибка());
    auto расширить = функция_расширения_таблицы(кг);
    if (!расширить) return неудача(std::move(расширить).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* таблица = п.CreateCall(*расширить, {*ячейки, *ёмкость, индекс, п.getInt64(8 * полей_детерм)}, "ячейки_детерм");
    if (ИтогКода итог = проверить_память(кг, таблица); !итог) return неудача(std::move(итог).ошибка());
    // Rows lie one after another, so the word number is index * `полей_детерм` + field. With N
    // fields, field 1 of index 2 is word 2N + 1. The GEP below steps in i64 units, so this is a
    // count of words, while the growth call above takes the row size in bytes.
    llvm::Value* место = п.CreateAdd(п.CreateMul(индекс, п.getInt64(полей_детерм)),
                                     п.getInt64(static_cast<std::uint64_t>(поле)));
    return п.CreateGEP(п.getInt64Ty(), таблица, {место}, имя);
}

// The id is turned into an integer because the scheduler's cells are 64-bit words and its
// functions are given ids in that form.
ИтогЗначения этот_поток(Кодогенератор& кг) {
    ИтогЗначения поток = вызвать_среду(кг, "pthread_self", {}, "этот_поток");
    if (!поток) return поток;
    return кг.построитель.CreatePtrToInt(*поток, кг.построитель.getInt64Ty(), "этот_поток_i64");
}

// Registration of a deterministic thread: the next index, marked active and waiting for the rest of
// its batch (the last member lets the batch go once it is in the thread table). Every waiter is
// woken. The index is written into the argument block at `смещение` and is the value.
ИтогЗначения зарегистрировать(Кодогенератор& кг, llvm::Value* буфер, std::uint64_t смещение) {
    // Must run before `pthread_create`: the new thread reads its index from the argument block as
    // soon as it starts, and by then its row has to be filled.
    auto счётчик = глобальная_среды(кг, "ploma_детерм_счётчик");
    if (!счётчик) return неудача(std::move(счётчик).ошибка());
    auto условие = глобальная_среды(кг, "ploma_детерм_cond");
    if (!условие) return неудача(std::move(условие).ошибка());
    auto broadcast = функция_среды(кг, "pthread_cond_broadcast");
    if (!broadcast) return неудача(std::move(broadcast).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* индекс = nullptr;
    ИтогКода итог = под_мьютексом(кг, "детерм_родитель_блокировка", "детерм_родитель_разблокировка", [&]() -> ИтогКода {
        // Reading and advancing the counter sit in one locked section, so two threads that spawn
        // at the same moment get different indices. With the counter at 5 this thread gets index 5
        // and 6 is stored.
        индекс = п.CreateLoad(п.getInt64Ty(), *счётчик, "мой_детерм_индекс_родитель");
        п.CreateStore(п.CreateAdd(индекс, п.getInt64(1), "следующий_детерм_счётчик"), *счётчик);
        ИтогЗначения поток = этот_поток(кг);
        if (!поток) return неудача(std::move(поток).ошибка());
        // `Поток` starts at zero because no id exists before `pthread_create`; the spawn site
        // fills it in later. `Породитель` keeps the id of the spawning thread, the same id the
        // last member of the batch passes when it lifts the wait.
        const std::pair<ПолеДетерм, llvm::Value*> поля[] = {
            {ПолеДетерм::Активен, п.getInt64(1)},
            {ПолеДетерм::Ждёт, п.getInt64(ждёт_партию)},
            {ПолеДетерм::Породитель, *поток},
            {ПолеДетерм::Поток, п.getInt64(0)}};
        for (const auto& [поле, значение] : поля) {
            // The address is worked out anew for each field, which also passes through the growth
            // check each time; after the first field the row already fits.
            ИтогЗначения адрес = поле_ячейки_детерм(кг, индекс, поле, "адрес_флага_родитель");
            if (!адрес) return неудача(std::move(адрес).ошибка());
            п.CreateStore(значение, *адрес);
        }
        п.CreateStore(индекс, п.CreateConstGEP1_64(п.getInt8Ty(), буфер, смещение, "ячейка_детерм_индекса"));
        п.CreateCall(*broadcast, {*условие}, "детерм_родитель_broadcast");
        return {};
    });
    if (!итог) return неудача(std::move(итог).ошибка());
    // The loaded value stays this thread's own after the unlock, even when others move the counter
    // on, so the spawn site can use it later to find the row again.
    return индекс;
}

// The end of a thread: a deterministic one leaves the turn-taking, the body's variables are
// released, the function returns null.
ИтогКода завершить_поток_здесь(Кодогенератор& кг) {
    llvm::IRBuilder<>& п = кг.построитель;
    // The slot is set only while the function of a deterministic thread is being generated; for
    // other threads no scheduler call is emitted.
    if (llvm::Value* слот = кг.функция.детерм_индекс_потока) {
        auto выйти = функция_среды(кг, "ploma_детерм_выйти");
        if (!выйти) return неудача(std::move(выйти).ошибка());
        п.CreateCall(*выйти, {п.CreateLoad(п.getInt64Ty(), слот, "мой_детерм_индекс_на_выходе")});
    }
    if (ИтогКода итог = освободить_при_выходе_из_области(кг, nullptr); !итог) return итог;
    // Thread functions return a pointer, as `pthread_create` requires. The joins pass null for the
    // result address, so this value is not read.
    п.CreateRet(llvm::ConstantPointerNull::get(п.getPtrTy()));
    return {};
}

// Everything that describes the enclosing function while a thread function is generated.
struct СохранённоеМесто {
    // The state is moved in here, not copied, and has to be moved back before the spawn site is
    // generated, because that code loads the enclosing function's channel variables.
    СостояниеФункции функция;
    llvm::BasicBlock* блок = nullptr;
    llvm::DebugLoc место_отладки;
    llvm::DISubprogram* подпрограмма = nullptr;
    std::uint64_t строка = 0;
};

// The thread function of the block; the builder ends up wherever it ended up, the caller restores.
Итог<llvm::Function*, std::string> функция_потока(Кодогенератор& кг, const Блок& тело, bool детерминировано,
                                                   const std::vector<std::pair<std::string, ЗаписьПеременной>>& каналы,
                                                   bool есть_буфер) {
    llvm::LLVMContext& к = кг.контекст;
    llvm::IRBuilder<>& п = кг.построитель;
    // The number is taken before the body is generated, so a block nested in this one gets the
    // next: the outer becomes 1, the inner 2, and their names differ.
    ++кг.счётчик_параллельных_блоков;
    // `это_функция_потока` recognises thread functions by this prefix, so the two strings must
    // change together.
    const std::string имя = "параллельно_блок_" + std::to_string(кг.счётчик_параллельных_блоков);
    llvm::Type* ptr = п.getPtrTy();
    // One pointer in, one pointer out: the signature `pthread_create` calls. The pointer is the
    // argument block, or null when there is nothing to hand over.
    auto* функция = llvm::Function::Create(llvm::FunctionType::get(ptr, {ptr}, false),
                                           llvm::GlobalValue::ExternalLinkage, имя, *кг.модуль);
    п.SetInsertPoint(llvm::BasicBlock::Create(к, "вход", функция));
    создать_подпрограмму_отладки(кг, имя, 1, 1, функция);
    кг.функция.текущая_функция = функция;
    открыть_область(кг);

    llvm::Value* параметр = функция->getArg(0);
    // Each channel travels as a 64-bit integer and is turned back into the pointer type of its
    // cell. The thread then keeps it in a stack slot of its own under the same name, so the body
    // finds it like any local variable and does not touch the spawner's stack, which may be gone
    // by then.
    for (std::size_t i = 0; i < каналы.size(); ++i) {
        const auto& [имя_канала, запись] = каналы[i];
        llvm::Value* адрес = п.CreateConstGEP1_64(п.getInt8Ty(), параметр, 8 * i, "чтение_ячейки_буфера_каналов");
        llvm::Value* число = п.CreateLoad(п.getInt64Ty(), адрес, "значение_канала_i64");
        llvm::Value* канал = п.CreateIntToPtr(число, запись.тип_ячейки, "i64_в_канал");
        auto слот = создать_alloca_во_входе(кг, запись.тип_ячейки, "канал_" + имя_канала);
        if (!слот) return неудача(std::move(слот).ошибка());
        п.CreateStore(канал, *слот);
        // The new record takes the type and storage kind from the enclosing function but points to
        // the new slot; the old slot belongs to another LLVM function and cannot be used here.
        ЗаписьПеременной своя{запись.тип_ячейки, *слот, запись.вид};
        объявить_переменную(кг, имя_канала, std::move(своя));
    }
    if (детерминировано) {
        // The turn index follows the channels: with two channels it is read from offset 16, with
        // none from offset 0.
        llvm::Value* адрес = п.CreateConstGEP1_64(п.getInt8Ty(), параметр, 8 * каналы.size(), "чтение_ячейки_детерм_индекса");
        llvm::Value* индекс = п.CreateLoad(п.getInt64Ty(), адрес, "детерм_индекс_значение");
        auto слот = создать_alloca_во_входе(кг, п.getInt64Ty(), "мой_детерм_индекс");
        if (!слот) return неудача(std::move(слот).ошибка());
        п.CreateStore(индекс, *слот);
        // From here on this function counts as deterministic for the generator: yield points,
        // joins and the thread's end look at this slot to decide whether to emit scheduler calls.
        кг.функция.детерм_индекс_потока = *слот;
        auto войти = функция_среды(кг, "ploma_детерм_войти");
        if (!войти) return неудача(std::move(войти).ошибка());
        // The thread enters the turn-taking before any statement of its body, so the body's
        // effects fall under the order of turns.
        п.CreateCall(*войти, {индекс});
    }
    // The thread owns the argument block. Its contents have been copied into stack slots by now,
    // so it can be released before the body runs, and no exit path of the body has to think of it.
    // The spawn site must not free it after a successful start.
    if (есть_буфер) {
        auto free = функция_среды(кг, "free");
        if (!free) return неудача(std::move(free).ошибка());
        п.CreateCall(*free, {параметр});
    }
    if (ИтогКода итог = сгенерировать_блок(кг, тело); !итог) return неудача(std::move(итог).ошибка());
    // A body that ends in a return has already closed its block; a second terminator there would
    // make the IR invalid. Only when control can fall off the end is the thread's end emitted
    // here.
    if (блок_открыт(кг))
        if (ИтогКода итог = завершить_поток_здесь(кг); !итог) return неудача(std::move(итог).ошибка());
    return функция;
}

}  // namespace

// Looks at the bodies of free functions and of structure methods; other kinds of declaration are
// passed over. One spawn anywhere in them is enough, whether or not the function is ever called.
bool программа_запускает_потоки(const std::vector<Объявление>& программа) {
    for (const Объявление& объявление : программа) {
        if (const auto* функция = std::get_if<ОбъявлениеФункции>(&объявление.вид)) {
            if (блок_запускает_потоки(функция->тело)) return true;
        } else if (const auto* структура = std::get_if<ОбъявлениеСтруктуры>(&объявление.вид)) {
            for (const ОбъявлениеФункции& метод : структура->методы)
                if (блок_запускает_потоки(метод.тело)) return true;
        }
    }
    return false;
}

// Groups the deterministic blocks of one statement list into batches. The result has one entry for
// each statement, empty for those that are not deterministic blocks. For the list deterministic,
// other, deterministic, join-all, deterministic the entries are 0 and 1 of a batch of 2 for the
// first and third statements, and 0 of a batch of 1 for the last.
std::vector<std::optional<МестоВПартии>> места_в_партиях(const Блок& блок) {
    std::vector<std::optional<МестоВПартии>> места(блок.операторы.size());
    // Positions of the members of the batch still being gathered. The size is known only when the
    // batch ends, so places are handed out at closing and not while scanning.
    std::vector<std::size_t> ждут;
    auto закрыть = [&] {
        for (std::size_t i = 0; i < ждут.size(); ++i) места[ждут[i]] = МестоВПартии{ждут.size(), i};
        ждут.clear();
    };
    for (std::size_t i = 0; i < блок.операторы.size(); ++i) {
        const Оператор& оператор = блок.операторы[i].оператор;
        // A block without `детерминировано` neither joins the batch nor ends it. Blocks nested in
        // conditions or loops are not seen here, since only this list is scanned.
        if (const auto* параллельно = std::get_if<О::Параллельно>(&оператор.вид)) {
            if (параллельно->детерминировано) ждут.push_back(i);
        } else if (вызов_дождаться_всех(оператор)) {
            закрыть();
        }
    }
    // Closes a batch that runs to the end of the list with no join after it. When nothing is
    // gathered this changes nothing.
    закрыть();
    return места;
}

bool это_функция_потока(const Кодогенератор& кг) {
    return кг.функция.текущая_функция && кг.функция.текущая_функция->getName().starts_with("параллельно_блок_");
}

ИтогКода завершить_поток(Кодогенератор& кг) { return завершить_поток_здесь(кг); }

// Works in two stages: the body is generated as a separate function with a fresh function state,
// then the enclosing function's state is put back and the spawn site is emitted where the builder
// stood before.
ИтогКода сгенерировать_параллельный_блок(Кодогенератор& кг, const Блок& тело, bool детерминировано) {
    llvm::IRBuilder<>& п = кг.построитель;
    if (!п.GetInsertBlock() || !кг.функция.текущая_функция)
        return неудача(std::string("внутренняя ошибка: 'параллельно' вызван вне тела функции"));
    if (детерминировано)
        if (ИтогКода итог = сгенерировать_планировщик(кг); !итог) return итог;
    // Has to come before the function state is moved away below, as the list is read from that
    // state.
    const auto каналы = каналы_функции(кг);
    // A deterministic block needs the argument block even with no channels, because the turn index
    // travels in it.
    const bool есть_буфер = !каналы.empty() || детерминировано;
    // Read before the body is generated: its statements have places of their own.
    const МестоВПартии место_в_партии = кг.место_в_партии.value_or(МестоВПартии{});

    СохранённоеМесто место{std::move(кг.функция), п.GetInsertBlock(), п.getCurrentDebugLocation(),
                           кг.отладка ? кг.отладка->текущая_подпрограмма : nullptr, кг.текущая_строка};
    // A moved-from object holds no promised content, so an empty state is assigned; the thread
    // function must not see the enclosing function's variables, scopes or turn slot.
    кг.функция = СостояниеФункции{};
    auto функция = функция_потока(кг, тело, детерминировано, каналы, есть_буфер);
    if (!функция) return неудача(std::move(функция).ошибка());
    кг.функция = std::move(место.функция);
    if (кг.отладка) кг.отладка->текущая_подпрограмма = место.подпрограмма;
    кг.текущая_строка = место.строка;
    п.SetInsertPoint(место.блок);
    // Generating the body changed the builder's debug location, and setting the insertion point to
    // a block does not bring the old one back.
    п.SetCurrentDebugLocation(место.место_отладки);

    // The spawn site.
    llvm::Value* буфер = llvm::ConstantPointerNull::get(п.getPtrTy());
    llvm::Value* индекс_детерм = nullptr;
    if (есть_буфер) {
        // Eight bytes for each channel and eight more for the turn index: two channels in a
        // deterministic block take 24 bytes.
        const std::uint64_t байт = 8 * каналы.size() + (детерминировано ? 8 : 0);
        ИтогЗначения память = выделить_память(кг, "malloc", {llvm::ConstantInt::get(кг.тип_размера, байт)},
                                            "буфер_каналов_потока");
        if (!память) return неудача(std::move(память).ошибка());
        буфер = *память;
        for (std::size_t i = 0; i < каналы.size(); ++i) {
            const ЗаписьПеременной& запись = каналы[i].second;
            llvm::Value* канал = п.CreateLoad(запись.тип_ячейки, запись.ячейка, "загрузка_канала_для_потока");
            п.CreateStore(п.CreatePtrToInt(канал, п.getInt64Ty(), "канал_в_i64"),
                          п.CreateConstGEP1_64(п.getInt8Ty(), буфер, 8 * i, "ячейка_буфера_каналов"));
        }
        if (детерминировано) {
            // The offset is the one the thread function reads from, right after the last channel.
            ИтогЗначения индекс = зарегистрировать(кг, буфер, 8 * каналы.size());
            if (!индекс) return неудача(std::move(индекс).ошибка());
            индекс_детерм = *индекс;
            // Every member but the last leaves the batch open: in a batch of 3, numbers 0 and 1
            // set the flag and number 2 does not. `закрыть_открытую_партию` uses the flag to tell
            // whether this function can have left members waiting.
            if (место_в_партии.номер + 1 < место_в_партии.размер) кг.функция.партия_открыта = true;
        }
    }
    // The slot goes into the entry block so that a spawn inside a loop reuses one slot instead of
    // taking more stack on every pass.
    auto id = создать_alloca_во_входе(кг, п.getPtrTy(), "id_потока");
    if (!id) return неудача(std::move(id).ошибка());
    ИтогЗначения запуск = вызвать_среду(
        кг, "pthread_create", {*id, llvm::ConstantPointerNull::get(п.getPtrTy()), *функция, буфер}, "запуск_потока");
    if (!запуск) return неудача(std::move(запуск).ошибка());
    // The check comes before the table is touched, since the slot holds a usable id only if the
    // start succeeded.
    if (ИтогКода итог = проверить_запуск_потока(кг, *запуск); !итог) return итог;
    auto количество = глобальная_среды(кг, "ploma_количество_потоков");
    if (!количество) return неудача(std::move(количество).ошибка());
    // The cell is filled and the count raised in one locked section, so a joiner that sees the new
    // count also finds the id. With a count of 3 the id goes into cell 3 and the count becomes 4.
    return под_мьютексом(кг, "блокировка_таблицы_потоков", "разблокировка_таблицы_потоков", [&]() -> ИтогКода {
        llvm::Value* значение = п.CreateLoad(п.getPtrTy(), *id, "id_потока_значение");
        llvm::Value* индекс = п.CreateLoad(п.getInt64Ty(), *количество, "текущий_индекс_потока");
        ИтогЗначения таблица = таблица_потоков(кг, индекс, "таблица_потоков");
        if (!таблица) return неудача(std::move(таблица).ошибка());
        п.CreateStore(значение, п.CreateGEP(п.getPtrTy(), *таблица, {индекс}, "адрес_ячейки_потока"));
        п.CreateStore(п.CreateAdd(индекс, п.getInt64(1), "новый_индекс_потока"), *количество);
        // A deterministic thread is known by its thread from here on, before anyone can join it;
        // its batch goes only once every member is in the table.
        if (индекс_детерм) {
            // Replaces the zero left by registration, which allows the scheduler to match this row
            // with the id given to a join.
            ИтогЗначения поток = поле_ячейки_детерм(кг, индекс_детерм, ПолеДетерм::Поток, "адрес_потока_детерм");
            if (!поток) return неудача(std::move(поток).ошибка());
            п.CreateStore(п.CreatePtrToInt(значение, п.getInt64Ty(), "id_потока_i64"), *поток);
            // The last member lifts the wait for the whole batch. A batch of one is released at
            // once, as 0 + 1 >= 1.
            if (место_в_партии.номер + 1 >= место_в_партии.размер) {
                auto снять = функция_планировщика(кг, "ploma_детерм_снять_ожидание");
                if (!снять) return неудача(std::move(снять).ошибка());
                ИтогЗначения сам = этот_поток(кг);
                if (!сам) return неудача(std::move(сам).ошибка());
                п.CreateCall(*снять, {п.getInt64(ждёт_партию), *сам});
                auto условие = глобальная_среды(кг, "ploma_детерм_cond");
                if (!условие) return неудача(std::move(условие).ошибка());
                // The broadcast follows the change of state and happens with the mutex still held,
                // so the woken threads get to look at the rows only after the unlock, when this
                // spawn is fully recorded.
                ИтогЗначения разбудить = вызвать_среду(кг, "pthread_cond_broadcast", {*условие}, "партия_в_сборе");
                if (!разбудить) return неудача(std::move(разбудить).ошибка());
            }
        }
        return {};
    });
}

// Decided during generation: a function that has spawned no unfinished batch so far gets no call
// at all. The flag is not cleared here, so further places in the same function emit the call as
// well.
ИтогКода закрыть_открытую_партию(Кодогенератор& кг) {
    if (!кг.функция.партия_открыта) return {};
    auto закрыть = функция_планировщика(кг, "ploma_детерм_закрыть_партии");
    if (!закрыть) return неудача(std::move(закрыть).ошибка());
    кг.построитель.CreateCall(*закрыть, {});
    return {};
}

// Outside a deterministic thread this succeeds without emitting anything, so callers need not
// check what kind of function they are in.
ИтогКода сгенерировать_точку_уступки(Кодогенератор& кг) {
    llvm::Value* слот = кг.функция.детерм_индекс_потока;
    if (!слот) return {};
    auto уступить = функция_среды(кг, "ploma_детерм_yield");
    if (!уступить) return неудача(std::move(уступить).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    п.CreateCall(*уступить, {п.CreateLoad(п.getInt64Ty(), слот, "мой_детерм_индекс")});
    return {};
}

namespace {

// Before a join: the batches this thread left open go on (they may be waiting for what the join
// waits for).
ИтогКода закрыть_партии_перед_ожиданием(Кодогенератор& кг) {
    // Unlike `закрыть_открытую_партию`, this does not look at the flag and emits the call at every
    // join.
    auto закрыть = функция_планировщика(кг, "ploma_детерм_закрыть_партии");
    if (!закрыть) return неудача(std::move(закрыть).ошибка());
    кг.построитель.CreateCall(*закрыть, {});
    return {};
}

// pthread_join of `поток`; a deterministic thread first lets the turn go while another
// deterministic thread it joins still takes turns. A thread never joins itself: it gets the code
// pthread_join would give (EDEADLK) at once. The result code is the value.
ИтогЗначения присоединить(Кодогенератор& кг, llvm::Value* поток, const char* имя) {
    // Must be called without the scheduler's mutex: the thread being waited for may itself need it
    // to start or join threads.
    llvm::IRBuilder<>& п = кг.построитель;
    ИтогЗначения сам = вызвать_среду(кг, "pthread_self", {}, "этот_поток");
    if (!сам) return сам;
    auto чужой = новый_блок(кг, "присоединить_поток", "дождаться_поток");
    auto свой = новый_блок(кг, "присоединить_себя", "дождаться_поток");
    auto после = новый_блок(кг, "присоединение_готово", "дождаться_поток");
    if (!чужой || !свой || !после) return неудача(std::string("внутренняя ошибка: 'дождаться_поток' вызван вне тела функции"));
    // The comparison is made at run time, because the id comes from the table and the same code
    // may run in different threads.
    п.CreateCondBr(п.CreateICmpEQ(поток, *сам, "это_я_сам"), *свой, *чужой);
    п.SetInsertPoint(*чужой);
    if (llvm::Value* слот = кг.функция.детерм_индекс_потока) {
        auto ждать = функция_планировщика(кг, "ploma_детерм_ждать_потока");
        if (!ждать) return неудача(std::move(ждать).ошибка());
        п.CreateCall(*ждать, {п.CreateLoad(п.getInt64Ty(), слот, "мой_детерм_индекс"), поток});
    }
    ИтогЗначения код = вызвать_среду(кг, "pthread_join", {поток, llvm::ConstantPointerNull::get(п.getPtrTy())}, имя);
    if (!код) return код;
    // The PHI below must name the block that really jumps to it. The runtime calls are emitted
    // through helpers that may move the builder, so the block is read here and not assumed to be
    // `чужой`.
    llvm::BasicBlock* после_join = п.GetInsertBlock();
    п.CreateBr(*после);
    п.SetInsertPoint(*свой);
    п.CreateBr(*после);
    п.SetInsertPoint(*после);
    // The number of EDEADLK depends on the platform, so it is chosen by the module's target
    // triple: 36 for Windows, 35 otherwise.
    const bool windows = llvm::Triple(кг.модуль->getTargetTriple()).isOSWindows();
    llvm::PHINode* итог = п.CreatePHI((*код)->getType(), 2, "код_join");
    итог->addIncoming(*код, после_join);
    итог->addIncoming(llvm::ConstantInt::get((*код)->getType(), windows ? 36 : 35), *свой);
    return static_cast<llvm::Value*>(итог);
}

}  // namespace

ИтогЗначения сгенерировать_дождаться_поток(Кодогенератор& кг, const std::vector<Выражение>& аргументы) {
    if (аргументы.size() != 1)
        return неудача(std::string("внутренняя ошибка: дождаться_поток(номер) ожидает один аргумент (семантика должна "
                                   "была отклонить это раньше)"));
    if (!кг.функция.текущая_функция)
        return неудача(std::string("внутренняя ошибка: 'дождаться_поток' вызван вне тела функции"));
    ИтогЗначения номер = сгенерировать_выражение(кг, аргументы[0]);
    if (!номер) return номер;
    llvm::IRBuilder<>& п = кг.построитель;
    // The cast is signed, while the bounds check below is unsigned. A position of -1 becomes 2^64
    // - 1, fails the check and is treated like any position beyond the table.
    llvm::Value* индекс = п.CreateIntCast(*номер, п.getInt64Ty(), true, "номер_потока_i64");
    auto количество = глобальная_среды(кг, "ploma_количество_потоков");
    if (!количество) return неудача(std::move(количество).ошибка());
    auto слот = создать_alloca_во_входе(кг, п.getPtrTy(), "id_потока_для_join");
    if (!слот) return неудача(std::move(слот).ошибка());
    if (ИтогКода итог = закрыть_партии_перед_ожиданием(кг); !итог) return неудача(std::move(итог).ошибка());
    auto в_таблице = новый_блок(кг, "дождаться_поток_в_таблице", "дождаться_поток");
    auto после_чтения = новый_блок(кг, "дождаться_поток_прочитан", "дождаться_поток");
    auto пропустить = новый_блок(кг, "дождаться_поток_пропустить", "дождаться_поток");
    auto выполнить = новый_блок(кг, "дождаться_поток_выполнить", "дождаться_поток");
    auto вернуть = новый_блок(кг, "дождаться_поток_вернуть_в_таблицу", "дождаться_поток");
    auto продолжить = новый_блок(кг, "дождаться_поток_продолжить", "дождаться_поток");
    if (!в_таблице || !после_чтения || !пропустить || !выполнить || !вернуть || !продолжить)
        return неудача(std::string("внутренняя ошибка: 'дождаться_поток' вызван вне тела функции"));
    // The cell is taken and cleared under the lock, so a thread is joined once whoever asks; the
    // join itself waits without it. A position never used reads as an empty cell.
    ИтогКода взято = под_мьютексом(кг, "блокировка_таблицы_потоков", "разблокировка_таблицы_потоков", [&]() -> ИтогКода {
        // Null is stored first so that the path that skips the table also leaves a defined value
        // in the slot; it then reads as a thread with nothing to join.
        п.CreateStore(llvm::ConstantPointerNull::get(п.getPtrTy()), *слот);
        llvm::Value* всего = п.CreateLoad(п.getInt64Ty(), *количество, "количество_потоков_для_join");
        // The branch lies inside the locked section. Both paths meet in `после_чтения`, which
        // makes a single unlock serve them both.
        п.CreateCondBr(п.CreateICmpULT(индекс, всего, "номер_в_таблице"), *в_таблице, *после_чтения);
        п.SetInsertPoint(*в_таблице);
        ИтогЗначения таблица = таблица_потоков(кг, индекс, "таблица_потоков_для_join");
        if (!таблица) return неудача(std::move(таблица).ошибка());
        llvm::Value* адрес = п.CreateGEP(п.getPtrTy(), *таблица, {индекс}, "адрес_ячейки_join");
        п.CreateStore(п.CreateLoad(п.getPtrTy(), адрес, "id_потока_из_таблицы"), *слот);
        п.CreateStore(llvm::ConstantPointerNull::get(п.getPtrTy()), адрес);
        п.CreateBr(*после_чтения);
        // The builder has to end in the common block, since `под_мьютексом` emits the unlock at
        // this point.
        п.SetInsertPoint(*после_чтения);
        return {};
    });
    if (!взято) return неудача(std::move(взято).ошибка());
    llvm::Value* поток = п.CreateLoad(п.getPtrTy(), *слот, "id_потока_для_join");
    // Null means the position is out of range or its thread has already been taken by another
    // join. Both give the result 0 without waiting: with 3 threads in the table, position 7
    // returns 0.
    п.CreateCondBr(п.CreateIsNull(поток, "поток_уже_присоединён_ранее"), *пропустить, *выполнить);
    п.SetInsertPoint(*пропустить);
    п.CreateBr(*продолжить);
    п.SetInsertPoint(*выполнить);
    ИтогЗначения код = присоединить(кг, поток, "join_одного_потока");
    if (!код) return код;
    llvm::Value* код_i64 = п.CreateSExt(*код, п.getInt64Ty(), "код_join_i64");
    // A join that failed (a thread joining itself) leaves the thread where it was, to be joined later.
    llvm::BasicBlock* после_join = п.GetInsertBlock();
    // Zero is success and the cell stays empty. With another code, such as that of a thread
    // joining itself, control first goes through the block that puts the id back.
    п.CreateCondBr(п.CreateICmpEQ(*код, п.getInt32(0), "join_удался"), *продолжить, *вернуть);
    п.SetInsertPoint(*вернуть);
    ИтогКода возвращено = под_мьютексом(кг, "блокировка_таблицы_потоков", "разблокировка_таблицы_потоков", [&]() -> ИтогКода {
        // The table pointer is fetched again because the mutex was free during the join and the
        // table may have grown meanwhile.
        ИтогЗначения таблица = таблица_потоков(кг, индекс, "таблица_потоков_для_возврата");
        if (!таблица) return неудача(std::move(таблица).ошибка());
        п.CreateStore(поток, п.CreateGEP(п.getPtrTy(), *таблица, {индекс}, "адрес_ячейки_возврата"));
        return {};
    });
    if (!возвращено) return неудача(std::move(возвращено).ошибка());
    // Emitting the locked section may have moved the builder out of `вернуть`, and the PHI needs
    // the block that holds the jump.
    llvm::BasicBlock* после_возврата = п.GetInsertBlock();
    п.CreateBr(*продолжить);
    п.SetInsertPoint(*продолжить);
    // One value for each way in: 0 when there was nothing to join, the join's code after a
    // success, and the same code after a failed join whose id was put back.
    llvm::PHINode* итог = п.CreatePHI(п.getInt64Ty(), 3, "итоговый_результат_дождаться_поток");
    итог->addIncoming(п.getInt64(0), *пропустить);
    итог->addIncoming(код_i64, после_join);
    итог->addIncoming(код_i64, после_возврата);
    return static_cast<llvm::Value*>(итог);
}

// Walks the table cell by cell, joining what it finds, then sets the count to the number of
// threads that stayed and resets the scheduler's state.
ИтогЗначения сгенерировать_дождаться_все_потоки(Кодогенератор& кг) {
    if (!кг.функция.текущая_функция)
        return неудача(std::string("внутренняя ошибка: 'дождаться_все_потоки' вызван вне тела функции"));
    llvm::IRBuilder<>& п = кг.построитель;
    auto количество = глобальная_среды(кг, "ploma_количество_потоков");
    if (!количество) return неудача(std::move(количество).ошибка());
    auto сбросить = функция_планировщика(кг, "ploma_детерм_сбросить");
    if (!сбросить) return неудача(std::move(сбросить).ошибка());
    // The loop's variables live in entry-block slots, so no PHI is needed for them and a call
    // inside a loop takes no more stack on each pass.
    auto индекс_слот = создать_alloca_во_входе(кг, п.getInt64Ty(), "индекс_ожидания_потока");
    if (!индекс_слот) return неудача(std::move(индекс_слот).ошибка());
    auto id_слот = создать_alloca_во_входе(кг, п.getPtrTy(), "id_потока_для_ожидания");
    if (!id_слот) return неудача(std::move(id_слот).ошибка());
    auto всего_слот = создать_alloca_во_входе(кг, п.getInt64Ty(), "количество_потоков_для_ожидания");
    if (!всего_слот) return неудача(std::move(всего_слот).ошибка());
    auto оставлено_слот = создать_alloca_во_входе(кг, п.getInt64Ty(), "оставлено_потоков");
    if (!оставлено_слот) return неудача(std::move(оставлено_слот).ошибка());
    if (ИтогКода итог = закрыть_партии_перед_ожиданием(кг); !итог) return неудача(std::move(итог).ошибка());
    ИтогКода прочитано = под_мьютексом(кг, "блокировка_таблицы_потоков", "разблокировка_таблицы_потоков", [&]() -> ИтогКода {
        п.CreateStore(п.CreateLoad(п.getInt64Ty(), *количество, "количество_потоков"), *всего_слот);
        return {};
    });
    if (!прочитано) return неудача(std::move(прочитано).ошибка());
    // Set at the place of the call and not in the entry block, because the same call may run many
    // times and each run must start from zero.
    п.CreateStore(п.getInt64(0), *индекс_слот);
    п.CreateStore(п.getInt64(0), *оставлено_слот);
    auto условие = новый_блок(кг, "ждать_потоки_условие", "дождаться_все_потоки");
    auto тело = новый_блок(кг, "ждать_потоки_тело", "дождаться_все_потоки");
    auto выполнить = новый_блок(кг, "ждать_потоки_выполнить_join", "дождаться_все_потоки");
    auto оставить = новый_блок(кг, "ждать_потоки_оставить", "дождаться_все_потоки");
    auto продолжить = новый_блок(кг, "ждать_потоки_продолжить", "дождаться_все_потоки");
    auto после = новый_блок(кг, "ждать_потоки_после", "дождаться_все_потоки");
    if (!условие || !тело || !выполнить || !оставить || !продолжить || !после)
        return неудача(std::string("внутренняя ошибка: 'дождаться_все_потоки' вызван вне тела функции"));
    п.CreateBr(*условие);
    п.SetInsertPoint(*условие);
    llvm::Value* индекс = п.CreateLoad(п.getInt64Ty(), *индекс_слот, "текущий_индекс_ожидания");
    llvm::Value* всего = п.CreateLoad(п.getInt64Ty(), *всего_слот, "количество_потоков_для_ожидания");
    п.CreateCondBr(п.CreateICmpSLT(индекс, всего, "ждать_потоки_сравнение"), *тело, *после);
    п.SetInsertPoint(*тело);
    // The lock covers only the taking of the cell. Emptying it keeps two concurrent joins from
    // waiting for the same thread, and releasing the mutex before the wait lets the awaited thread
    // go on using the table.
    ИтогКода взято = под_мьютексом(кг, "блокировка_таблицы_потоков", "разблокировка_таблицы_потоков", [&]() -> ИтогКода {
        ИтогЗначения таблица = таблица_потоков(кг, индекс, "таблица_потоков_для_ожидания");
        if (!таблица) return неудача(std::move(таблица).ошибка());
        llvm::Value* адрес = п.CreateGEP(п.getPtrTy(), *таблица, {индекс}, "адрес_ячейки_ожидания");
        п.CreateStore(п.CreateLoad(п.getPtrTy(), адрес, "id_потока_из_таблицы"), *id_слот);
        п.CreateStore(llvm::ConstantPointerNull::get(п.getPtrTy()), адрес);
        return {};
    });
    if (!взято) return неудача(std::move(взято).ошибка());
    llvm::Value* поток = п.CreateLoad(п.getPtrTy(), *id_слот, "id_потока_для_ожидания");
    // An empty cell belongs to a thread that another join has taken; the loop steps over it.
    п.CreateCondBr(п.CreateIsNull(поток, "поток_уже_присоединён_ранее"), *продолжить, *выполнить);
    п.SetInsertPoint(*выполнить);
    ИтогЗначения ожидание = присоединить(кг, поток, "ожидание_потока");
    if (!ожидание) return ожидание;
    п.CreateCondBr(п.CreateICmpEQ(*ожидание, п.getInt32(0), "join_удался"), *продолжить, *оставить);
    // A thread that could not be joined (the caller itself) stays in the table, packed to its front.
    п.SetInsertPoint(*оставить);
    ИтогКода оставлено = под_мьютексом(кг, "блокировка_таблицы_потоков", "разблокировка_таблицы_потоков", [&]() -> ИтогКода {
        // The place is never ahead of the current index, because at most one thread is kept for
        // each cell visited, so a cell not yet visited is not overwritten. With cells A, self, B
        // the ids A and B are joined, self moves to cell 0 and the number kept is 1.
        llvm::Value* место = п.CreateLoad(п.getInt64Ty(), *оставлено_слот, "место_оставленного");
        ИтогЗначения таблица = таблица_потоков(кг, место, "таблица_потоков_для_оставленного");
        if (!таблица) return неудача(std::move(таблица).ошибка());
        п.CreateStore(поток, п.CreateGEP(п.getPtrTy(), *таблица, {место}, "адрес_оставленного"));
        п.CreateStore(п.CreateAdd(место, п.getInt64(1)), *оставлено_слот);
        return {};
    });
    if (!оставлено) return неудача(std::move(оставлено).ошибка());
    п.CreateBr(*продолжить);
    п.SetInsertPoint(*продолжить);
    // The index loaded at the top of the pass is reused here; that block comes before every path
    // into this one.
    п.CreateStore(п.CreateAdd(индекс, п.getInt64(1), "следующий_индекс_ожидания"), *индекс_слот);
    п.CreateBr(*условие);
    п.SetInsertPoint(*после);
    // The new count and the scheduler's reset share one locked section, so no other holder of the
    // mutex sees one without the other.
    ИтогКода сброс = под_мьютексом(кг, "блокировка_сброса_потоков", "разблокировка_сброса_потоков", [&]() -> ИтогКода {
        п.CreateStore(п.CreateLoad(п.getInt64Ty(), *оставлено_слот, "оставлено"), *количество);
        п.CreateCall(*сбросить, {});
        return {};
    });
    if (!сброс) return неудача(std::move(сброс).ошибка());
    // The result is the constant 0. The code of a failed join is not passed on; it shows only in
    // the thread remaining in the table.
    return static_cast<llvm::Value*>(п.getInt64(0));
}

}  // namespace плома
