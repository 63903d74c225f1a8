// Blocks and statements. Every scope a statement opens it also removes, and every loop frame it
// pushes it pops, so after a statement the stacks are as deep as before it. Statements after a
// terminator in the same block are not generated, but their decisions are still consumed, so the
// statements after the block get theirs.
#include "codegen/statements.h"

#include "codegen/arrays.h"
#include "codegen/builtins/builtins.h"
#include "codegen/builtins/containers.h"
#include "codegen/builtins/threads.h"
#include "codegen/casts.h"
#include "codegen/expressions.h"
#include "codegen/fields.h"
#include "codegen/structures.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "codegen/variables.h"
#include "semantic/messages.h"

namespace плома {

namespace {

using О = Оператор;

std::size_t число_присваиваний(const Блок& блок);

std::size_t число_присваиваний(const Оператор& оператор) {
    switch (оператор.вид.index()) {
        case 2: return 1;
        case 4: {
            const auto& если = std::get<О::Если>(оператор.вид);
            return число_присваиваний(если.тогда) + (если.иначе ? число_присваиваний(*если.иначе) : 0);
        }
        case 5: return число_присваиваний(std::get<О::ЦиклДляКаждого>(оператор.вид).тело);
        case 6: return число_присваиваний(std::get<О::ЦиклПока>(оператор.вид).тело);
        case 8: return число_присваиваний(std::get<О::Параллельно>(оператор.вид).тело);
        default: return 0;
    }
}

std::size_t число_присваиваний(const Блок& блок) {
    std::size_t число = 0;
    for (const ОператорВБлоке& о : блок.операторы) число += число_присваиваний(о.оператор);
    return число;
}

// A branch or loop body in a scope of its own; when it falls through, its scope is released and
// it branches to `после`. A loop variable that holds a reference is released with the body's scope,
// so each pass lets go of its element.
ИтогКода тело_в_области(Кодогенератор& кг, const Блок& тело, llvm::BasicBlock* после,
                        const Область::Переменная* переменная_цикла = nullptr) {
    открыть_область(кг);
    if (переменная_цикла)
        добавить_в_область(кг.функция.области.back(), переменная_цикла->first, переменная_цикла->second);
    if (ИтогКода итог = сгенерировать_блок(кг, тело); !итог) return итог;
    if (блок_открыт(кг)) {
        if (ИтогКода итог = отпустить_внутреннюю_область(кг); !итог) return итог;
        кг.построитель.CreateBr(после);
    }
    удалить_область(кг);
    return {};
}

ИтогКода сгенерировать_если(Кодогенератор& кг, const О::Если& если) {
    ИтогЗначения условие = сгенерировать_выражение(кг, если.условие);
    if (!условие) return неудача(std::move(условие).ошибка());
    if (ИтогКода итог = завершить_временные(кг); !итог) return итог;
    auto тогда = новый_блок(кг, "если_тогда", "если");
    auto иначе = новый_блок(кг, "если_иначе", "если");
    auto после = новый_блок(кг, "если_после", "если");
    if (!тогда || !иначе || !после) return неудача(std::string("внутренняя ошибка: 'если' вызван вне тела функции"));
    llvm::IRBuilder<>& п = кг.построитель;
    п.CreateCondBr(*условие, *тогда, *иначе);
    п.SetInsertPoint(*тогда);
    if (ИтогКода итог = тело_в_области(кг, если.тогда, *после); !итог) return итог;
    п.SetInsertPoint(*иначе);
    if (если.иначе) {
        if (ИтогКода итог = тело_в_области(кг, *если.иначе, *после); !итог) return итог;
    } else {
        п.CreateBr(*после);
    }
    п.SetInsertPoint(*после);
    return {};
}

// A loop body: its own scope, and a frame for прервать and продолжить.
ИтогКода тело_цикла(Кодогенератор& кг, const Блок& тело, llvm::BasicBlock* шаг, llvm::BasicBlock* выход,
                    const Область::Переменная* переменная_цикла = nullptr) {
    кг.функция.стек_циклов.push_back(КадрЦикла{шаг, выход, кг.функция.области.size()});
    ИтогКода итог = тело_в_области(кг, тело, шаг, переменная_цикла);
    кг.функция.стек_циклов.pop_back();
    return итог;
}

ИтогКода сгенерировать_пока(Кодогенератор& кг, const О::ЦиклПока& пока) {
    auto условие_блок = новый_блок(кг, "пока_условие", "пока");
    auto тело = новый_блок(кг, "пока_тело", "пока");
    auto шаг = новый_блок(кг, "пока_продолжить", "пока");
    auto после = новый_блок(кг, "пока_после", "пока");
    if (!условие_блок || !тело || !шаг || !после)
        return неудача(std::string("внутренняя ошибка: 'пока' вызван вне тела функции"));
    llvm::IRBuilder<>& п = кг.построитель;
    п.CreateBr(*условие_блок);
    п.SetInsertPoint(*условие_блок);
    ИтогЗначения условие = сгенерировать_выражение(кг, пока.условие);
    if (!условие) return неудача(std::move(условие).ошибка());
    if (ИтогКода итог = завершить_временные(кг); !итог) return итог;
    п.CreateCondBr(*условие, *тело, *после);
    п.SetInsertPoint(*тело);
    // Every pass of a deterministic thread's loop starts with a yield point: a loop that waits
    // for something another thread does lets that thread run.
    if (ИтогКода итог = сгенерировать_точку_уступки(кг); !итог) return итог;
    if (ИтогКода итог = тело_цикла(кг, пока.тело, *шаг, *после); !итог) return итог;
    п.SetInsertPoint(*шаг);
    п.CreateBr(*условие_блок);
    п.SetInsertPoint(*после);
    return {};
}

// `для каждого` over a fixed array; the loop variable lives in a scope around the loop, so an outer
// variable of the same name is back after it. That scope also keeps what the collection's
// expression made (f().точки) until the loop ends. An element holding references is retained for
// its pass and released with the body's scope.
ИтогКода сгенерировать_для_каждого(Кодогенератор& кг, const О::ЦиклДляКаждого& цикл) {
    if (std::optional<ИтогКода> по_списку = сгенерировать_для_каждого_по_списку(кг, цикл)) return std::move(*по_списку);
    auto место = адрес_массива(кг, цикл.коллекция);
    if (!место) return неудача(std::move(место).ошибка());
    std::optional<Тип> элемент;
    if (std::optional<Тип> коллекция = статический_тип(кг, цикл.коллекция))
        if (const auto* массив = коллекция->как<Тип::Массив>(); массив && считается(*массив->элемент))
            элемент = *массив->элемент;
    llvm::IRBuilder<>& п = кг.построитель;
    auto индекс = создать_alloca_во_входе(кг, п.getInt64Ty(), "для_каждого_индекс");
    if (!индекс) return неудача(std::move(индекс).ошибка());
    п.CreateStore(п.getInt64(0), *индекс);
    auto переменная = создать_alloca_во_входе(кг, место->тип_элемента, цикл.переменная);
    if (!переменная) return неудача(std::move(переменная).ошибка());
    // Over an array of arrays the loop variable is an array itself.
    ВидХранения вид{ВидХранения::Простой{}};
    if (auto* внутренний = llvm::dyn_cast<llvm::ArrayType>(место->тип_элемента))
        вид = ВидХранения{ВидХранения::Массив{внутренний->getElementType(), std::nullopt,
                                               static_cast<std::uint32_t>(внутренний->getNumElements())}};
    открыть_область(кг);
    if (ИтогКода итог = перенести_временные_в_область(кг); !итог) return итог;
    ЗаписьПеременной запись{место->тип_элемента, *переменная, std::move(вид)};
    if (элемент) {
        auto вид_элемента = вид_хранения_типа(кг, *элемент);
        if (!вид_элемента) return неудача(std::move(вид_элемента).ошибка());
        запись.вид = std::move(*вид_элемента);
        запись.тип = элемент;
    }
    объявить_переменную(кг, цикл.переменная, запись);
    const Область::Переменная переменная_цикла{цикл.переменная, запись};
    // A text loop variable holds a copy of each element and frees it when its iteration ends.
    const bool тексты = static_cast<ВидТипа>(цикл.коллекция.вид_содержимого) == ВидТипа::Текст;
    if (тексты)
        if (ИтогКода итог = завести_владение(кг, цикл.переменная); !итог) return итог;
    const std::size_t область_переменной = кг.функция.области.size() - 1;

    auto условие = новый_блок(кг, "для_каждого_условие", "для каждого");
    auto тело = новый_блок(кг, "для_каждого_тело", "для каждого");
    auto шаг = новый_блок(кг, "для_каждого_продолжить", "для каждого");
    auto после = новый_блок(кг, "для_каждого_после", "для каждого");
    if (!условие || !тело || !шаг || !после)
        return неудача(std::string("внутренняя ошибка: 'для каждого' вызван вне тела функции"));
    п.CreateBr(*условие);
    п.SetInsertPoint(*условие);
    llvm::Value* текущий = п.CreateLoad(п.getInt64Ty(), *индекс, "индекс");
    п.CreateCondBr(п.CreateICmpSLT(текущий, п.getInt64(место->длина), "условие_цикла"), *тело, *после);
    п.SetInsertPoint(*тело);
    auto* тип = llvm::ArrayType::get(место->тип_элемента, место->длина);
    llvm::Value* адрес = п.CreateGEP(тип, место->адрес, {п.getInt64(0), текущий}, "адрес_элемента");
    llvm::Value* значение = п.CreateLoad(место->тип_элемента, адрес, "элемент");
    if (элемент)
        if (ИтогКода итог = удержать_значение(кг, п, значение, *элемент); !итог) return итог;
    if (тексты) {
        ИтогЗначения копия = копия_текста(кг, значение, "копия_элемента");
        if (!копия) return неудача(std::move(копия).ошибка());
        значение = *копия;
        п.CreateStore(п.getTrue(), найти_переменную(кг, цикл.переменная)->флаг_владения);
    }
    п.CreateStore(значение, *переменная);
    if (ИтогКода итог = тело_цикла(кг, цикл.тело, *шаг, *после, элемент ? &переменная_цикла : nullptr); !итог)
        return итог;
    п.SetInsertPoint(*шаг);
    if (ИтогКода итог = освободить_тексты_по_флагам(кг, кг.функция.области[область_переменной].тексты, nullptr); !итог)
        return итог;
    п.CreateStore(п.CreateAdd(текущий, п.getInt64(1), "индекс_плюс_один"), *индекс);
    п.CreateBr(*условие);
    п.SetInsertPoint(*после);
    // After прервать the last element's copy (or retained object) is still held.
    if (ИтогКода итог = отпустить_внутреннюю_область(кг); !итог) return итог;
    удалить_область(кг);
    return {};
}

ИтогКода сгенерировать_вернуть(Кодогенератор& кг, const О::Вернуть& вернуть) {
    // In a thread block (analysis allows no value there) it ends the thread.
    if (это_функция_потока(кг)) return завершить_поток(кг);
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* значение = nullptr;
    if (вернуть.значение) {
        llvm::Type* тип = кг.функция.текущая_функция->getReturnType();
        ИтогЗначения итог = значение_для_возврата(кг, *вернуть.значение, тип);
        if (!итог) return неудача(std::move(итог).ошибка());
        значение = *итог;
    }
    // The value is computed before the releases: a returned field of a local is still alive.
    if (ИтогКода итог = освободить_при_выходе_из_области(кг, вернуть.значение ? &*вернуть.значение : nullptr); !итог)
        return итог;
    if (значение) {
        п.CreateRet(значение);
    } else {
        п.CreateRetVoid();
    }
    return {};
}

ИтогКода сгенерировать_переход(Кодогенератор& кг, bool прервать) {
    if (кг.функция.стек_циклов.empty())
        return неудача(std::string(прервать ? "внутренняя ошибка: 'прервать' вне цикла (должно быть отловлено семантикой раньше)"
                                            : "внутренняя ошибка: 'продолжить' вне цикла (должно быть отловлено семантикой раньше)"));
    const КадрЦикла кадр = кг.функция.стек_циклов.back();
    if (ИтогКода итог = отпустить_области_с_глубины(кг, кадр.глубина_областей); !итог) return итог;
    кг.построитель.CreateBr(прервать ? кадр.блок_выхода : кадр.блок_продолжения);
    return {};
}

}  // namespace

ИтогКода сгенерировать_тело_цикла(Кодогенератор& кг, const Блок& тело, llvm::BasicBlock* шаг, llvm::BasicBlock* выход,
                                  const Область::Переменная* переменная_цикла) {
    return тело_цикла(кг, тело, шаг, выход, переменная_цикла);
}

ИтогКода сгенерировать_блок(Кодогенератор& кг, const Блок& блок) {
    const std::vector<std::optional<std::uint64_t>> партии = размеры_партий(блок);
    for (std::size_t i = 0; i < блок.операторы.size(); ++i) {
        const ОператорВБлоке& о = блок.операторы[i];
        кг.размер_партии = партии[i];
        if (!блок_открыт(кг)) {
            кг.курсор_решений.позиция += число_присваиваний(о.оператор);
            continue;
        }
        кг.текущая_строка = о.строка;
        отметить_строку_отладки(кг, о.строка);
        if (ИтогКода итог = сгенерировать_оператор(кг, о.оператор); !итог) return итог;
        if (ИтогКода итог = завершить_временные(кг); !итог) return итог;
    }
    return {};
}

ИтогКода сгенерировать_оператор(Кодогенератор& кг, const Оператор& оператор) {
    switch (оператор.вид.index()) {
        case 0: {
            const auto& о = std::get<О::ОбъявлениеСТипом>(оператор.вид);
            return сгенерировать_объявление(кг, о.тип, о.имя, о.значение, false);
        }
        case 1: {
            const auto& о = std::get<О::ОбъявлениеНеизменное>(оператор.вид);
            return сгенерировать_объявление(кг, о.тип, о.имя, о.значение, true);
        }
        case 2: {
            auto решение = следующее_решение(кг);
            if (!решение) return неудача(std::move(решение).ошибка());
            const auto& о = std::get<О::Присваивание>(оператор.вид);
            return сгенерировать_присваивание(кг, *решение, о.место, о.значение);
        }
        case 3: {
            // A discarded value: what it owns (the text a call returned) is freed.
            const Выражение& выражение = std::get<О::ВыражениеОператор>(оператор.вид).выражение;
            ИтогЗначения значение = сгенерировать_выражение(кг, выражение);
            if (!значение) return неудача(std::move(значение).ошибка());
            if (!блок_открыт(кг)) return {};
            return освободить_временный_текст(кг, выражение, *значение);
        }
        case 4: return сгенерировать_если(кг, std::get<О::Если>(оператор.вид));
        case 5: return сгенерировать_для_каждого(кг, std::get<О::ЦиклДляКаждого>(оператор.вид));
        case 6: return сгенерировать_пока(кг, std::get<О::ЦиклПока>(оператор.вид));
        case 7: return сгенерировать_вернуть(кг, std::get<О::Вернуть>(оператор.вид));
        case 8: {
            const auto& параллельно = std::get<О::Параллельно>(оператор.вид);
            return сгенерировать_параллельный_блок(кг, параллельно.тело, параллельно.детерминировано);
        }
        case 9: return сгенерировать_переход(кг, true);
        default: return сгенерировать_переход(кг, false);
    }
}

}  // namespace плома
