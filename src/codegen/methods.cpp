// Method calls. A receiver of a structure type calls "{Структура}__{метод}" with the object first;
// a contract value calls through slot k of its method table, k being the method's place in the
// contract; `поле.жива()` on a weak field reads the strong count of the object the field refers
// to, which stays allocated while the field's weak reference exists. Receivers and arguments are
// borrowed for the call; an owned one (a call's result) is released when the statement ends, and
// one read from a field or an element is retained until then, as the call may replace it there.
#include "codegen/methods.h"

#include "codegen/builtins/containers.h"
#include "codegen/casts.h"
#include "codegen/contracts.h"
#include "codegen/expressions.h"
#include "codegen/fields.h"
#include "codegen/runtime.h"
#include "codegen/structures.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

using ВызовМетода = Выражение::ВызовМетода;

// Argument i is matched with two descriptions of its parameter: entry i of `параметры`, the
// language type, and LLVM parameter i + `первый`. With a receiver in front, `первый` is 1, so the
// first written argument goes to LLVM parameter 1. The returned list holds the written arguments
// only; a caller with a receiver inserts it at the front afterwards.
Итог<std::vector<llvm::Value*>, std::string> аргументы_по_типам(Кодогенератор& кг,
                                                                const std::vector<Выражение>& аргументы,
                                                                const std::vector<Тип>* параметры,
                                                                llvm::FunctionType* тип, unsigned первый) {
    std::vector<llvm::Value*> значения;
    значения.reserve(аргументы.size());
    // Fresh texts among the arguments made so far are freed if a later one leaves early through '?'.
    std::size_t отмечено = 0;
    for (std::size_t i = 0; i < аргументы.size(); ++i) {
        // Without a known signature, or past its end, this is null and the LLVM type alone steers
        // the conversion.
        const Тип* параметр = параметры && i < параметры->size() ? &(*параметры)[i] : nullptr;
        const std::size_t номер = i + первый;
        // The empty error is only a starting value; each of the three branches below overwrites
        // it.
        ИтогЗначения значение = неудача(std::string());
        // The contract case comes first because the argument must become a pair of object and
        // method table, which the LLVM type alone does not tell: the contract's name is needed to
        // pick the table.
        if (const auto* контракт = параметр ? параметр->как<Тип::Контракт>() : nullptr) {
            значение = привести_к_контракту(кг, аргументы[i], контракт->имя);
        } else if (номер < тип->getNumParams()) {
            llvm::Type* цель = тип->getParamType(static_cast<unsigned>(номер));
            значение = параметр ? сгенерировать_значение_для(кг, аргументы[i], *параметр, цель)
                                : сгенерировать_значение_для(кг, аргументы[i], цель);
        } else {
            // An argument beyond the callee's LLVM parameters has no type to be converted to, so
            // it keeps its own.
            значение = сгенерировать_выражение(кг, аргументы[i]);
        }
        if (!значение) return неудача(std::move(значение).ошибка());
        // The marks are added up because they are taken off together, by number, once the whole
        // list exists.
        отмечено += отметить_временное(кг, аргументы[i], *значение);
        // A structure passed as a contract value is kept by its object.
        llvm::Value* объект = *значение;
        if (объект->getType()->isStructTy())
            if (std::optional<Тип> тип = статический_тип(кг, аргументы[i]); тип && тип->есть<Тип::Структура>())
                объект = кг.построитель.CreateExtractValue(объект, 0, "данные_аргумента");
        // `объект` is either the argument's value itself or, for a structure turned into a
        // contract value, the data pointer taken out of the pair. In the second case the pinned
        // pointer must not replace the argument, as the callee expects the whole pair; hence the
        // comparison below.
        ИтогЗначения закреплённое = закрепить_для_вызова(кг, аргументы[i], объект);
        if (!закреплённое) return неудача(std::move(закреплённое).ошибка());
        // An array of texts travels as the copy kept for the call.
        значения.push_back(объект == *значение ? *закреплённое : *значение);
    }
    // From here on the marks no longer cover the fresh texts: whoever emits the call frees them
    // with освободить_временные_аргументы.
    снять_временные(кг, отмечено);
    return значения;
}

