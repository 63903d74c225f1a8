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
#include "codegen/index_checks.h"
#include "codegen/runtime.h"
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
    const std::vector<std::string> непустые = кг.функция.непустые_переменные;
    if (ИтогКода итог = тело_в_области(кг, если.тогда, *после); !итог) return итог;
    кг.функция.непустые_переменные = непустые;
    п.SetInsertPoint(*иначе);
    if (если.иначе) {
        if (ИтогКода итог = тело_в_области(кг, *если.иначе, *после); !итог) return итог;
    } else {
        п.CreateBr(*после);
    }
    п.SetInsertPoint(*после);
    // The condition ran on every path to here.
    кг.функция.непустые_переменные = непустые;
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

// The variables a statement may give a new value to, those it declares among them; `все` when it
// may reach any (a thread block).
void записываемые(const Оператор& оператор, std::vector<std::string>& имена, bool& все);

void записываемые(const Блок& блок, std::vector<std::string>& имена, bool& все) {
    for (const ОператорВБлоке& о : блок.операторы) записываемые(о.оператор, имена, все);
}

void записываемые(const Оператор& оператор, std::vector<std::string>& имена, bool& все) {
    if (const auto* объявление = std::get_if<О::ОбъявлениеСТипом>(&оператор.вид)) {
        имена.push_back(объявление->имя);
    } else if (const auto* неизменное = std::get_if<О::ОбъявлениеНеизменное>(&оператор.вид)) {
        имена.push_back(неизменное->имя);
    } else if (const auto* присваивание = std::get_if<О::Присваивание>(&оператор.вид)) {
        const Место* место = &присваивание->место;
        while (const auto* индекс = std::get_if<Место::Индекс>(&место->вид)) место = &*индекс->массив;
        if (const auto* имя = std::get_if<Место::Имя>(&место->вид)) имена.push_back(имя->имя);
    } else if (const auto* если = std::get_if<О::Если>(&оператор.вид)) {
        записываемые(если->тогда, имена, все);
        if (если->иначе) записываемые(*если->иначе, имена, все);
    } else if (const auto* пока = std::get_if<О::ЦиклПока>(&оператор.вид)) {
        записываемые(пока->тело, имена, все);
    } else if (const auto* для = std::get_if<О::ЦиклДляКаждого>(&оператор.вид)) {
        имена.push_back(для->переменная);
        записываемые(для->тело, имена, все);
    } else if (std::holds_alternative<О::Параллельно>(оператор.вид)) {
        все = true;
    }
}

// What is known of variables not being null holds after a statement for those it does not assign.
// A loop keeps nothing it learnt inside: its body may not run; `если` keeps what its condition
// learnt.
class ЗнаниеОНепустых {
public:
    ЗнаниеОНепустых(Кодогенератор& кг, const Оператор& оператор) : кг_(кг) {
        записываемые(оператор, имена_, все_);
        if (!std::holds_alternative<О::ЦиклПока>(оператор.вид) && !std::holds_alternative<О::ЦиклДляКаждого>(оператор.вид))
            return;
        // A loop's body comes back to its start after assigning what it assigns.
        забыть();
        до_ = кг.функция.непустые_переменные;
        составной_ = true;
    }
    ~ЗнаниеОНепустых() {
        if (составной_) кг_.функция.непустые_переменные = std::move(до_);
        забыть();
    }
    ЗнаниеОНепустых(const ЗнаниеОНепустых&) = delete;
    ЗнаниеОНепустых& operator=(const ЗнаниеОНепустых&) = delete;

private:
    Кодогенератор& кг_;
    std::vector<std::string> имена_;
    bool все_ = false;
    bool составной_ = false;
    std::vector<std::string> до_;

    void забыть() {
        std::vector<std::string>& непустые = кг_.функция.непустые_переменные;
        if (все_) непустые.clear();
        std::erase_if(непустые, [&](const std::string& имя) {
            return std::find(имена_.begin(), имена_.end(), имя) != имена_.end();
        });
    }
};

// `пока (и < N)` over a plain integer variable whose body begins by checking и against an array of
// at least N elements.
struct ВходПоИндексу {
    const Выражение* индекс = nullptr;
    std::uint64_t граница = 0;  // N
    std::uint64_t длина = 0;    // of the array the body checks first
    std::uint64_t строка = 0;   // of the body's first statement
};

