// Commands, clocks, raw memory and the program's arguments, and the dispatch of the built-ins of
// this group (the container constructors and the file built-ins included).
#include <llvm/TargetParser/Triple.h>

#include "codegen/builtins/containers.h"
#include "codegen/builtins/frame.h"
#include "codegen/builtins/system.h"
#include "codegen/expressions.h"
#include "codegen/runtime.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

// buffer + offset as an address of bytes; the offset is signed.
llvm::Value* адрес_со_смещением(Кодогенератор& кг, llvm::Value* указатель, llvm::Value* смещение, const char* имя) {
    // The i8 element type makes the index count bytes: 12 addresses the byte twelve past the
    // pointer, -4 the one four before it. The GEP is not marked inbounds, so computing an address
    // outside the object is still defined; only reading or writing there is not.
    return кг.построитель.CreateGEP(кг.построитель.getInt8Ty(), указатель, смещение, имя);
}

// The pointer and the offset of the raw-memory built-ins, after their count is checked; their texts
// are addresses, never freed.
Итог<std::pair<llvm::Value*, llvm::Value*>, std::string> указатель_и_смещение(Кодогенератор& кг,
                                                                             const АргументыСистемной& аргументы,
                                                                             std::size_t число, const char* отказ) {
    // The count check comes first because the indexing below relies on it: callers pass 2 or 3, so
    // elements 0 and 1 exist. A third argument is left to the caller, which generates it after
    // these two.
    if (ИтогКода итог = проверить_число_аргументов(аргументы, число, отказ); !итог) return неудача(std::move(итог).ошибка());
    ИтогЗначения указатель = сгенерировать_выражение(кг, аргументы[0]);
    if (!указатель) return неудача(std::move(указатель).ошибка());
    // Generated after the pointer, so in the finished program the arguments take effect from left
    // to right.
    ИтогЗначения смещение = сгенерировать_выражение(кг, аргументы[1]);
    if (!смещение) return неудача(std::move(смещение).ошибка());
    return std::pair<llvm::Value*, llvm::Value*>{*указатель, *смещение};
}

// The exit code of a command from the status system() gives: on POSIX hosts a wait status (a
// command killed by a signal gives 128 + the signal, as shells report it), on Windows the code.
llvm::Value* код_выхода(Кодогенератор& кг, llvm::Value* статус) {
    llvm::IRBuilder<>& п = кг.построитель;
    // The module's target decides, not the machine the compiler runs on, so cross-compiling picks
    // the right decoding. The extension is signed: a code with its top bit set becomes a negative
    // 64-bit number.
    if (llvm::Triple(кг.модуль->getTargetTriple()).isOSWindows()) return п.CreateSExt(статус, п.getInt64Ty(), "статус_i64");
    // The low seven bits of a wait status hold the signal that ended the process and are zero
    // after a normal exit.
    llvm::Value* сигнал = п.CreateAnd(статус, п.getInt32(0x7f), "сигнал_команды");
    llvm::Value* завершилась = п.CreateICmpEQ(сигнал, п.getInt32(0), "команда_завершилась");
    // The exit code lies in bits 8 to 15. A status of 0x0300 has signal 0 and gives 3; a status of
    // 9 has signal 9 and gives 9 + 128 = 137.
    llvm::Value* код = п.CreateAnd(п.CreateLShr(статус, п.getInt32(8)), п.getInt32(0xff), "код_завершения");
    llvm::Value* по_сигналу = п.CreateAdd(сигнал, п.getInt32(128), "код_по_сигналу");
    // Both candidates are computed and one is selected. Neither computation has side effects, so
    // no branch or extra block is needed.
    return п.CreateSExt(п.CreateSelect(завершилась, код, по_сигналу, "код_команды"), п.getInt64Ty(), "статус_i64");
}

}  // namespace