// Turns an emitted call into the expression's value. A result whose language type is known is
// registered as a temporary, so it is released with the others of its statement.
ИтогЗначения результат_вызова(Кодогенератор& кг, llvm::CallInst* вызов, const std::optional<Тип>& возврат) {
    // A void call yields no LLVM value, yet callers expect one, so a constant zero stands in and
    // nothing is registered for release.
    if (вызов->getType()->isVoidTy()) return static_cast<llvm::Value*>(кг.построитель.getInt32(0));
    if (возврат) запомнить_временное(кг, вызов, *возврат);
    return static_cast<llvm::Value*>(вызов);
}

// `объект.поле.жива()`: whether the object a weak field refers to still has strong references. A
// field that was given the value of a failed result holds no object, and none is alive.
ИтогЗначения жива(Кодогенератор& кг, const Выражение& поле) {
    // `std::get` requires `поле` to be a field access; сгенерировать_вызов_метода calls this only
    // after слабое_поле_структуры has accepted the receiver.
    ИтогЗначения объект = сгенерировать_поле_структуры(кг, std::get<Выражение::ДоступКПолю>(поле.вид), false);
    if (!объект) return объект;
    llvm::IRBuilder<>& п = кг.построитель;
    // Taken after the field was generated, since that may have moved the builder to another block.
    // The φ-node below needs the block that really ends in the conditional branch.
    llvm::BasicBlock* до = п.GetInsertBlock();
    auto прочитать = новый_блок(кг, "жива_прочитать", "жива");
    if (!прочитать) return неудача(std::move(прочитать).ошибка());
    auto готово = новый_блок(кг, "жива_готово", "жива");
    if (!готово) return неудача(std::move(готово).ошибка());
    // The null test has to come before the counter is read: an empty field goes straight to
    // `готово` and no memory is touched.
    п.CreateCondBr(п.CreateIsNull(*объект, "слабая_пуста"), *готово, *прочитать);
    п.SetInsertPoint(*прочитать);
    llvm::Type* i64 = п.getInt64Ty();
    // The object starts with two i64 values, and the strong count is the first. This layout must
    // agree with the code that allocates and counts objects.
    llvm::Value* адрес = п.CreateStructGEP(llvm::StructType::get(кг.контекст, {i64, i64}), *объект, 0,
                                           "адрес_счётчика_для_жива");
    llvm::Value* живой = п.CreateICmpNE(прочитать_счётчик(кг, п, адрес, "счётчик_для_жива"), п.getInt64(0));
    п.CreateBr(*готово);
    п.SetInsertPoint(*готово);
    // One entry for each way in: no from the null test, the comparison's result from the reading
    // block. A count of 2 gives да, a count of 0 gives нет. Code that adds another branch to
    // `готово` must add an entry here too.
    llvm::PHINode* итог = п.CreatePHI(п.getInt1Ty(), 2, "результат_жива");
    итог->addIncoming(п.getFalse(), до);
    итог->addIncoming(живой, *прочитать);
    return static_cast<llvm::Value*>(итог);
}

// Fresh texts passed to a method are its call's temporaries, freed after it (the receiver is first).
ИтогКода освободить_временные_аргументы(Кодогенератор& кг, const std::vector<Выражение>& выражения,
                                       const std::vector<llvm::Value*>& аргументы) {
    // Expression i belongs to value i + 1, as value 0 is the receiver: with two written arguments
    // the list has three values, and expression 1 is paired with value 2. The list must therefore
    // already contain the receiver when this is called.
    for (std::size_t i = 0; i < выражения.size() && i + 1 < аргументы.size(); ++i)
        if (ИтогКода итог = освободить_временный_текст(кг, выражения[i], аргументы[i + 1]); !итог) return итог;
    return {};
}

