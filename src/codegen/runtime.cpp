// Runtime interface of generated programs, the C entry, and the run-time failure path.
#include "codegen/runtime.h"

#include <llvm/IR/Intrinsics.h>
#include <llvm/TargetParser/Triple.h>

#include "codegen/structures.h"
#include "codegen/texts.h"
#include "semantic/messages.h"

namespace плома {

namespace {

// Each name is a key into the module: объявить_интерфейс_среды defines a function under it, and
// проверить later finds that function with getFunction. The interface therefore has to be emitted
// before the first check is generated, since a name looked up too early gives a null callee.
const char* const функция_ошибки_деления = "ploma_ошибка_деления";
const char* const функция_ошибки_памяти = "ploma_ошибка_памяти";
const char* const функция_ошибки_слабой_ссылки = "ploma_ошибка_слабой_ссылки";
const char* const функция_ошибки_неудачи = "ploma_ошибка_значения_неудачи";
const char* const функция_нехватки_памяти = "ploma_нехватка_памяти";
const char* const функция_ошибки_байта_текста = "ploma_ошибка_байта_текста";
const char* const функция_ошибки_потока = "ploma_ошибка_потока";
const char* const функция_освобождённого_списка = "ploma_ошибка_освобождённого_списка";
const char* const функция_освобождённого_словаря = "ploma_ошибка_освобождённого_словаря";

// Index failures per kind of indexed value; an unsigned 64-bit index is printed as unsigned by a
// variant made on first use.
struct ОшибкаИндекса {
    // The signed pair is defined up front for every kind. Both formats take their arguments in the
    // order line, index, length, which is the order in which проверить passes them.
    const char* имя;
    const char* формат;
    // The unsigned pair differs only in printing the index with %llu: the bits of -1 read as
    // 18446744073709551615 there and as -1 in the signed text.
    const char* имя_беззнакового;
    const char* формат_беззнакового;
};
// The enumerators are used directly as subscripts of ошибки_индекса, so their order must stay that
// of the rows below.
enum ВидИндекса { индекс_массива, индекс_списка, индекс_словаря };
const ОшибкаИндекса ошибки_индекса[] = {
    {"ploma_ошибка_индекса", "Ошибка выполнения на строке %lld: индекс %lld вне границ массива длины %lld\n",
     "ploma_ошибка_индекса_беззнак", "Ошибка выполнения на строке %lld: индекс %llu вне границ массива длины %lld\n"},
    {"ploma_ошибка_индекса_списка", "Ошибка выполнения на строке %lld: индекс %lld вне границ списка длины %lld\n",
     "ploma_ошибка_индекса_списка_беззнак",
     "Ошибка выполнения на строке %lld: индекс %llu вне границ списка длины %lld\n"},
    {"ploma_ошибка_индекса_словаря",
     "Ошибка выполнения на строке %lld: индекс %lld вне границ словаря размера %lld\n",
     "ploma_ошибка_индекса_словаря_беззнак",
     "Ошибка выполнения на строке %lld: индекс %llu вне границ словаря размера %lld\n"},
};

// Adds a declaration without a body, which the linker resolves against the C library. LLVM renames
// a second function created under a taken name, so a name must be declared once per module or the
// later declaration refers to a symbol that does not exist.
llvm::Function* объявить(Кодогенератор& кг, const char* имя, llvm::Type* возврат, std::vector<llvm::Type*> параметры,
                         bool переменное_число = false) {
    auto* тип = llvm::FunctionType::get(возврат, параметры, переменное_число);
    return llvm::Function::Create(тип, llvm::GlobalValue::ExternalLinkage, имя, *кг.модуль);
}

// The initial value makes this a definition rather than a reference to a symbol elsewhere, and the
// false flag keeps it writable. The module owns the global.
llvm::GlobalVariable* определить(Кодогенератор& кг, const char* имя, llvm::Type* тип, llvm::Constant* начальное) {
    return new llvm::GlobalVariable(*кг.модуль, тип, false, llvm::GlobalValue::ExternalLinkage, начальное, имя);
}

// One failure function per kind of check, so a check costs a compare and a call at its site. It
// flushes standard output first: what the program printed before the failure stays before it.
void определить_функцию_ошибки(Кодогенератор& кг, const char* имя, const char* формат, unsigned число_значений) {
    // `число_значений` counts the line number too and must equal the number of conversions in
    // `формат`. Every parameter is i64, because dprintf is variadic and reads each %lld or %llu as
    // a full 64-bit value.
    llvm::LLVMContext& к = кг.контекст;
    llvm::Type* i64 = llvm::Type::getInt64Ty(к);
    llvm::Type* i32 = llvm::Type::getInt32Ty(к);
    auto* тип = llvm::FunctionType::get(llvm::Type::getVoidTy(к), std::vector<llvm::Type*>(число_значений, i64), false);
    // Internal linkage keeps the function private to this module, so two generated modules linked
    // together do not clash over its name.
    auto* функция = llvm::Function::Create(тип, llvm::GlobalValue::InternalLinkage, имя, *кг.модуль);
    функция->addFnAttr(llvm::Attribute::NoReturn);
    функция->addFnAttr(llvm::Attribute::Cold);
    функция->addFnAttr(llvm::Attribute::NoUnwind);

    // getString appends the terminating zero that dprintf needs to find the end of the format.
    llvm::Constant* байты = llvm::ConstantDataArray::getString(к, формат);
    auto* текст = new llvm::GlobalVariable(*кг.модуль, байты->getType(), true, llvm::GlobalValue::PrivateLinkage, байты,
                                          std::string(имя) + "_формат");
    текст->setUnnamedAddr(llvm::GlobalValue::UnnamedAddr::Global);

    // A builder of its own leaves the position of кг.построитель alone. That matters for the
    // unsigned index variants, which are defined while the body of another function is half
    // generated.
    llvm::IRBuilder<> п(llvm::BasicBlock::Create(к, "вход", функция));
    // A null stream makes fflush write out all open output streams. dprintf then goes straight to
    // descriptor 2, past the stdio buffers, so without this step the message could overtake
    // earlier output. The three C functions are looked up by name and must already be declared.
    п.CreateCall(кг.модуль->getFunction("fflush"), {llvm::ConstantPointerNull::get(п.getPtrTy())});
    std::vector<llvm::Value*> аргументы{llvm::ConstantInt::get(i32, 2), текст};
    for (llvm::Argument& значение : функция->args()) аргументы.push_back(&значение);
    п.CreateCall(кг.модуль->getFunction("dprintf"), аргументы);
    п.CreateCall(кг.модуль->getFunction("exit"), {llvm::ConstantInt::get(i32, 1)});
    п.CreateUnreachable();
}

// Branches to a cold block calling the failure function when `неудача` holds; generation goes on
// in the block after the check.
// `значения_заново`, when given, makes the message's values inside the failure block instead.
ИтогКода проверить(Кодогенератор& кг, llvm::Value* провал, const char* функция, std::vector<llvm::Value*> значения,
                   const std::function<Итог<std::vector<llvm::Value*>, std::string>()>& значения_заново = {}) {
    // A check the builder folded to false cannot fail (a constant divisor, a constant index in
    // bounds); its blocks would only cost instruction selection and the module's size.
    if (const auto* постоянный = llvm::dyn_cast<llvm::ConstantInt>(провал); постоянный && постоянный->isZero())
        return {};
    // From here the current block gets its terminator, so code that needs the block of a value
    // after a check, such as an incoming edge of a PHI, has to ask the builder for the insertion
    // block again.
    auto блок_ошибки = новый_блок(кг, "проверка_ошибка", "проверка");
    if (!блок_ошибки) return неудача(std::move(блок_ошибки).ошибка());
    auto продолжение = новый_блок(кг, "проверка_продолжение", "проверка");
    if (!продолжение) return неудача(std::move(продолжение).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    п.CreateCondBr(провал, *блок_ошибки, *продолжение);
    п.SetInsertPoint(*блок_ошибки);
    // The callback runs with the builder inside the failure block, so whatever it emits costs
    // nothing on the passing path. It may itself emit a check; the builder then stands in that
    // check's continuation, and the call below is placed there.
    if (значения_заново) {
        auto заново = значения_заново();
        if (!заново) return неудача(std::move(заново).ошибка());
        значения = std::move(*заново);
    }
    // The line goes in front of the values, so a failure function takes one parameter more than
    // the caller lists: none listed for a division gives 1, an index and a length give 3.
    значения.insert(значения.begin(), п.getInt64(кг.текущая_строка));
    п.CreateCall(кг.модуль->getFunction(функция), значения);
    п.CreateUnreachable();
    п.SetInsertPoint(*продолжение);
    return {};
}

// What `главная` returns is its caller's, as any call's result: a text, the text a result carries
// and the references it holds are let go before the program ends.
ИтогКода отпустить_итог_главной(Кодогенератор& кг, llvm::Value* итог) {
    // Without a recorded signature or return type there is nothing to tell ownership by, so
    // nothing is released.
    const СигнатураВыхода* сигнатура = кг.сигнатуры_функций.найти("главная");
    if (!сигнатура || !сигнатура->возврат) return {};
    const Тип& тип = *сигнатура->возврат;
    if (тип.есть<Тип::Текст>()) return освободить_текст(кг, итог);
    // A counted type does not end the work here: a result may hold counted references and a text
    // as well, so after the release it still goes through the result case below.
    if (считается(тип))
        if (ИтогКода отпущено = отпустить_значение(кг, кг.построитель, итог, тип); !отпущено) return отпущено;
    // The last argument tells whether the value of the result is itself a text, as opposed to only
    // its message being one.
    if (const auto* результат = тип.как<Тип::Результат>())
        return освободить_текст_результата(кг, кг.построитель, итог, результат->тип->есть<Тип::Текст>());
    return {};
}

}  // namespace

void объявить_интерфейс_среды(Кодогенератор& кг) {
    llvm::LLVMContext& к = кг.контекст;
    llvm::Type* ptr = llvm::PointerType::getUnqual(к);
    llvm::Type* i32 = llvm::Type::getInt32Ty(к);
    llvm::Type* i64 = llvm::Type::getInt64Ty(к);
    llvm::Type* пусто = llvm::Type::getVoidTy(к);
    const llvm::Triple тройка(кг.модуль->getTargetTriple());
    // These widths must match the C library of the target, not of the machine the compiler runs
    // on. With a 64-bit size_t, long becomes i64 on Linux and i32 on Windows, which affects
    // strtol, fseek and ftell.
    llvm::Type* size_t_ = кг.тип_размера;
    // long is 32-bit on Windows whatever the pointer size; time_t is 64-bit there.
    llvm::Type* long_ = тройка.isOSWindows() ? i32 : size_t_;
    llvm::Type* time_t_ = тройка.isOSWindows() ? i64 : size_t_;

    объявить(кг, "printf", i32, {ptr}, true);
    объявить(кг, "malloc", ptr, {size_t_});
    объявить(кг, "free", пусто, {ptr});
    объявить(кг, "pthread_create", i32, {ptr, ptr, ptr, ptr});
    // A thread handle is treated as one pointer-wide value, here and in the result of
    // pthread_self.
    объявить(кг, "pthread_join", i32, {ptr, ptr});
    объявить(кг, "pthread_mutex_init", i32, {ptr, ptr});
    объявить(кг, "pthread_cond_init", i32, {ptr, ptr});
    объявить(кг, "pthread_mutex_lock", i32, {ptr});
    объявить(кг, "pthread_mutex_unlock", i32, {ptr});
    объявить(кг, "pthread_cond_signal", i32, {ptr});
    объявить(кг, "pthread_cond_broadcast", i32, {ptr});
    объявить(кг, "pthread_cond_wait", i32, {ptr, ptr});
    объявить(кг, "pthread_mutex_destroy", i32, {ptr});
    объявить(кг, "pthread_cond_destroy", i32, {ptr});
    объявить(кг, "memcpy", ptr, {ptr, ptr, size_t_});
    объявить(кг, "memmove", ptr, {ptr, ptr, size_t_});
    объявить(кг, "strcmp", i32, {ptr, ptr});
    объявить(кг, "strdup", ptr, {ptr});
    объявить(кг, "strlen", size_t_, {ptr});
    объявить(кг, "strtol", long_, {ptr, ptr, i32});
    объявить(кг, "snprintf", i32, {ptr, size_t_, ptr}, true);
    объявить(кг, "strstr", ptr, {ptr, ptr});
    объявить(кг, "fdopen", ptr, {i32, ptr});
    объявить(кг, "fgets", ptr, {ptr, i32, ptr});
    объявить(кг, "fopen", ptr, {ptr, ptr});
    объявить(кг, "rename", i32, {ptr, ptr});
    объявить(кг, "fseek", i32, {ptr, long_, i32});
    объявить(кг, "ftell", long_, {ptr});
    объявить(кг, "fread", size_t_, {ptr, size_t_, size_t_, ptr});
    объявить(кг, "fwrite", size_t_, {ptr, size_t_, size_t_, ptr});
    объявить(кг, "fclose", i32, {ptr});
    объявить(кг, "system", i32, {ptr});
    объявить(кг, "time", time_t_, {ptr});
    объявить(кг, "clock_gettime", i32, {i32, ptr});
    объявить(кг, "realloc", ptr, {ptr, size_t_});
    объявить(кг, "strnlen", size_t_, {ptr, size_t_});
    // Deterministic threads know the thread that started them.
    объявить(кг, "pthread_self", ptr, {});
    // The run-time failure path.
    объявить(кг, "fflush", i32, {ptr});
    объявить(кг, "dprintf", i32, {i32, ptr}, true);
    // NoReturn tells the optimizer that control does not come back from exit, in line with the
    // unreachable that ends each failure function.
    объявить(кг, "exit", пусто, {i32})->addFnAttr(llvm::Attribute::NoReturn);
    // Heap tuning at start; glibc's own setting, so only where glibc is the C library.
    if (тройка.isOSLinux() && !тройка.isAndroid() && тройка.isGNUEnvironment())
        объявить(кг, "mallopt", i32, {i32, i32});

    llvm::Type* байты128 = llvm::ArrayType::get(llvm::Type::getInt8Ty(к), 128);
    // Zero and null hold until the C entry stores what the system passed;
    // сгенерировать_обёртку_main does so before it calls `главная`.
    определить(кг, "глобальный_argc", i32, llvm::ConstantInt::get(i32, 0));
    определить(кг, "глобальный_argv", ptr, llvm::ConstantPointerNull::get(llvm::PointerType::getUnqual(к)));
    определить(кг, "глобальный_поток_ввода", ptr, llvm::ConstantPointerNull::get(llvm::PointerType::getUnqual(к)));
    // The thread table and the active flags grow on demand (malloc'd, kept to the end of the
    // program), so any number of threads may be started between two joins of all.
    llvm::Constant* нет = llvm::ConstantPointerNull::get(llvm::PointerType::getUnqual(к));
    // A null table with capacity 0 and count 0 is the consistent empty state, so the three start
    // values belong together.
    определить(кг, "ploma_id_потоков", ptr, нет);
    определить(кг, "ploma_ёмкость_потоков", i64, llvm::ConstantInt::get(i64, 0));
    определить(кг, "ploma_количество_потоков", i64, llvm::ConstantInt::get(i64, 0));
    // Room for the target's pthread_mutex_t and pthread_cond_t, aligned as the strictest of them wants.
    определить(кг, "ploma_детерм_мьютекс", байты128, llvm::ConstantAggregateZero::get(байты128))
        ->setAlignment(llvm::Align(16));
    определить(кг, "ploma_детерм_cond", байты128, llvm::ConstantAggregateZero::get(байты128))
        ->setAlignment(llvm::Align(16));
    определить(кг, "ploma_детерм_активен", ptr, нет);
    определить(кг, "ploma_детерм_ёмкость", i64, llvm::ConstantInt::get(i64, 0));
    определить(кг, "ploma_детерм_счётчик", i64, llvm::ConstantInt::get(i64, 0));
    определить(кг, "ploma_детерм_ход", i64, llvm::ConstantInt::getSigned(i64, -1));

    // The 3 stands for line, index and length. Only the signed variants are made here;
    // функция_ошибки_индекса adds an unsigned one when a check asks for it.
    for (const ОшибкаИндекса& ошибка : ошибки_индекса) определить_функцию_ошибки(кг, ошибка.имя, ошибка.формат, 3);
    определить_функцию_ошибки(кг, функция_ошибки_деления, "Ошибка выполнения на строке %lld: деление на ноль\n", 1);
    определить_функцию_ошибки(кг, функция_ошибки_памяти,
                              "Ошибка выполнения на строке %lld: не хватило памяти для нового объекта\n", 1);
    определить_функцию_ошибки(кг, функция_ошибки_слабой_ссылки,
                              "Ошибка выполнения на строке %lld: объект слабой ссылки уже уничтожен\n", 1);
    определить_функцию_ошибки(кг, функция_ошибки_неудачи,
                              "Ошибка выполнения на строке %lld: использовано значение неудачного результата\n", 1);
    определить_функцию_ошибки(кг, функция_освобождённого_списка,
                              "Ошибка выполнения на строке %lld: список уже освобождён\n", 1);
    определить_функцию_ошибки(кг, функция_освобождённого_словаря,
                              "Ошибка выполнения на строке %lld: словарь уже освобождён\n", 1);
    определить_функцию_ошибки(кг, функция_нехватки_памяти, "Ошибка выполнения на строке %lld: не хватило памяти\n", 1);
    определить_функцию_ошибки(кг, функция_ошибки_байта_текста,
                              "Ошибка выполнения на строке %lld: индекс %lld вне границ текста длины %lld\n", 3);
    // Two values: the line, and the code that проверить_запуск_потока widens to 64 bits.
    определить_функцию_ошибки(
        кг, функция_ошибки_потока,
        "Ошибка выполнения на строке %lld: не удалось запустить поток — системе не хватило ресурсов (код %lld)\n", 2);
}

namespace {

const char* функция_ошибки_индекса(Кодогенератор& кг, ВидИндекса вид, bool беззнаковый) {
    const ОшибкаИндекса& ошибка = ошибки_индекса[вид];
    if (!беззнаковый) return ошибка.имя;
    // The lookup keeps the definition single. Creating it again would give a renamed copy, while
    // checks would go on finding the first one by name.
    if (!кг.модуль->getFunction(ошибка.имя_беззнакового))
        определить_функцию_ошибки(кг, ошибка.имя_беззнакового, ошибка.формат_беззнакового, 3);
    return ошибка.имя_беззнакового;
}

}  // namespace

// `индекс` must already be i64, as it is compared with an i64 length and passed to the message
// unchanged. `беззнаковый` affects only how the message prints it, not the comparison.
ИтогКода проверить_индекс(Кодогенератор& кг, llvm::Value* индекс, std::uint64_t длина, bool беззнаковый) {
    llvm::IRBuilder<>& п = кг.построитель;
    // One unsigned comparison also catches negative indices.
    llvm::Value* вне = п.CreateICmpUGE(индекс, п.getInt64(длина), "индекс_вне_границ");
    // For length 5, index 4 passes and 5 fails; -1 is 18446744073709551615 when read as unsigned,
    // so it fails too. With length 0 no index passes.
    return проверить(кг, вне, функция_ошибки_индекса(кг, индекс_массива, беззнаковый), {индекс, п.getInt64(длина)});
}

// Compares the given index but reports the one `индекс_заново` makes in the failure block, so the
// first value need not be kept alive for the message. The callback must yield the same number as
// an i64, or the message would name an index that was not tested.
ИтогКода проверить_индекс(Кодогенератор& кг, llvm::Value* индекс, std::uint64_t длина, bool беззнаковый,
                          const std::function<ИтогЗначения()>& индекс_заново) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* вне = п.CreateICmpUGE(индекс, п.getInt64(длина), "индекс_вне_границ");
    return проверить(кг, вне, функция_ошибки_индекса(кг, индекс_массива, беззнаковый), {},
                     [&]() -> Итог<std::vector<llvm::Value*>, std::string> {
                         ИтогЗначения заново = индекс_заново();
                         if (!заново) return неудача(std::move(заново).ошибка());
                         return std::vector<llvm::Value*>{*заново, п.getInt64(длина)};
                     });
}

// Fails without a comparison, for a place where the index is already known to be out of bounds.
// The line comes from the caller instead of кг.текущая_строка. The current block ends in
// unreachable, so the builder has to be moved to another block before more code is generated.
void отказать_по_индексу(Кодогенератор& кг, llvm::Value* индекс, std::uint64_t длина, bool беззнаковый,
                         std::uint64_t строка) {
    llvm::IRBuilder<>& п = кг.построитель;
    п.CreateCall(кг.модуль->getFunction(функция_ошибки_индекса(кг, индекс_массива, беззнаковый)),
                 {п.getInt64(строка), индекс, п.getInt64(длина)});
    п.CreateUnreachable();
}

// The size is a run-time value here. Whether the container was freed is asked only once the bounds
// test has failed, so a passing access costs one comparison. This relies on a freed container
// having a size no index is below: with size 0 even index 0 fails and reaches the second question.
ИтогКода проверить_индекс_контейнера(Кодогенератор& кг, llvm::Value* индекс, llvm::Value* размер, bool словарь,
                                     bool беззнаковый, const std::function<llvm::Value*()>& освобождён) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* вне = п.CreateICmpUGE(индекс, размер, "индекс_вне_границ");
    return проверить(кг, вне, функция_ошибки_индекса(кг, словарь ? индекс_словаря : индекс_списка, беззнаковый), {},
                     [&]() -> Итог<std::vector<llvm::Value*>, std::string> {
                         // `освобождён` is called here so that its instructions land in the
                         // failure block. If the container is freed, its own message ends the
                         // program; otherwise generation continues in the nested continuation and
                         // the index is reported.
                         if (ИтогКода итог = проверить_контейнер_жив(кг, освобождён(), словарь); !итог)
                             return неудача(std::move(итог).ошибка());
                         return std::vector<llvm::Value*>{индекс, размер};
                     });
}