std::optional<ВходПоИндексу> вход_по_индексу(Кодогенератор& кг, const О::ЦиклПока& пока) {
    // A yield point between the condition and the body could let another thread in.
    if (пока.тело.операторы.empty() || это_функция_потока(кг) || кг.функция.детерм_индекс_потока) return std::nullopt;
    const auto* сравнение = std::get_if<Выражение::Бинарное>(&пока.условие.вид);
    if (!сравнение || сравнение->оператор != БинарныйОператор::Меньше) return std::nullopt;
    const auto* имя = std::get_if<Выражение::Идентификатор>(&сравнение->левое->вид);
    const auto* граница = std::get_if<Выражение::ЦелоеЛит>(&сравнение->правое->вид);
    const ЗаписьПеременной* запись = имя ? найти_переменную(кг, имя->имя) : nullptr;
    if (!граница || !запись || !запись->тип_ячейки->isIntegerTy() || граница->значение <= 0) return std::nullopt;
    // The bound must keep its value in the variable's type for the two comparisons to agree.
    const unsigned ширина = запись->тип_ячейки->getIntegerBitWidth();
    if (ширина < 64 && граница->значение >= (std::int64_t{1} << (ширина - 1))) return std::nullopt;
    const ОператорВБлоке& первый = пока.тело.операторы.front();
    const auto проверка = первая_проверка_заранее(кг, первый.оператор);
    const auto* проверяемое = проверка ? std::get_if<Выражение::Идентификатор>(&проверка->first->вид) : nullptr;
    if (!проверяемое || проверяемое->имя != имя->имя || проверка->second < static_cast<std::uint64_t>(граница->значение))
        return std::nullopt;
    return ВходПоИндексу{&*сравнение->левое, static_cast<std::uint64_t>(граница->значение), проверка->second,
                         первый.строка};
}