// Builds the callee's type from the contract's signature, since there is no llvm::Function to ask,
// then emits receiver, table lookup, arguments and indirect call in that order.
ИтогЗначения вызов_через_таблицу(Кодогенератор& кг, const ВызовМетода& вызов, const std::string& метод,
                                 const std::string& контракт) {
    const auto* методы = кг.методы_контрактов.найти(контракт);
    if (!методы) return неудача(сообщение("внутренняя ошибка: контракт '{}' не найден при вызове метода", {контракт}));
    // The position found is used directly as the table slot, so tables must be filled in the order
    // of this list. The third method of a contract is `ячейка` 2.
    std::size_t ячейка = 0;
    while (ячейка < методы->size() && (*методы)[ячейка].имя != метод) ++ячейка;
    if (ячейка == методы->size())
        return неудача(сообщение("у контракта '{}' нет метода '{}'", {контракт, метод}));
    const СигнатураМетодаКонтракта& сигнатура = (*методы)[ячейка];

    // The receiver is passed as a plain pointer in front. `параметры` leaves it out, which is why
    // the arguments are made with an offset of 1.
    std::vector<llvm::Type*> типы_параметров{llvm::PointerType::getUnqual(кг.контекст)};
    std::vector<Тип> параметры;
    for (const Параметр& параметр : сигнатура.параметры) {
        ИтогТипаLLVM тип = тип_параметра(кг, параметр.тип);
        if (!тип) return неудача(std::move(тип).ошибка());
        типы_параметров.push_back(*тип);
        параметры.push_back(тип_аннотации(кг, параметр.тип));
    }
    llvm::Type* тип_возврата = llvm::Type::getVoidTy(кг.контекст);
    std::optional<Тип> возврат;
    if (сигнатура.тип_возврата) {
        ИтогТипаLLVM тип = тип_параметра(кг, *сигнатура.тип_возврата);
        if (!тип) return неудача(std::move(тип).ошибка());
        тип_возврата = *тип;
        возврат = тип_аннотации(кг, *сигнатура.тип_возврата);
    }
    // LLVM pointers carry no function type, so the call relies on this one. It must equal the type
    // of each method a table may hold, or arguments and result would be passed wrongly.
    auto* тип_функции = llvm::FunctionType::get(тип_возврата, типы_параметров, false);

    ИтогЗначения значение = сгенерировать_выражение(кг, *вызов.объект);
    if (!значение) return значение;
    if (ИтогЗначения итог = закрепить_для_вызова(кг, *вызов.объект, *значение); !итог) return неудача(std::move(итог).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* данные = п.CreateExtractValue(*значение, 0, "данные_контракта");
    // The check is emitted before the table is read and before the arguments are generated, so
    // their side effects come after it.
    if (ИтогКода проверка = проверить_значение_неудачи(кг, данные); !проверка) return неудача(std::move(проверка).ошибка());
    llvm::Value* таблица = п.CreateExtractValue(*значение, 1, "vtable_контракта");
    // The step is one pointer: with 8-byte pointers, slot 2 lies 16 bytes into the table.
    llvm::Value* адрес = п.CreateGEP(п.getPtrTy(), таблица, п.getInt64(ячейка), "ячейка_метода_vtable");
    // The method is loaded before the arguments run, so the call's target is settled even if an
    // argument assigns to the variable the receiver came from.
    llvm::Value* указатель = п.CreateLoad(п.getPtrTy(), адрес, "указатель_на_метод");
    auto аргументы = аргументы_по_типам(кг, вызов.аргументы, &параметры, тип_функции, 1);
    if (!аргументы) return неудача(std::move(аргументы).ошибка());
    аргументы->insert(аргументы->begin(), данные);
    // LLVM allows no name on a void value, hence the empty one.
    llvm::CallInst* результат =
        п.CreateCall(тип_функции, указатель, *аргументы, тип_возврата->isVoidTy() ? "" : "вызов_через_vtable");
    if (ИтогКода итог = освободить_временные_аргументы(кг, вызов.аргументы, *аргументы); !итог)
        return неудача(std::move(итог).ошибка());
    return результат_вызова(кг, результат, возврат);
}

// The direct call: the receiver's structure is known, so the callee is found by name in the LLVM
// module and its own type serves for the conversion of arguments.
ИтогЗначения вызов_метода_структуры(Кодогенератор& кг, const ВызовМетода& вызов) {
    auto объект = объект_для_чтения(кг, *вызов.объект);
    if (!объект) return неудача(std::move(объект).ошибка());
    // The name returned here, not `вызов.метод`, goes into the emitted function's name, so both
    // the lookup and the error text below use it.
    const std::string метод = метод_вызова(кг, объект->структура, вызов);
    if (ИтогЗначения итог = закрепить_для_вызова(кг, *вызов.объект, объект->указатель); !итог)
        return неудача(std::move(итог).ошибка());
    // For structure Точка and method длина this looks up `Точка__длина`. The function must have
    // been declared before the call is generated, though its body may still be absent.
    llvm::Function* функция = кг.модуль->getFunction(объект->структура + "__" + метод);
    if (!функция) return неудача(сообщение("метод '{}.{}' не найден", {объект->структура, метод}));
    auto аргументы = сгенерировать_аргументы(кг, вызов.аргументы, функция, 1);
    if (!аргументы) return неудача(std::move(аргументы).ошибка());
    аргументы->insert(аргументы->begin(), объект->указатель);
    llvm::CallInst* результат =
        кг.построитель.CreateCall(функция, *аргументы, функция->getReturnType()->isVoidTy() ? "" : "вызов_метода");
    if (ИтогКода итог = освободить_временные_аргументы(кг, вызов.аргументы, *аргументы); !итог)
        return неудача(std::move(итог).ошибка());
    // Without a recorded signature the return type is unknown and the result is not registered as
    // a temporary.
    const СигнатураВыхода* сигнатура = кг.сигнатуры_функций.найти(функция->getName().str());
    return результат_вызова(кг, результат, сигнатура ? сигнатура->возврат : std::nullopt);
}

}  // namespace

