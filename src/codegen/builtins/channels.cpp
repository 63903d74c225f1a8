// Channels: one malloc'd record per channel with a POSIX mutex (bytes 0..127), a condition variable
// (128..255), a flag saying whether a value was ever sent (256) and one 64-bit cell (264). A send
// overwrites the cell and wakes every receiver that waits for the first value; a receive waits only
// while nothing was ever sent. The channel owns what its cell holds: a text sent is the channel's
// own copy, a structure sent is retained; every receive gives the receiver a copy (or a reference)
// of its own, and what a send replaces or the channel holds when it is freed is let go.
#include "codegen/builtins/builtins.h"
#include "codegen/builtins/frame.h"
#include "codegen/builtins/threads.h"
#include "codegen/casts.h"
#include "codegen/expressions.h"
#include "codegen/runtime.h"
#include "codegen/structures.h"
#include "codegen/texts.h"
#include "semantic/messages.h"

namespace плома {

namespace {

constexpr std::uint64_t размер_записи = 272, смещение_cond = 128, смещение_флага = 256, смещение_ждущих = 260,
                        смещение_слота = 264;
constexpr const char* отказ_типа =
    "канал из …: поддерживаются только целочисленные и указательные типы значения в этой версии";

enum class Элемент { Целое, Текст, Структура, Указатель, Иной };

Элемент вид_элемента(const ВидХранения::Канал& канал) {
    if (канал.элемент_текст) return Элемент::Текст;
    if (канал.элемент.есть<Тип::Структура>()) return Элемент::Структура;
    if (канал.тип_элемента->isIntegerTy()) return Элемент::Целое;
    if (канал.тип_элемента->isPointerTy()) return Элемент::Указатель;
    return Элемент::Иной;
}

struct Канал {
    Кодогенератор& кг;
    llvm::Value* запись;
    const ВидХранения::Канал вид;

