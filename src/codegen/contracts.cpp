// Contract values {object, method table}. The table is the only run-time sign of the object's
// structure: releasing a contract value compares it with the table of every structure that
// implements the contract, in ascending order of structure name, to find the finishing function.
#include "codegen/contracts.h"

#include <algorithm>

#include "codegen/expressions.h"
#include "codegen/fields.h"
#include "codegen/structures.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

// Builds and takes apart two-part contract values for the generators that convert, release or
// compare them. Conversion picks the method table at compile time from the object's structure and
// stores it beside the object pointer. Release reads both parts back: the pointer leads to the
// count, and the table selects the finishing function once that count is zero. Comparison looks at
// the object pointer alone. The table registry is shared by building and release, so the tables of
// a contract must be registered before either is generated for it.
ИтогЗначения собрать_ссылку_на_контракт(Кодогенератор& кг, llvm::Value* объект, const std::string& структура,
                                        const std::string& контракт) {
    llvm::GlobalVariable* const* таблица = кг.таблицы_контрактов.найти(ВидПарыИмён{структура, контракт});
    // The key is ordered structure first, contract second; release reads it back the same way.
    if (!таблица)
        return неудача(сообщение("внутренняя ошибка: vtable для '{}' : '{}' не была сгенерирована заранее",
                                 {структура, контракт}));
    llvm::IRBuilder<>& п = кг.построитель;
    // The undefined start value is harmless because both of its fields are filled below.
    llvm::Value* значение = llvm::UndefValue::get(тип_ссылки_на_контракт(кг));
    значение = п.CreateInsertValue(значение, объект, 0, "вставить_данные");
    return п.CreateInsertValue(значение, *таблица, 1, "вставить_vtable");
}

ИтогЗначения привести_к_контракту(Кодогенератор& кг, const Выражение& выражение, const std::string& контракт) {
    std::optional<Тип> тип = статический_тип(кг, выражение);
    if (тип && тип->есть<Тип::Контракт>()) return сгенерировать_выражение(кг, выражение);
    // The field chain yields the structure's name along with the pointer; that name is needed now,
    // since it selects the table.
    auto объект = сгенерировать_цепочку_полей(кг, выражение);
    if (!объект) return неудача(std::move(объект).ошибка());
    return собрать_ссылку_на_контракт(кг, объект->указатель, объект->структура, контракт);
}

// Emits through `п`, not the context's own builder, and splits the current block. On success with
// at least one implementation, `п` is left in the closing block, where the caller's next
// instructions belong.
ИтогКода отпустить_значение_контракта(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* значение,
                                      const std::string& контракт) {
    std::vector<std::pair<std::string, llvm::GlobalVariable*>> реализации;
    for (const auto& [ключ, таблица] : кг.таблицы_контрактов)
        if (ключ.второе == контракт) реализации.emplace_back(ключ.первое, таблица);
    // With no implementing structure nothing is emitted, not even the count's decrease.
    if (реализации.empty()) return {};
    // Sorting keeps the order of the emitted tests independent of the registry's iteration order.
    std::sort(реализации.begin(), реализации.end(),
              [](const auto& а, const auto& б) { return а.first < б.first; });
    // The new blocks need a parent function, which is reached through the builder's block.
    if (!п.GetInsertBlock())
        return неудача(std::string("внутренняя ошибка: освобождение контрактной переменной вне тела функции"));
    llvm::Function* функция = п.GetInsertBlock()->getParent();
    llvm::LLVMContext& к = п.getContext();

    llvm::Value* данные = п.CreateExtractValue(значение, 0, "данные_контракта_для_освобождения");
    llvm::Value* таблица = п.CreateExtractValue(значение, 1, "vtable_контракта_для_освобождения");
    llvm::BasicBlock* выбрать = llvm::BasicBlock::Create(к, "arc_освободить", функция);
    llvm::BasicBlock* конец = llvm::BasicBlock::Create(к, "arc_контракт_конец", функция);
    // A failed result's contract value has no object.
    llvm::BasicBlock* считать = llvm::BasicBlock::Create(к, "arc_контракт_не_пуст", функция);
    п.CreateCondBr(п.CreateIsNull(данные, "контракт_пуст"), конец, считать);
    п.SetInsertPoint(считать);
    // Every object starts with its strong count, whatever its structure: the count goes down here,
    // and only an object that is finished needs its structure.
    llvm::Type* i64 = п.getInt64Ty();
    llvm::Value* адрес = п.CreateStructGEP(llvm::StructType::get(к, {i64, i64}), данные, 0, "адрес_счётчика");
    // The test uses the value this update returns, not a second load, since another thread could
    // change the count in between. A count of 2 becomes 1 and goes to the end; 1 becomes 0 and
    // goes to the table tests.
    llvm::Value* новый = изменить_счётчик(кг, п, адрес, -1, "текущий_счётчик", "новый_счётчик");
    п.CreateCondBr(п.CreateICmpEQ(новый, п.getInt64(0), "счётчик_ноль"), выбрать, конец);
    п.SetInsertPoint(выбрать);
    // Builds a chain of tests. With two implementations, the first mismatch leads to a new block
    // and the second straight to the end, so the last round also leaves `п` there.
    for (std::size_t i = 0; i < реализации.size(); ++i) {
        auto завершить = функция_освобождения(кг, реализации[i].first);
        if (!завершить)
            return неудача(сообщение("внутренняя ошибка: структура '{}' с vtable не найдена при освобождении контракта",
                                     {реализации[i].first}));
        llvm::BasicBlock* совпало = llvm::BasicBlock::Create(к, "arc_контракт_совпало", функция);
        llvm::BasicBlock* дальше = i + 1 < реализации.size()
                                       ? llvm::BasicBlock::Create(к, "arc_контракт_проверить_следующий", функция)
                                       : конец;
        п.CreateCondBr(п.CreateICmpEQ(таблица, реализации[i].second, "vtable_совпадает"), совпало, дальше);
        п.SetInsertPoint(совпало);
        п.CreateCall(*завершить, {данные});
        п.CreateBr(конец);
        п.SetInsertPoint(дальше);
    }
    return {};
}

ИтогЗначения сравнить_объекты(Кодогенератор& кг, const Выражение::Бинарное& бинарное) {
    using О = БинарныйОператор;
    if (бинарное.оператор != О::Равно && бинарное.оператор != О::НеРавно)
        return неудача(сообщение("внутренняя ошибка: оператор {} над структурами или контрактами — семантика должна была "
                                 "отклонить это раньше",
                                 {отладочный_текст(бинарное.оператор)}));
    // Both operands are generated, left before right, so their side effects keep source order.
    ИтогЗначения левое = сгенерировать_выражение(кг, *бинарное.левое);
    if (!левое) return левое;
    ИтогЗначения правое = сгенерировать_выражение(кг, *бинарное.правое);
    if (!правое) return правое;
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* л = *левое;
    llvm::Value* пр = *правое;
    // A contract value is the same object as another when their objects are.
    if (л->getType()->isStructTy()) л = п.CreateExtractValue(л, 0, "данные_слева");
    if (пр->getType()->isStructTy()) пр = п.CreateExtractValue(пр, 0, "данные_справа");
    return бинарное.оператор == О::Равно ? п.CreateICmpEQ(л, пр, "равно") : п.CreateICmpNE(л, пр, "неравно");
}

}  // namespace плома