ИтогКода проверить_делитель(Кодогенератор& кг, llvm::Value* делитель) {
    llvm::IRBuilder<>& п = кг.построитель;
    // The zero takes the divisor's own type, so integers of different widths work. A constant
    // divisor 2 folds the comparison to false and leaves no check; a constant 0 folds to true and
    // keeps the failure branch.
    llvm::Value* ноль = п.CreateICmpEQ(делитель, llvm::ConstantInt::get(делитель->getType(), 0), "делитель_ноль");
    return проверить(кг, ноль, функция_ошибки_деления, {});
}

// Belongs between the allocation of an object and the first write through its pointer.
// выделить_память does its own null check with a different message.
ИтогКода проверить_память(Кодогенератор& кг, llvm::Value* указатель) {
    llvm::Value* нет = кг.построитель.CreateIsNull(указатель, "нет_памяти");
    return проверить(кг, нет, функция_ошибки_памяти, {});
}

// Takes the strong count already loaded as an i64. Zero means the object is gone though its count
// can still be read, so the test has to precede the use of the object's contents.
ИтогКода проверить_слабую_ссылку(Кодогенератор& кг, llvm::Value* сильный_счётчик) {
    llvm::Value* уничтожен = кг.построитель.CreateICmpEQ(сильный_счётчик, кг.построитель.getInt64(0), "объект_уничтожен");
    return проверить(кг, уничтожен, функция_ошибки_слабой_ссылки, {});
}

