// The context's construction and the small services every generator shares: entry-block slots, text
// constants, lookups of the runtime interface, new blocks, the decision cursor and scopes.
#include "codegen/context.h"

#include "codegen/builtins/containers.h"
#include "codegen/runtime.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

// Ties the builder to the same LLVM context as the generator. The module is attached later, by
// новый_кодогенератор.
Кодогенератор::Кодогенератор(llvm::LLVMContext& к) : контекст(к), построитель(к) {}

namespace {

// Structure types in two passes: every name first, so a field may name a structure declared later.
ИтогКода зарегистрировать_структуры(Кодогенератор& кг) {
    for (const auto& [имя, поля] : кг.поля_структур) {
        // The type is created without a body, which is enough for other structures to refer to it;
        // the second pass fills the body in.
        ОписаниеСтруктуры описание{llvm::StructType::create(кг.контекст, имя), {}};
        for (const ТипПоля& поле : поля) описание.поля.push_back(поле.имя);
        кг.типы_структур.положить(имя, std::move(описание));
    }
    for (const auto& [имя, поля] : кг.поля_структур) {
        llvm::Type* счётчик = llvm::Type::getInt64Ty(кг.контекст);
        // Two 64-bit fields precede the declared ones, so the declared field with index 0 is
        // element 2 of the LLVM structure. Code that turns a position in описание.поля into an
        // element index has to add 2.
        std::vector<llvm::Type*> тело{счётчик, счётчик};
        for (const ТипПоля& поле : поля) {
            ИтогТипаLLVM тип = тип_контейнера(кг, поле.тип);
            if (!тип) return неудача(std::move(тип).ошибка());
            тело.push_back(*тип);
        }
        ОписаниеСтруктуры* описание = кг.типы_структур.найти(имя);
        if (!описание) return неудача(сообщение("внутренняя ошибка: структура '{}' потеряна между проходами регистрации", {имя}));
        // The false means not packed: fields are padded to their alignment by the module's data
        // layout.
        описание->тип->setBody(тело, false);
    }
    return {};
}

}  // namespace

// The steps depend on each other: the layout is set before types are derived from it, and the
// tables are moved in before registration reads them. On failure the partly built generator is
// destroyed with its unique_ptr and the caller gets the message.
Итог<std::unique_ptr<Кодогенератор>, std::string> новый_кодогенератор(
    llvm::LLVMContext& контекст, std::string_view имя_модуля, ПередачаКодогенерации& передача, const ЦельСборки& цель,
    const std::optional<std::string>& путь_отладки) {
    auto кг = std::make_unique<Кодогенератор>(контекст);
    кг->модуль = std::make_unique<llvm::Module>(llvm::StringRef(имя_модуля.data(), имя_модуля.size()), контекст);
    кг->модуль->setTargetTriple(цель.тройка);
    // Without a target machine the module keeps LLVM's default layout.
    if (цель.машина) кг->модуль->setDataLayout(цель.машина->createDataLayout());
    // Read from the layout, so it must follow the line that sets it; otherwise the size type would
    // not match the target's pointers.
    кг->тип_размера = кг->модуль->getDataLayout().getIntPtrType(контекст);
    if (путь_отладки) включить_отладку(*кг, *путь_отладки);

    // The tables are moved, not copied, so передача no longer holds them afterwards. The list
    // element types and dictionary pairs are left in place, because registering the containers
    // below still reads them from there.
    кг->курсор_решений.решения = std::move(передача.решения);
    кг->поля_структур = std::move(передача.поля_структур);
    кг->структуры_из_методов = std::move(передача.структуры_возврата_методов);
    кг->структуры_из_функций = std::move(передача.структуры_возврата_функций);
    кг->функции_с_новым_текстом = std::move(передача.функции_с_новым_текстом);
    кг->методы_с_новым_текстом = std::move(передача.методы_с_новым_текстом);
    кг->имена_обобщённых_структур = std::move(передача.имена_обобщённых_структур);
    кг->имена_обобщённых_функций = std::move(передача.имена_обобщённых_функций);
    кг->имена_функций_модулей = std::move(передача.имена_функций_модулей);
    кг->единственный_модуль_функции = std::move(передача.единственный_модуль_функции);
    кг->реальные_имена = std::move(передача.реальные_имена);
    кг->слабые_поля = std::move(передача.слабые_поля);

    объявить_интерфейс_среды(*кг);
    if (ИтогКода структуры = зарегистрировать_структуры(*кг); !структуры) return неудача(std::move(структуры).ошибка());
    if (ИтогКода контейнеры = зарегистрировать_типы_контейнеров(*кг, передача.типы_элементов_списков,
                                                               передача.пары_типов_словарей);
        !контейнеры)
        return неудача(std::move(контейнеры).ошибка());
    return кг;
}