    llvm::Value* адрес(std::uint64_t смещение, const char* имя) const {
        return кг.построитель.CreateConstGEP1_64(кг.построитель.getInt8Ty(), запись, смещение, имя);
    }
    ИтогКода вызвать(const char* функция, std::vector<llvm::Value*> аргументы, const char* имя) const {
        ИтогЗначения вызов = вызвать_среду(кг, функция, std::move(аргументы), имя);
        if (!вызов) return неудача(std::move(вызов).ошибка());
        return {};
    }
};

// The cell's i64 as a value of the element type.
llvm::Value* из_ячейки(const Канал& к, llvm::Value* число) {
    llvm::IRBuilder<>& п = к.кг.построитель;
    if (к.вид.тип_элемента->isIntegerTy()) return п.CreateTrunc(число, к.вид.тип_элемента, "i64_в_целое");
    return п.CreateIntToPtr(число, к.вид.тип_элемента, "i64_в_указатель");
}

ИтогЗначения получить(const Канал& к, const std::vector<Выражение>& аргументы) {
    if (!аргументы.empty()) return неудача(std::string("канал из ….получить() не принимает аргументов"));
    Кодогенератор& кг = к.кг;
    const Элемент элемент = вид_элемента(к.вид);
    if (элемент == Элемент::Иной) return неудача(std::string(отказ_типа));
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* cond = к.адрес(смещение_cond, "указатель_на_cond");
    llvm::Value* флаг = к.адрес(смещение_флага, "указатель_на_флаг");
    llvm::Value* слот = к.адрес(смещение_слота, "указатель_на_слот");
    if (ИтогКода итог = к.вызвать("pthread_mutex_lock", {к.запись}, "блокировка"); !итог) return неудача(std::move(итог).ошибка());
    if (!кг.функция.текущая_функция) return неудача(std::string("внутренняя ошибка: получить() вне функции"));
    auto проверка = новый_блок(кг, "канал_проверка_флага", "получить");
    auto ожидание = новый_блок(кг, "канал_ожидание", "получить");
    auto готово = новый_блок(кг, "канал_значение_готово", "получить");
    if (!проверка || !ожидание || !готово) return неудача(std::string("внутренняя ошибка: получить() вне функции"));
    п.CreateBr(*проверка);
    п.SetInsertPoint(*проверка);
    llvm::Value* текущий = п.CreateLoad(п.getInt32Ty(), флаг, "текущий_флаг");
    п.CreateCondBr(п.CreateICmpNE(текущий, п.getInt32(0), "флаг_установлен"), *готово, *ожидание);
    п.SetInsertPoint(*ожидание);
    if (llvm::Value* индекс = кг.функция.детерм_индекс_потока) {
        // A deterministic thread holds the turn: waiting here would stop a sender that comes after
        // it in the batch, so it waits through the scheduler, passed over by the turn until a send
        // wakes it. The count of such waiters tells a send to wake them.
        auto ждать = функция_планировщика(кг, "ploma_детерм_ждать");
        if (!ждать) return неудача(std::move(ждать).ошибка());
        llvm::Value* ждущие = к.адрес(смещение_ждущих, "указатель_на_ждущих");
        llvm::Value* было = п.CreateLoad(п.getInt32Ty(), ждущие, "ждущих");
        п.CreateStore(п.CreateAdd(было, п.getInt32(1)), ждущие);
        п.CreateCall(*ждать, {п.CreateLoad(п.getInt64Ty(), индекс, "мой_детерм_индекс"),
                              п.CreatePtrToInt(к.запись, п.getInt64Ty(), "канал_i64"), к.запись});
        if (ИтогКода итог = к.вызвать("pthread_mutex_lock", {к.запись}, "блокировка_после_ожидания"); !итог)
            return неудача(std::move(итог).ошибка());
        llvm::Value* стало = п.CreateLoad(п.getInt32Ty(), ждущие, "ждущих_после");
        п.CreateStore(п.CreateSub(стало, п.getInt32(1)), ждущие);
    } else if (ИтогКода итог = к.вызвать("pthread_cond_wait", {cond, к.запись}, "ожидание"); !итог) {
        return неудача(std::move(итог).ошибка());
    }
    п.CreateBr(*проверка);
    п.SetInsertPoint(*готово);
    llvm::Value* значение = из_ячейки(к, п.CreateLoad(п.getInt64Ty(), слот, "значение_из_канала"));
    // The receiver's own copy or reference is taken before the lock goes: a send may replace the
    // cell's value and let go of it right after.
    if (элемент == Элемент::Текст) {
        ИтогЗначения копия = копия_текста(кг, значение, "копия_из_канала");
        if (!копия) return копия;
        значение = *копия;
    } else if (элемент == Элемент::Структура) {
        удержать_объект(кг, п, значение);
    }
    if (ИтогКода итог = к.вызвать("pthread_mutex_unlock", {к.запись}, "разблокировка"); !итог)
        return неудача(std::move(итог).ошибка());
    if (ИтогКода итог = сгенерировать_точку_уступки(кг); !итог) return неудача(std::move(итог).ошибка());
    if (элемент == Элемент::Структура) запомнить_временное(кг, значение, к.вид.элемент);
    return значение;
}

// What отправить stores: a text the channel owns, a structure it holds a reference of.
ИтогЗначения значение_для_канала(const Канал& к, Элемент элемент, const Выражение& аргумент) {
    Кодогенератор& кг = к.кг;
    switch (элемент) {
        case Элемент::Текст: {
            ИтогЗначения текст = сгенерировать_выражение(кг, аргумент);
            if (!текст) return текст;
            return передать_владение_текстом(кг, аргумент, *текст);
        }
        case Элемент::Структура: return значение_во_владение(кг, аргумент, к.вид.элемент, к.вид.тип_элемента);
        default: return сгенерировать_значение_для(кг, аргумент, к.вид.тип_элемента);
    }
}

// Lets go of what the cell held (`прежнее`, an i64): the text is freed, the structure released.
ИтогКода отпустить_прежнее(const Канал& к, Элемент элемент, llvm::Value* прежнее) {
    Кодогенератор& кг = к.кг;
    llvm::IRBuilder<>& п = кг.построитель;
    if (элемент == Элемент::Текст) return освободить_текст(кг, п.CreateIntToPtr(прежнее, п.getPtrTy(), "прежний_текст"));
    if (элемент != Элемент::Структура) return {};
    auto отпустить = новый_блок(кг, "канал_отпустить_прежнее", "канал");
    auto дальше = новый_блок(кг, "канал_после_прежнего", "канал");
    if (!отпустить || !дальше) return неудача(std::string("внутренняя ошибка: канал вне функции"));
    п.CreateCondBr(п.CreateICmpEQ(прежнее, п.getInt64(0), "ячейка_пуста"), *дальше, *отпустить);
    п.SetInsertPoint(*отпустить);
    const std::string& структура = к.вид.элемент.как<Тип::Структура>()->имя;
    if (ИтогКода итог = отпустить_объект(кг, п, п.CreateIntToPtr(прежнее, п.getPtrTy(), "прежний_объект"), структура); !итог)
        return итог;
    п.CreateBr(*дальше);
    п.SetInsertPoint(*дальше);
    return {};
}

ИтогЗначения отправить(const Канал& к, const std::vector<Выражение>& аргументы) {
    if (аргументы.size() != 1) return неудача(std::string("канал.отправить(...) ожидает ровно один аргумент"));
    Кодогенератор& кг = к.кг;
    const Элемент элемент = вид_элемента(к.вид);
    if (элемент == Элемент::Иной) return неудача(std::string(отказ_типа));
    ИтогЗначения значение = значение_для_канала(к, элемент, аргументы[0]);
    if (!значение) return значение;
    llvm::IRBuilder<>& п = кг.построитель;
    if (!(*значение)->getType()->isIntegerTy() && !(*значение)->getType()->isPointerTy())
        return неудача(std::string(отказ_типа));
    llvm::Value* число = (*значение)->getType()->isPointerTy()
                             ? п.CreatePtrToInt(*значение, п.getInt64Ty(), "указатель_в_i64")
                             : п.CreateZExt(*значение, п.getInt64Ty(), "целое_в_i64");
    llvm::Value* cond = к.адрес(смещение_cond, "указатель_на_cond");
    llvm::Value* флаг = к.адрес(смещение_флага, "указатель_на_флаг");
    llvm::Value* слот = к.адрес(смещение_слота, "указатель_на_слот");
    if (ИтогКода итог = к.вызвать("pthread_mutex_lock", {к.запись}, "блокировка"); !итог) return неудача(std::move(итог).ошибка());
    llvm::Value* прежнее = п.CreateLoad(п.getInt64Ty(), слот, "прежнее_значение");
    п.CreateStore(число, слот);
    п.CreateStore(п.getInt32(1), флаг);
    // Every receiver waiting for the first value may go on: the flag never clears, so one woken
    // receiver would leave the others waiting for a send that may never come.
    if (ИтогКода итог = к.вызвать("pthread_cond_broadcast", {cond}, "сигнал"); !итог) return неудача(std::move(итог).ошибка());
    llvm::Value* ждущие = п.CreateLoad(п.getInt32Ty(), к.адрес(смещение_ждущих, "указатель_на_ждущих"), "ждущих");
    if (ИтогКода итог = к.вызвать("pthread_mutex_unlock", {к.запись}, "разблокировка"); !итог)
        return неудача(std::move(итог).ошибка());
    // Deterministic receivers wait through the scheduler, not on the channel's condition.
    auto разбудить = функция_планировщика(кг, "ploma_детерм_разбудить");
    if (!разбудить) return неудача(std::move(разбудить).ошибка());
    auto будить = новый_блок(кг, "канал_разбудить_ждущих", "канал");
    auto после = новый_блок(кг, "канал_после_пробуждения", "канал");
    if (!будить || !после) return неудача(std::string("внутренняя ошибка: канал вне функции"));
    п.CreateCondBr(п.CreateICmpNE(ждущие, п.getInt32(0), "есть_ждущие"), *будить, *после);
    п.SetInsertPoint(*будить);
    п.CreateCall(*разбудить, {п.CreatePtrToInt(к.запись, п.getInt64Ty(), "канал_i64")});
    п.CreateBr(*после);
    п.SetInsertPoint(*после);
    if (ИтогКода итог = отпустить_прежнее(к, элемент, прежнее); !итог) return неудача(std::move(итог).ошибка());
    if (ИтогКода итог = сгенерировать_точку_уступки(кг); !итог) return неудача(std::move(итог).ошибка());
    return static_cast<llvm::Value*>(п.getInt32(0));
}

ИтогЗначения освободить(const Канал& к, const std::vector<Выражение>& аргументы) {
    if (!аргументы.empty()) return неудача(std::string("канал из ….освободить() не принимает аргументов"));
    Кодогенератор& кг = к.кг;
    llvm::IRBuilder<>& п = кг.построитель;
    const Элемент элемент = вид_элемента(к.вид);
    if (элемент == Элемент::Текст || элемент == Элемент::Структура) {
        llvm::Value* прежнее = п.CreateLoad(п.getInt64Ty(), к.адрес(смещение_слота, "указатель_на_слот"), "значение_канала");
        if (ИтогКода итог = отпустить_прежнее(к, элемент, прежнее); !итог) return неудача(std::move(итог).ошибка());
    }
    if (ИтогКода итог = к.вызвать("pthread_mutex_destroy", {к.запись}, "уничтожение_мьютекса"); !итог)
        return неудача(std::move(итог).ошибка());
    if (ИтогКода итог = к.вызвать("pthread_cond_destroy", {к.адрес(смещение_cond, "указатель_на_cond")},
                                  "уничтожение_условной_переменной");
        !итог)
        return неудача(std::move(итог).ошибка());
    auto free = функция_среды(кг, "free");
    if (!free) return неудача(std::move(free).ошибка());
    п.CreateCall(*free, {к.запись});
    return static_cast<llvm::Value*>(п.getInt32(0));
}

}  // namespace

ИтогЗначения сгенерировать_создать_канал(Кодогенератор& кг) {
    llvm::IRBuilder<>& п = кг.построитель;
    ИтогЗначения запись = выделить_память(кг, "malloc", {llvm::ConstantInt::get(кг.тип_размера, размер_записи)},
                                        "канал_память");
    if (!запись) return запись;
    llvm::Value* нет = llvm::ConstantPointerNull::get(п.getPtrTy());
    ИтогЗначения мьютекс = вызвать_среду(кг, "pthread_mutex_init", {*запись, нет}, "init_мьютекса");
    if (!мьютекс) return мьютекс;
    llvm::Value* cond = п.CreateConstGEP1_64(п.getInt8Ty(), *запись, смещение_cond, "указатель_на_cond");
    ИтогЗначения условие = вызвать_среду(кг, "pthread_cond_init", {cond, нет}, "init_условной_переменной");
    if (!условие) return условие;
    п.CreateStore(п.getInt32(0), п.CreateConstGEP1_64(п.getInt8Ty(), *запись, смещение_флага, "указатель_на_флаг"));
    п.CreateStore(п.getInt32(0), п.CreateConstGEP1_64(п.getInt8Ty(), *запись, смещение_ждущих, "указатель_на_ждущих"));
    // An empty cell: what a send replaces and a release lets go of is then nothing.
    п.CreateStore(п.getInt64(0), п.CreateConstGEP1_64(п.getInt8Ty(), *запись, смещение_слота, "указатель_на_слот"));
    return запись;
}

std::optional<ИтогЗначения> сгенерировать_метод_канала(Кодогенератор& кг, const Выражение::ВызовМетода& вызов) {
    const auto* имя = std::get_if<Выражение::Идентификатор>(&вызов.объект->вид);
    const ЗаписьПеременной* переменная = имя ? найти_переменную(кг, имя->имя) : nullptr;
    const auto* вид = переменная ? переменная->вид.как<ВидХранения::Канал>() : nullptr;
    if (!вид) return std::nullopt;
    const Канал к{кг, кг.построитель.CreateLoad(переменная->тип_ячейки, переменная->ячейка, "загрузка_канала"), *вид};
    if (вызов.метод == "получить") return получить(к, вызов.аргументы);
    if (вызов.метод == "отправить") return отправить(к, вызов.аргументы);
    if (вызов.метод == "освободить") return освободить(к, вызов.аргументы);
    return ИтогЗначения(неудача(сообщение("у канал из … нет метода '{}'", {вызов.метод})));
}

}  // namespace плома