// Emits a call of system() and wraps its outcome in a result value: the exit code on success, a
// fixed message when the command could not be started. A nonzero exit code still counts as success
// here, so the program has to look at the value itself.
ИтогЗначения сгенерировать_выполнить_команду(Кодогенератор& кг, const АргументыСистемной& аргументы) {
    if (ИтогКода число = проверить_число_аргументов(аргументы, 1,
                                                     "выполнить_команду(...) ожидает ровно один аргумент (текст команды)");
        !число)
        return неудача(std::move(число).ошибка());
    АргументыВстроенной сгенерированные(кг, аргументы);
    ИтогЗначения команда = сгенерированные.следующий();
    if (!команда) return команда;
    сгенерированные.все_сгенерированы();
    if (!кг.функция.текущая_функция)
        return неудача(std::string("внутренняя ошибка: 'выполнить_команду' вызван вне тела функции"));
    llvm::IRBuilder<>& п = кг.построитель;
    // What the program printed comes out before what the command prints.
    ИтогЗначения сброс = вызвать_среду(кг, "fflush", {llvm::ConstantPointerNull::get(п.getPtrTy())}, "сброс_вывода");
    if (!сброс) return сброс;
    // system() returns only after the command has ended, so the status is final when the code
    // below decodes it.
    ИтогЗначения статус = вызвать_среду(кг, "system", {*команда}, "system_вызов");
    if (!статус) return статус;
    // Release comes after system() has read the command text, and before the result's branches, so
    // that success and failure both pass it exactly once.
    if (ИтогКода итог = сгенерированные.освободить(0); !итог) return неудача(std::move(итог).ошибка());
    // On POSIX, -1 means that no child could be created or its status not fetched. A shell that
    // starts but does not find the command ends with 127, which goes the success way as an
    // ordinary code.
    llvm::Value* не_запустилась = п.CreateICmpEQ(*статус, п.getInt32(-1), "не_удалось_запустить");
    // The wait status is decoded in the success callback, so -1 never reaches код_выхода. The
    // other callback is empty because a failed start leaves nothing more to free.
    return построить_результат(
        кг, {"выполнить_команду_результат", "выполнить_команду_успех", "выполнить_команду_ошибка", "выполнить_команду_конец"},
        п.getInt64Ty(), не_запустилась, false, [&]() -> ИтогЗначения { return код_выхода(кг, *статус); },
        [] { return ИтогКода{}; }, "не удалось запустить команду");
}

ИтогЗначения сгенерировать_юникс_время(Кодогенератор& кг) {
    llvm::IRBuilder<>& п = кг.построитель;
    auto time = функция_среды(кг, "time");
    if (!time) return неудача(std::move(time).ошибка());
    // A void call has no value to name or widen, so a wrong declaration of time is reported here
    // instead of producing invalid IR.
    if ((*time)->getReturnType()->isVoidTy()) return неудача(std::string("time() неожиданно не вернула значение"));
    // With a null argument time() only returns the seconds and stores nothing, so no slot is
    // needed.
    llvm::Value* секунды = п.CreateCall(*time, {llvm::ConstantPointerNull::get(п.getPtrTy())}, "юникс_время");
    // time_t is narrower on 32-bit targets.
    return в_i64(кг, секунды, true, "юникс_время_i64");
}