// False both when the builder has no position and when the block already ends in a branch or
// return. Nothing may follow a terminator in a block, so this tells whether more code can be
// added.
bool блок_открыт(const Кодогенератор& кг) {
    const llvm::BasicBlock* блок = кг.построитель.GetInsertBlock();
    return блок && !блок->getTerminator();
}

Итог<llvm::AllocaInst*, std::string> создать_alloca_во_входе(Кодогенератор& кг, llvm::Type* тип,
                                                             std::string_view имя) {
    llvm::Function* функция = кг.функция.текущая_функция;
    if (!функция || !кг.построитель.GetInsertBlock())
        return неудача(сообщение("внутренняя ошибка: alloca для '{}' создаётся вне тела функции", {имя}));
    if (функция->empty()) return неудача(std::string("внутренняя ошибка: у функции нет ни одного базового блока"));
    llvm::BasicBlock& вход = функция->getEntryBlock();
    // A separate builder leaves the position of кг.построитель untouched. In the entry block the
    // slot is allocated once per call and is available to all later code; allocated inside a loop,
    // it would take new stack on each pass.
    llvm::IRBuilder<> у_входа(&вход, вход.begin());
    return у_входа.CreateAlloca(тип, nullptr, llvm::StringRef(имя.data(), имя.size()));
}

ИтогЗначения создать_текстовую_константу(Кодогенератор& кг, std::string_view текст) {
    if (!кг.построитель.GetInsertBlock())
        return неудача(std::string("ошибка создания строковой константы: UnsetPosition"));
    // Raised on each call, so equal texts still get separate globals with different names.
    ++кг.счётчик_текстовых_констант;
    const std::string имя = "текст_" + std::to_string(кг.счётчик_текстовых_констант);
    // The text is cut at its first zero byte, where a C string ends. Without one, find gives npos
    // and substr keeps the whole text. getString then adds the closing zero itself.
    const std::string_view до_нуля = текст.substr(0, текст.find('\0'));
    llvm::Constant* байты = llvm::ConstantDataArray::getString(кг.контекст, llvm::StringRef(до_нуля.data(), до_нуля.size()));
    // The constructor puts the global into the module, which owns it from then on, so there is no
    // matching delete.
    auto* глобальная = new llvm::GlobalVariable(*кг.модуль, байты->getType(), true, llvm::GlobalValue::PrivateLinkage,
                                               байты, имя);
    // Declares that the address itself has no meaning, which lets LLVM merge constants with equal
    // contents.
    глобальная->setUnnamedAddr(llvm::GlobalValue::UnnamedAddr::Global);
    глобальная->setAlignment(llvm::Align(1));
    return static_cast<llvm::Value*>(глобальная);
}

// Only looks the function up and never declares it: a name that объявить_интерфейс_среды did not
// add, and no generator added since, ends in an error instead of a null pointer.
Итог<llvm::Function*, std::string> функция_среды(Кодогенератор& кг, std::string_view имя) {
    if (llvm::Function* функция = кг.модуль->getFunction(llvm::StringRef(имя.data(), имя.size()))) return функция;
    return неудача(сообщение("внутренняя ошибка: {} не была объявлена", {имя}));
}