// A failed result carries the zero of its type, which for a reference is null; a null met here is
// therefore reported as the value of a failure.
ИтогКода проверить_значение_неудачи(Кодогенератор& кг, llvm::Value* ссылка) {
    llvm::Value* пусто = кг.построитель.CreateIsNull(ссылка, "значение_неудачи");
    return проверить(кг, пусто, функция_ошибки_неудачи, {});
}

ИтогКода проверить_контейнер_жив(Кодогенератор& кг, llvm::Value* освобождён, bool словарь) {
    return проверить(кг, освобождён, словарь ? функция_освобождённого_словаря : функция_освобождённого_списка, {});
}

// Calls an allocating runtime function by name and returns a pointer already tested for null. The
// builder is left in the block after that test, where the caller goes on.
ИтогЗначения выделить_память(Кодогенератор& кг, std::string_view функция, std::vector<llvm::Value*> аргументы,
                             std::string_view имя) {
    auto вызываемая = функция_среды(кг, функция);
    if (!вызываемая) return неудача(std::move(вызываемая).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    // A byte count wider than the target's size_t that does not fit in it asks for the largest
    // size_t, which no allocation gives, rather than for its cut low bits, which may well be given.
    const unsigned ширина = кг.тип_размера->getIntegerBitWidth();
    for (llvm::Value*& аргумент : аргументы) {
        auto* тип = llvm::dyn_cast<llvm::IntegerType>(аргумент->getType());
        // Pointers, such as the old block given to realloc, and integers no wider than size_t pass
        // unchanged. A narrower integer is not widened, so the caller must supply size_t itself in
        // that case.
        if (!тип || тип->getBitWidth() <= ширина) continue;
        // For a 32-bit size_t and an i64 count this is 4294967295. A count of 4294967304 is
        // lowered to it, where a plain cut would have asked for 8 bytes.
        llvm::Value* наибольший = llvm::ConstantInt::get(тип, llvm::APInt::getMaxValue(ширина).zext(тип->getBitWidth()));
        аргумент = п.CreateTrunc(п.CreateBinaryIntrinsic(llvm::Intrinsic::umin, аргумент, наибольший), кг.тип_размера,
                                 "размер_выделения");
    }
    llvm::Value* память = п.CreateCall(*вызываемая, аргументы, llvm::StringRef(имя.data(), имя.size()));
    if (ИтогКода проверка = проверить(кг, п.CreateIsNull(память, "нет_памяти"), функция_нехватки_памяти, {}); !проверка)
        return неудача(std::move(проверка).ошибка());
    return память;
}

// `индекс` is an i64 and may equal the length, since the terminating zero is a readable byte. For
// the text "abc", index 3 makes strnlen give 3 and passes; index 4 also gives 3 and fails.
ИтогКода проверить_байт_текста(Кодогенератор& кг, llvm::Value* текст, llvm::Value* индекс) {
    auto strnlen = функция_среды(кг, "strnlen");
    if (!strnlen) return неудача(std::move(strnlen).ошибка());
    auto strlen = функция_среды(кг, "strlen");
    if (!strlen) return неудача(std::move(strlen).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    // The first `индекс` bytes hold no 0 exactly when the index is at most the length; strnlen reads
    // no further than that, so a byte near the start of a long text stays cheap. A negative index, or
    // one that a 32-bit size_t cuts, cannot equal what strnlen gives.
    llvm::Value* предел = п.CreateTrunc(индекс, кг.тип_размера, "предел_байта_текста");
    // The count is widened back to 64 bits and compared with the full index, not with the cut
    // limit; this is what exposes an index whose high bits were lost.
    llvm::Value* прочитано = п.CreateZExt(п.CreateCall(*strnlen, {текст, предел}, "начало_текста"), п.getInt64Ty());
    llvm::Value* вне = п.CreateICmpNE(прочитано, индекс, "байт_вне_текста");
    return проверить(кг, вне, функция_ошибки_байта_текста, {},
                     [&]() -> Итог<std::vector<llvm::Value*>, std::string> {
                         // strlen walks the whole text, so it is emitted only in the failure
                         // block, where the message needs the true length.
                         llvm::Value* длина = п.CreateCall(*strlen, {текст}, "длина_текста");
                         return std::vector<llvm::Value*>{индекс, п.CreateZExt(длина, п.getInt64Ty())};
                     });
}

// pthread_create returns 0 on success and the error number itself otherwise. The i32 code is
// widened because the message function takes only i64 values.
ИтогКода проверить_запуск_потока(Кодогенератор& кг, llvm::Value* код) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* код_i64 = п.CreateSExt(код, п.getInt64Ty(), "код_запуска_потока");
    return проверить(кг, п.CreateICmpNE(код, llvm::ConstantInt::get(код->getType(), 0), "поток_не_запущен"),
                     функция_ошибки_потока, {код_i64});
}

// Generates the function the system calls: it stores the arguments, prepares the shared thread
// state, calls `главная` and turns its result into an exit code. `главная` must already be
// declared in the module, or generation ends with an error.
ИтогКода сгенерировать_обёртку_main(Кодогенератор& кг, const std::vector<Объявление>& программа, bool android_so) {
    const ОбъявлениеФункции* главная = nullptr;
    for (const Объявление& объявление : программа) {
        const auto* функция = std::get_if<ОбъявлениеФункции>(&объявление.вид);
        if (функция && функция->имя == "главная") {
            главная = функция;
            break;
        }
    }
    if (!главная)
        return неудача(std::string("в программе нет функции 'главная' — компилятору некуда поместить точку входа"));
    // The entry calls `главная` with an empty argument list, so parameters are refused before any
    // code is emitted.
    if (!главная->параметры.empty())
        return неудача(std::string("функция 'главная' пока не может принимать параметры напрямую — используй отдельную "
                                   "функцию 'аргументы_командной_строки() -> Список из текст', доступную из любого "
                                   "места программы (не только из 'главная')"));
    llvm::Function* вызываемая = кг.модуль->getFunction("главная");
    if (!вызываемая) return неудача(std::string("внутренняя ошибка: функция 'главная' не была объявлена заранее"));

    llvm::LLVMContext& к = кг.контекст;
    llvm::Type* i32 = llvm::Type::getInt32Ty(к);
    auto* тип = llvm::FunctionType::get(i32, {i32, llvm::PointerType::getUnqual(к)}, false);
    // SDL's Android glue loads the program as a shared library and calls SDL_main, so that build
    // exports this name in place of main, with the same signature.
    auto* вход = llvm::Function::Create(тип, llvm::GlobalValue::ExternalLinkage, android_so ? "SDL_main" : "main",
                                        *кг.модуль);
    llvm::IRBuilder<>& п = кг.построитель;
    п.SetInsertPoint(llvm::BasicBlock::Create(к, "вход", вход));
    создать_подпрограмму_отладки(кг, вход->getName(), 1, 2, вход);

    auto argc = глобальная_среды(кг, "глобальный_argc");
    if (!argc) return неудача(std::move(argc).ошибка());
    auto argv = глобальная_среды(кг, "глобальный_argv");
    if (!argv) return неудача(std::move(argv).ошибка());
    // Stored before `главная` is called, so the arguments can be read from anywhere in the
    // program.
    п.CreateStore(вход->getArg(0), *argc);
    п.CreateStore(вход->getArg(1), *argv);

    // glibc gives the top of the heap back to the system whenever a round of frees empties it, so a program
    // that builds and frees the same structures over and over faults every page in again each round; a pad
    // of a few MiB kept at the top makes those pages stay, and costs nothing in pages never touched.
    if (llvm::Function* mallopt = кг.модуль->getFunction("mallopt")) {
        // This is glibc's own number for the setting. The true flag below marks the constant as
        // signed, so it stays -2 in 32 bits; the pad is 4 << 20, or 4194304 bytes.
        constexpr int M_TOP_PAD = -2;
        п.CreateCall(mallopt, {llvm::ConstantInt::get(i32, static_cast<uint64_t>(M_TOP_PAD), true),
                               llvm::ConstantInt::get(i32, 4 << 20)});
    }

    auto init_mutex = функция_среды(кг, "pthread_mutex_init");
    if (!init_mutex) return неудача(std::move(init_mutex).ошибка());
    auto init_cond = функция_среды(кг, "pthread_cond_init");
    if (!init_cond) return неудача(std::move(init_cond).ошибка());
    auto мьютекс = глобальная_среды(кг, "ploma_детерм_мьютекс");
    if (!мьютекс) return неудача(std::move(мьютекс).ошибка());
    auto условие = глобальная_среды(кг, "ploma_детерм_cond");
    if (!условие) return неудача(std::move(условие).ошибка());
    llvm::Value* нет = llvm::ConstantPointerNull::get(llvm::PointerType::getUnqual(к));
    // Both are initialized before `главная` runs, since it may start threads that use them. The
    // null argument selects default attributes.
    п.CreateCall(*init_mutex, {*мьютекс, нет}, "детерм_init_mutex");
    п.CreateCall(*init_cond, {*условие, нет}, "детерм_init_cond");

    // LLVM does not let a void call carry a name, so the name is left empty when nothing is
    // returned.
    const bool есть_значение = !вызываемая->getReturnType()->isVoidTy();
    llvm::Value* результат = п.CreateCall(вызываемая, {}, есть_значение ? "результат_главной" : "");
    // An integer (верно included) becomes the exit code; other results leave it 0.
    if (есть_значение && результат->getType()->isIntegerTy()) {
        // Wider integers keep their low 32 bits and narrower ones are sign-extended: an i64 of 3
        // gives 3, and a true i1 gives -1.
        п.CreateRet(п.CreateSExtOrTrunc(результат, i32, "код_возврата"));
        return {};
    }
    if (есть_значение) {
        // Releasing the result may add blocks, so the entry must be the current function. A fresh
        // state also drops what the previously generated body left behind.
        кг.функция = СостояниеФункции{};
        кг.функция.текущая_функция = вход;
        if (ИтогКода итог = отпустить_итог_главной(кг, результат); !итог) return итог;
    }
    // Reached with no value or with a non-integer one, such as a text or a result, after what it
    // owned has been released.
    п.CreateRet(llvm::ConstantInt::get(i32, 0));
    return {};
}

}  // namespace плома