// Reads a timespec into a stack slot and folds it into one signed 64-bit count of nanoseconds. The
// value is meant for differences between two readings, not as a date.
ИтогЗначения сгенерировать_монотонное_время(Кодогенератор& кг) {
    auto часы = функция_среды(кг, "clock_gettime");
    if (!часы) return неудача(std::move(часы).ошибка());
    // The timespec's fields are time_t and long of the target: the return types of time and ftell.
    auto time = функция_среды(кг, "time");
    if (!time) return неудача(std::move(time).ошибка());
    auto ftell = функция_среды(кг, "ftell");
    if (!ftell) return неудача(std::move(ftell).ошибка());
    // Taking the field types from these declarations keeps the layout right for each target. Two
    // 64-bit fields fill the 16-byte slot exactly; two 32-bit ones use its first eight bytes.
    llvm::Type* тип_секунд = (*time)->getReturnType();
    llvm::Type* тип_наносекунд = (*ftell)->getReturnType();
    llvm::IRBuilder<>& п = кг.построитель;
    // One slot per function, so a loop reading the clock keeps using it.
    auto буфер = создать_alloca_во_входе(кг, llvm::ArrayType::get(п.getInt8Ty(), 16), "timespec_буфер");
    if (!буфер) return неудача(std::move(буфер).ошибка());
    п.CreateCall(*часы, {п.getInt32(1), *буфер}, "clock_gettime_вызов");
    llvm::Value* секунды = п.CreateLoad(тип_секунд, *буфер, "tv_sec");
    // The nanoseconds follow the seconds directly, so their offset is the size of the first field:
    // 8 for an i64, 4 for an i32.
    const std::uint64_t смещение = кг.модуль->getDataLayout().getTypeAllocSize(тип_секунд).getFixedValue();
    llvm::Value* адрес = адрес_со_смещением(кг, *буфер, п.getInt64(смещение), "адрес_tv_nsec");
    llvm::Value* наносекунды = п.CreateLoad(тип_наносекунд, адрес, "tv_nsec");
    // The seconds are widened before multiplying, because a signed 32-bit product would overflow
    // from 3 seconds on. A reading of 5 s and 250 ns gives 5000000000 + 250 = 5000000250.
    llvm::Value* в_нс = п.CreateMul(в_i64(кг, секунды, true, "tv_sec_i64"), п.getInt64(1000000000), "секунды_в_нс");
    return п.CreateAdd(в_нс, в_i64(кг, наносекунды, true, "tv_nsec_i64"), "монотонное_время_нс");
}

ИтогЗначения сгенерировать_прочитать_указатель(Кодогенератор& кг, const АргументыСистемной& аргументы) {
    auto место = указатель_и_смещение(кг, аргументы, 2,
                                       "прочитать_указатель(...) ожидает ровно два аргумента (буфер, смещение)");
    if (!место) return неудача(std::move(место).ошибка());
    llvm::Value* адрес = адрес_со_смещением(кг, место->first, место->second, "адрес_для_чтения_указателя");
    // The load carries the natural alignment of a pointer, so pointer plus offset must be a
    // multiple of it. The cast turns the LoadInst* into the Value* that the result type holds.
    return static_cast<llvm::Value*>(кг.построитель.CreateLoad(кг.построитель.getPtrTy(), адрес, "прочитанный_указатель"));
}

ИтогЗначения сгенерировать_прочитать_целое32(Кодогенератор& кг, const АргументыСистемной& аргументы) {
    auto место = указатель_и_смещение(кг, аргументы, 2,
                                       "прочитать_целое32(...) ожидает ровно два аргумента (указатель, смещение)");
    if (!место) return неудача(std::move(место).ошибка());
    llvm::Value* адрес = адрес_со_смещением(кг, место->first, место->second, "адрес_чтения_целое32");
    // The value stays an i32; nothing is widened here. As with pointers, the address must have the
    // type's natural alignment.
    return static_cast<llvm::Value*>(кг.построитель.CreateLoad(кг.построитель.getInt32Ty(), адрес, "значение_целое32"));
}