Итог<llvm::GlobalVariable*, std::string> глобальная_среды(Кодогенератор& кг, std::string_view имя) {
    // The true also admits globals with internal or private linkage, which the lookup skips by
    // default.
    if (llvm::GlobalVariable* глобальная = кг.модуль->getGlobalVariable(llvm::StringRef(имя.data(), имя.size()), true))
        return глобальная;
    return неудача(сообщение("внутренняя ошибка: {} не была объявлена", {имя}));
}

Итог<llvm::BasicBlock*, std::string> новый_блок(Кодогенератор& кг, std::string_view имя, std::string_view кто) {
    if (!кг.функция.текущая_функция) return неудача(сообщение("внутренняя ошибка: '{}' вызван вне тела функции", {кто}));
    // The block is appended to the end of the current function, but the builder stays where it
    // was; the caller has to branch to the block and move the builder into it.
    return llvm::BasicBlock::Create(кг.контекст, llvm::StringRef(имя.data(), имя.size()), кг.функция.текущая_функция);
}

Итог<РешениеПрисваивания, std::string> следующее_решение(Кодогенератор& кг) {
    КурсорРешений& курсор = кг.курсор_решений;
    if (курсор.позиция >= курсор.решения.size())
        return неудача(std::string("внутренняя ошибка: закончились решения семантического анализатора раньше, чем ожидал "
                                   "кодогенератор — порядок обхода AST разошёлся между анализатором и кодогенератором"));
    // Each call uses up one decision. Generators must therefore ask exactly once for each
    // assignment the analyzer recorded, in the same order: one skipped or repeated call hands
    // every later assignment its neighbour's decision.
    return курсор.решения[курсор.позиция++];
}

void открыть_область(Кодогенератор& кг) { кг.функция.области.emplace_back(); }

// Restores the name table as it was when the scope was opened; it emits no code. Without an open
// scope it does nothing.
void удалить_область(Кодогенератор& кг) {
    auto& области = кг.функция.области;
    if (области.empty()) return;
    // Later declarations of a name in the same scope hid the earlier ones: undo newest first.
    auto& скрытые = области.back().скрытые;
    // Suppose x is A outside and the scope declares it as B, then as C. The list holds A, then B;
    // going backwards restores B and then A, while going forwards would leave B visible.
    for (auto it = скрытые.rbegin(); it != скрытые.rend(); ++it) {
        if (it->second) {
            кг.функция.переменные.положить(it->first, std::move(*it->second));
        } else if (ЗаписьПеременной* запись = кг.функция.переменные.найти(it->first)) {
            // Tables do not erase: an unknown-again name keeps a record nothing can reach, since
            // analysis refuses uses of a name outside its scope.
            *запись = ЗаписьПеременной{};
        }
    }
    // Removed only after the loop, since скрытые refers to the list inside this scope.
    области.pop_back();
}

void объявить_переменную(Кодогенератор& кг, const std::string& имя, ЗаписьПеременной запись,
                         unsigned номер_параметра) {
    // Outside any scope nothing is remembered, so no closing scope will undo the declaration.
    if (!кг.функция.области.empty()) {
        const ЗаписьПеременной* прежняя = кг.функция.переменные.найти(имя);
        std::optional<ЗаписьПеременной> скрытая;
        // The old record is copied before the new one replaces it below. A record without a slot
        // is the blank left by удалить_область, so it counts as no earlier variable.
        if (прежняя && прежняя->ячейка) скрытая = *прежняя;
        кг.функция.области.back().скрытые.emplace_back(имя, std::move(скрытая));
    }
    описать_переменную_отладки(кг, имя, кг.функция.переменные.положить(имя, std::move(запись)), номер_параметра);
}

// A blank record left by a closed scope is reported as null, the same as a name that was never
// declared.
const ЗаписьПеременной* найти_переменную(const Кодогенератор& кг, std::string_view имя) {
    const ЗаписьПеременной* запись = кг.функция.переменные.найти(имя);
    return запись && запись->ячейка ? запись : nullptr;
}

}  // namespace плома