// The loop's condition for `вход`: one unsigned comparison ends the loop and proves the index in
// bounds for the body. A negative index, for which the condition holds, fails at once, as the
// body's first check would.
ИтогКода условие_входа_по_индексу(Кодогенератор& кг, const ВходПоИндексу& вход, llvm::BasicBlock* тело,
                                  llvm::BasicBlock* после) {
    llvm::IRBuilder<>& п = кг.построитель;
    const bool без_знака = беззнаковое(*вход.индекс);
    // Loaded again in the cold blocks, so that at -O0 no pass of the loop spills it.
    auto широкий = [&]() -> ИтогЗначения {
        ИтогЗначения значение = сгенерировать_выражение(кг, *вход.индекс);
        if (!значение) return значение;
        return п.CreateIntCast(*значение, п.getInt64Ty(), !без_знака, "индекс_цикла");
    };
    ИтогЗначения индекс = широкий();
    if (!индекс) return неудача(std::move(индекс).ошибка());
    llvm::Value* в_границах = п.CreateICmpULT(*индекс, п.getInt64(вход.граница), "индекс_цикла_в_границах");
    if (без_знака) {
        п.CreateCondBr(в_границах, тело, после);
        return {};
    }
    auto отрицательный = новый_блок(кг, "пока_индекс_вне", "пока");
    auto отказ = новый_блок(кг, "пока_индекс_отказ", "пока");
    if (!отрицательный || !отказ) return неудача(std::string("внутренняя ошибка: 'пока' вызван вне тела функции"));
    п.CreateCondBr(в_границах, тело, *отрицательный);
    п.SetInsertPoint(*отрицательный);
    ИтогЗначения снова = широкий();
    if (!снова) return неудача(std::move(снова).ошибка());
    п.CreateCondBr(п.CreateICmpSLT(*снова, п.getInt64(вход.граница), "индекс_цикла_отрицателен"), *отказ, после);
    п.SetInsertPoint(*отказ);
    ИтогЗначения для_сообщения = широкий();
    if (!для_сообщения) return неудача(std::move(для_сообщения).ошибка());
    отказать_по_индексу(кг, *для_сообщения, вход.длина, false, вход.строка);
    return {};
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
    if (ИтогКода итог = проверить_индексы_условия_цикла(кг, пока.условие); !итог) return итог;
    if (const std::optional<ВходПоИндексу> вход = вход_по_индексу(кг, пока)) {
        if (ИтогКода итог = условие_входа_по_индексу(кг, *вход, *тело, *после); !итог) return итог;
        кг.функция.проверка_входа_в_тело.emplace(вход->индекс, вход->граница);
    } else {
        ИтогЗначения условие = сгенерировать_выражение(кг, пока.условие);
        if (!условие) return неудача(std::move(условие).ошибка());
        if (ИтогКода итог = завершить_временные(кг); !итог) return итог;
        п.CreateCondBr(*условие, *тело, *после);
    }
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
    llvm::IRBuilder<>& п = кг.построитель;
    ОбходПоИндексу обход;
    обход.имя_индекса = "для_каждого_индекс";
    обход.префикс_блоков = "для_каждого";
    обход.граница = п.getInt64(место->длина);
    обход.тип_элемента = место->тип_элемента;
    if (std::optional<Тип> коллекция = статический_тип(кг, цикл.коллекция))
        if (const auto* массив = коллекция->как<Тип::Массив>(); массив && считается(*массив->элемент))
            обход.счётный = *массив->элемент;
    // Over an array of arrays the loop variable is an array itself.
    if (auto* внутренний = llvm::dyn_cast<llvm::ArrayType>(место->тип_элемента))
        обход.вид = ВидХранения{ВидХранения::Массив{внутренний->getElementType(), std::nullopt,
                                                     static_cast<std::uint32_t>(внутренний->getNumElements())}};
    обход.тексты = static_cast<ВидТипа>(цикл.коллекция.вид_содержимого) == ВидТипа::Текст;
    обход.элемент = [&](llvm::Value* текущий) -> ИтогЗначения {
        auto* тип = llvm::ArrayType::get(место->тип_элемента, место->длина);
        llvm::Value* адрес = п.CreateGEP(тип, место->адрес, {п.getInt64(0), текущий}, "адрес_элемента");
        llvm::Value* значение = п.CreateLoad(место->тип_элемента, адрес, "элемент");
        if (обход.счётный) return удержать_значение(кг, п, значение, *обход.счётный);
        return значение;
    };
    return сгенерировать_обход_по_индексу(кг, цикл, обход);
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
    const std::vector<std::optional<МестоВПартии>> партии = места_в_партиях(блок);
    // Checks made before the block do not hold where it is entered again (a loop's body); what the
    // loop's condition proved does.
    забыть_проверки(кг);
    if (кг.функция.проверка_входа_в_тело) {
        кг.функция.проверенные_индексы.push_back(*кг.функция.проверка_входа_в_тело);
        кг.функция.проверка_входа_в_тело.reset();
    }
    for (std::size_t i = 0; i < блок.операторы.size(); ++i) {
        const ОператорВБлоке& о = блок.операторы[i];
        кг.место_в_партии = партии[i];
        if (!блок_открыт(кг)) {
            кг.курсор_решений.позиция += число_присваиваний(о.оператор);
            continue;
        }
        кг.текущая_строка = о.строка;
        отметить_строку_отладки(кг, о.строка);
        ЗнаниеОНепустых знание(кг, о.оператор);
        if (ИтогКода итог = проверить_индексы_заранее(кг, о.оператор); !итог) return итог;
        if (ИтогКода итог = сгенерировать_оператор(кг, о.оператор); !итог) return итог;
        if (ИтогКода итог = завершить_временные(кг); !итог) return итог;
        забыть_изменённые_проверки(кг, о.оператор);
    }
    забыть_проверки(кг);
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

ИтогКода сгенерировать_обход_по_индексу(Кодогенератор& кг, const О::ЦиклДляКаждого& цикл, const ОбходПоИндексу& обход) {
    llvm::IRBuilder<>& п = кг.построитель;
    auto индекс = создать_alloca_во_входе(кг, п.getInt64Ty(), обход.имя_индекса);
    if (!индекс) return неудача(std::move(индекс).ошибка());
    п.CreateStore(п.getInt64(0), *индекс);
    auto переменная = создать_alloca_во_входе(кг, обход.тип_элемента, цикл.переменная);
    if (!переменная) return неудача(std::move(переменная).ошибка());
    открыть_область(кг);
    if (ИтогКода итог = перенести_временные_в_область(кг); !итог) return итог;
    if (обход.объявить_индекс)
        объявить_переменную(кг, обход.имя_индекса,
                            ЗаписьПеременной{п.getInt64Ty(), *индекс, ВидХранения{ВидХранения::Простой{}}});
    ЗаписьПеременной запись{обход.тип_элемента, *переменная, обход.вид};
    if (обход.счётный) {
        auto вид = вид_хранения_типа(кг, *обход.счётный);
        if (!вид) return неудача(std::move(вид).ошибка());
        запись.вид = std::move(*вид);
        запись.тип = обход.счётный;
    }
    объявить_переменную(кг, цикл.переменная, запись);
    const Область::Переменная переменная_цикла{цикл.переменная, запись};
    if (обход.тексты)
        if (ИтогКода итог = завести_владение(кг, цикл.переменная); !итог) return итог;
    const std::size_t область_переменной = кг.функция.области.size() - 1;

    const std::string префикс(обход.префикс_блоков);
    auto условие = новый_блок(кг, префикс + "_условие", "для каждого");
    auto тело = новый_блок(кг, префикс + "_тело", "для каждого");
    auto шаг = новый_блок(кг, префикс + "_продолжить", "для каждого");
    auto после = новый_блок(кг, префикс + "_после", "для каждого");
    if (!условие || !тело || !шаг || !после)
        return неудача(std::string("внутренняя ошибка: 'для каждого' вызван вне тела функции"));
    п.CreateBr(*условие);
    п.SetInsertPoint(*условие);
    llvm::Value* текущий = п.CreateLoad(п.getInt64Ty(), *индекс, "индекс");
    п.CreateCondBr(п.CreateICmpSLT(текущий, обход.граница, "условие_цикла"), *тело, *после);
    п.SetInsertPoint(*тело);
    ИтогЗначения элемент = обход.элемент(текущий);
    if (!элемент) return неудача(std::move(элемент).ошибка());
    llvm::Value* значение = *элемент;
    if (обход.тексты) {
        ИтогЗначения копия = копия_текста(кг, значение, "копия_элемента");
        if (!копия) return неудача(std::move(копия).ошибка());
        значение = *копия;
        п.CreateStore(п.getTrue(), найти_переменную(кг, цикл.переменная)->флаг_владения);
    }
    п.CreateStore(значение, *переменная);
    if (ИтогКода итог = сгенерировать_тело_цикла(кг, цикл.тело, *шаг, *после, обход.счётный ? &переменная_цикла : nullptr);
        !итог)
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

}  // namespace плома