ИтогЗначения сгенерировать_записать_целое32(Кодогенератор& кг, const АргументыСистемной& аргументы) {
    auto место = указатель_и_смещение(кг, аргументы, 3,
                                       "записать_целое32(...) ожидает ровно три аргумента (указатель, смещение, значение)");
    if (!место) return неудача(std::move(место).ошибка());
    // The value is generated after the pointer and offset but before the store, so its own side
    // effects happen before memory is written.
    ИтогЗначения значение = сгенерировать_выражение(кг, аргументы[2]);
    if (!значение) return значение;
    llvm::IRBuilder<>& п = кг.построитель;
    // Narrower values widen by their own signedness; wider ones keep their low 32 bits.
    llvm::Value* слово = п.CreateIntCast(*значение, п.getInt32Ty(), !беззнаковое(аргументы[2]), "приведение_к_записи_целое32");
    // Exactly four bytes are written, in the target's byte order. A 64-bit 0x100000005 is stored
    // as 5; a signed 8-bit -1 becomes 0xFFFFFFFF, an unsigned 255 becomes 0x000000FF.
    п.CreateStore(слово, адрес_со_смещением(кг, место->first, место->second, "адрес_записи_целое32"));
    // A call is an expression and must give a value, so the write yields a constant zero that
    // carries no information.
    return static_cast<llvm::Value*>(п.getInt32(0));
}

ИтогЗначения сгенерировать_текст_по_смещению(Кодогенератор& кг, const АргументыСистемной& аргументы) {
    auto место = указатель_и_смещение(кг, аргументы, 2,
                                       "прочитать_текст_по_смещению(...) ожидает ровно два аргумента (указатель, смещение)");
    if (!место) return неудача(std::move(место).ошибка());
    // Nothing is read or copied: the text is the address itself. Offset 3 into "abcdef" gives
    // "def", sharing the same bytes, so it is usable only while the source memory lives and needs
    // a zero byte at its end.
    return адрес_со_смещением(кг, место->first, место->second, "адрес_текста_по_смещению");
}

// Builds a new list of texts from the argc and argv kept in runtime globals. Each call emits a
// fresh header, buffer and copies, so changing one list does not affect argv or a list made
// earlier.
ИтогЗначения сгенерировать_аргументы_командной_строки(Кодогенератор& кг) {
    auto заголовок = зарегистрировать_тип_списка(кг, типы::текст());
    if (!заголовок) return неудача(std::move(заголовок).ошибка());
    auto argc_глобальная = глобальная_среды(кг, "глобальный_argc");
    if (!argc_глобальная) return неудача(std::move(argc_глобальная).ошибка());
    auto argv_глобальная = глобальная_среды(кг, "глобальный_argv");
    if (!argv_глобальная) return неудача(std::move(argv_глобальная).ошибка());
    if (!кг.функция.текущая_функция)
        return неудача(std::string("внутренняя ошибка: 'аргументы_командной_строки' вызван вне тела функции"));
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* argc = п.CreateLoad(п.getInt32Ty(), *argc_глобальная, "argc");
    llvm::Value* argv = п.CreateLoad(п.getPtrTy(), *argv_глобальная, "argv");
    llvm::Value* argc_i64 = п.CreateSExt(argc, п.getInt64Ty(), "argc_i64");
    // argv[0], the program's own path, is left out.
    llvm::Value* без_программы = п.CreateSub(argc_i64, п.getInt64(1), "argc_минус_один");
    // An argc of 0 is possible and would give -1, which must not reach the size computation or the
    // loop. So 0 and 1 both give no arguments, and 4 gives 3.
    llvm::Value* меньше_нуля = п.CreateICmpSLT(без_программы, п.getInt64(0), "меньше_нуля");
    llvm::Value* количество = п.CreateSelect(меньше_нуля, п.getInt64(0), без_программы, "количество_аргументов");

    ИтогЗначения список = новый_заголовок(кг, *заголовок, "новый_список_аргументов", {{0, п.getInt64(1)}});
    if (!список) return список;
    const std::uint64_t размер_указателя = кг.модуль->getDataLayout().getPointerSize();
    // The pointer size comes from the target's data layout: three arguments take 24 bytes with
    // 64-bit pointers and 12 with 32-bit ones.
    llvm::Value* размер_буфера = п.CreateMul(количество, п.getInt64(размер_указателя), "размер_буфера_аргументов");
    // A buffer even for no arguments, so the list starts full like every other argument list.
    ИтогЗначения буфер = выделить_память(кг, "malloc", {размер_буфера}, "буфер_аргументов");
    if (!буфер) return буфер;

    const ИменаОбхода имена{"аргументы_индекс", "аргументы_условие", "аргументы_тело", "аргументы_после",
                            "текущий_индекс_аргументов", "есть_ещё_аргументы", "индекс_плюс_один_аргументы"};
    if (ИтогКода итог = обойти_индексы(кг, количество, имена, [&](llvm::Value* текущий) -> ИтогКода {
            // The two indexes differ by one: slot 0 takes argv[1]. With argc 4 the slots 0 to 2
            // take argv[1] to argv[3], and the null that ends argv is not read.
            llvm::Value* в_argv = п.CreateAdd(текущий, п.getInt64(1), "индекс_в_argv");
            llvm::Value* значение =
                п.CreateLoad(п.getPtrTy(), п.CreateGEP(п.getPtrTy(), argv, в_argv, "адрес_в_argv"), "значение_argv");
            // The list owns its texts, like every list of texts.
            ИтогЗначения копия = выделить_память(кг, "strdup", {значение}, "копия_аргумента");
            if (!копия) return неудача(std::move(копия).ошибка());
            п.CreateStore(*копия, п.CreateGEP(п.getPtrTy(), *буфер, текущий, "адрес_в_буфере_аргументов"));
            return {};
        });
        !итог)
        return неудача(std::move(итог).ошибка());
    // Fields 1 and 2 get the same number because the buffer was sized for exactly these elements.
    // They are written after the loop, when every slot below that number holds its copy.
    const std::pair<unsigned, llvm::Value*> поля[] = {{1, количество}, {2, количество}, {3, *буфер}};
    for (const auto& [номер, значение_поля] : поля)
        if (ИтогКода итог = записать_поле_списка(кг, *заголовок, *список, номер, значение_поля); !итог)
            return неудача(std::move(итог).ошибка());
    return список;
}