// The signature is looked up under the emitted name, the same key the declaration must have used.
// If there is none, arguments are converted by the LLVM parameter types alone, and a contract
// parameter is not recognised as one.
Итог<std::vector<llvm::Value*>, std::string> сгенерировать_аргументы(Кодогенератор& кг,
                                                                     const std::vector<Выражение>& аргументы,
                                                                     llvm::Function* вызываемая, unsigned первый) {
    const СигнатураВыхода* сигнатура = кг.сигнатуры_функций.найти(вызываемая->getName().str());
    return аргументы_по_типам(кг, аргументы, сигнатура ? &сигнатура->параметры : nullptr,
                              вызываемая->getFunctionType(), первый);
}

// For callers that emit the call themselves. It does nothing when the signature is absent or
// declares no return type, so it may also be called for a void function.
void учесть_результат_вызова(Кодогенератор& кг, llvm::Function* вызываемая, llvm::Value* результат) {
    const СигнатураВыхода* сигнатура = кг.сигнатуры_функций.найти(вызываемая->getName().str());
    if (сигнатура && сигнатура->возврат) запомнить_временное(кг, результат, *сигнатура->возврат);
}

// Tries the kinds of call from the most special to the plain structure method. The order matters:
// each test assumes that the earlier ones have declined.
ИтогЗначения сгенерировать_вызов_метода(Кодогенератор& кг, const ВызовМетода& вызов) {
    // An empty optional means "not a container method". A filled one is final even when it holds
    // an error, so no later path gets to generate the receiver a second time.
    if (std::optional<ИтогЗначения> контейнер = сгенерировать_метод_контейнера(кг, вызов)) return std::move(*контейнер);
    const std::string& метод = вызов.метод;

    // As analysis decides: the liveness test on a weak field, otherwise a method named жива.
    if (метод == "жива" && слабое_поле_структуры(кг, *вызов.объект)) return жива(кг, *вызов.объект);

    // A variable of the same name takes precedence over the module, so the test applies only when
    // no variable is found.
    if (const auto* имя = std::get_if<Выражение::Идентификатор>(&вызов.объект->вид);
        имя && !найти_переменную(кг, имя->имя) && кг.имена_функций_модулей.содержит(ВидПарыИмён{имя->имя, метод}))
        return не_поддержано("вызовы функций модулей через имя модуля");

    // Contract values must leave here: their method is known only at run time, while the path at
    // the end needs a structure's name.
    std::optional<Тип> получатель = статический_тип(кг, *вызов.объект);
    if (const auto* контракт = получатель ? получатель->как<Тип::Контракт>() : nullptr)
        return вызов_через_таблицу(кг, вызов, метод, контракт->имя);
    // Container methods that were not taken above end in a clear message instead of a search for a
    // structure's function.
    const auto вид = static_cast<ВидТипа>(вызов.объект->вид_типа);
    if (вид == ВидТипа::Список || вид == ВидТипа::Словарь || вид == ВидТипа::Канал)
        return не_поддержано("методы контейнеров и каналов");
    return вызов_метода_структуры(кг, вызов);
}

}  // namespace плома