// Tells three outcomes apart: an empty optional means the name is not in this group and the caller
// may look elsewhere, a failure inside it means the name matched but generation failed, and
// otherwise it holds the value. A new built-in needs its line here to be reached.
std::optional<ИтогЗначения> сгенерировать_системную(Кодогенератор& кг, const Выражение::ВызовФункции& вызов) {
    const АргументыСистемной& а = вызов.аргументы;
    const std::string& имя = вызов.имя;
    // The constructors are driven by the type parameters of the call, not by its arguments.
    if (имя == "Список") return сгенерировать_конструктор_списка(кг, вызов.типовые_параметры);
    if (имя == "Словарь") return сгенерировать_конструктор_словаря(кг, вызов.типовые_параметры);
    if (имя == "выполнить_команду") return сгенерировать_выполнить_команду(кг, а);
    if (имя == "юникс_время") return сгенерировать_юникс_время(кг);
    if (имя == "монотонное_время_нс") return сгенерировать_монотонное_время(кг);
    if (имя == "прочитать_указатель") return сгенерировать_прочитать_указатель(кг, а);
    if (имя == "прочитать_целое32") return сгенерировать_прочитать_целое32(кг, а);
    if (имя == "записать_целое32") return сгенерировать_записать_целое32(кг, а);
    if (имя == "прочитать_текст_по_смещению") return сгенерировать_текст_по_смещению(кг, а);
    if (имя == "аргументы_командной_строки") return сгенерировать_аргументы_командной_строки(кг);
    if (имя == "записать_файл") return сгенерировать_записать_файл(кг, а);
    if (имя == "прочитать_файл") return сгенерировать_прочитать_файл(кг, а);
    if (имя == "размер_файла") return сгенерировать_размер_файла(кг, а);
    if (имя == "прочитать_часть_файла") return сгенерировать_прочитать_часть_файла(кг, а);
    if (имя == "дописать_в_файл_бинарно") return сгенерировать_дописать_бинарно(кг, а);
    if (имя == "переименовать_файл") return сгенерировать_переименовать_файл(кг, а);
    return std::nullopt;
}

}  // namespace плома
