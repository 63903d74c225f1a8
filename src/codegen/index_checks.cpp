// Bounds checks of fixed-array indices done ahead of the statement that uses them. A check moves
// ahead only over code that cannot fail and does nothing observable (loads and arithmetic), so a
// program stops with the same message at the same point as when each check stands at its access.
// An index qualifies when it is made of integer literals and plain integer variables; its value
// then stays the same until the statement ends, and later statements of the same block reuse the
// check until one of them assigns or redeclares a variable the index reads, or is not a simple one.
#include "codegen/index_checks.h"

#include "codegen/expressions.h"
#include "codegen/runtime.h"
#include "codegen/types.h"

namespace плома {

namespace {

using В = Выражение;
using БО = БинарныйОператор;

bool числовой(std::uint8_t вид) {
    return вид <= static_cast<std::uint8_t>(ВидТипа::Дробное64) || вид == static_cast<std::uint8_t>(ВидТипа::Верно);
}

bool целый(std::uint8_t вид) { return вид <= static_cast<std::uint8_t>(ВидТипа::Беззнак64); }

bool ненулевая_постоянная(const Выражение& выражение) {
    const auto* литерал = std::get_if<В::ЦелоеЛит>(&выражение.вид);
    return литерал && литерал->значение != 0;
}

// An index whose evaluation is loads of plain integer variables and arithmetic that cannot fail.
bool простой_индекс(const Кодогенератор& кг, const Выражение& индекс) {
    if (std::holds_alternative<В::ЦелоеЛит>(индекс.вид)) return true;
    if (const auto* имя = std::get_if<В::Идентификатор>(&индекс.вид)) {
        const ЗаписьПеременной* запись = найти_переменную(кг, имя->имя);
        return запись && std::holds_alternative<ВидХранения::Простой>(запись->вид.вид) &&
               запись->тип_ячейки->isIntegerTy();
    }
    if (const auto* унарное = std::get_if<В::Унарное>(&индекс.вид))
        return унарное->оператор != УнарныйОператор::Не && простой_индекс(кг, *унарное->операнд);
    const auto* бинарное = std::get_if<В::Бинарное>(&индекс.вид);
    if (!бинарное || !простой_индекс(кг, *бинарное->левое)) return false;
    switch (бинарное->оператор) {
        case БО::Плюс:
        case БО::Минус:
        case БО::Умножить:
        case БО::БитИ:
        case БО::БитИли:
        case БО::БитИскл:
        case БО::СдвигВлево:
        case БО::СдвигВправо: return простой_индекс(кг, *бинарное->правое);
        case БО::Разделить:
        case БО::Остаток: return ненулевая_постоянная(*бинарное->правое);
        default: return false;
    }
}

bool читает(const Выражение& выражение, std::string_view имя) {
    if (const auto* идентификатор = std::get_if<В::Идентификатор>(&выражение.вид)) return идентификатор->имя == имя;
    if (const auto* унарное = std::get_if<В::Унарное>(&выражение.вид)) return читает(*унарное->операнд, имя);
    if (const auto* бинарное = std::get_if<В::Бинарное>(&выражение.вид))
        return читает(*бинарное->левое, имя) || читает(*бинарное->правое, имя);
    return false;
}

struct ОписаниеМассива {
    llvm::Type* тип_элемента = nullptr;
    std::uint64_t длина = 0;
};

// Walks a statement's expressions in the order they are evaluated, collecting the checks met
// before the first operation that could fail or be observed; there it stops for good.
class Обход {
public:
    explicit Обход(Кодогенератор& кг) : кг_(кг) {}

    std::vector<std::pair<const Выражение*, std::uint64_t>> проверки;

    void пройти(const Выражение& выражение) {
        if (стоп_) return;
        if (std::holds_alternative<В::ЦелоеЛит>(выражение.вид) || std::holds_alternative<В::ДробноеЛит>(выражение.вид) ||
            std::holds_alternative<В::ВерноЛит>(выражение.вид))
            return;
        if (std::holds_alternative<В::Идентификатор>(выражение.вид)) {
            if (!числовой(выражение.вид_типа)) стоп_ = true;
            return;
        }
        if (const auto* доступ = std::get_if<В::ДоступПоИндексу>(&выражение.вид)) {
            std::optional<ОписаниеМассива> массив = описать(*доступ->массив);
            if (массив) элемент(*доступ->индекс, массив->длина);
            else стоп_ = true;
            return;
        }
        if (const auto* унарное = std::get_if<В::Унарное>(&выражение.вид)) {
            if (!числовой(унарное->операнд->вид_типа)) стоп_ = true;
            else пройти(*унарное->операнд);
            return;
        }
        const auto* бинарное = std::get_if<В::Бинарное>(&выражение.вид);
        if (!бинарное || !числовой(бинарное->левое->вид_типа) || !числовой(бинарное->правое->вид_типа)) {
            стоп_ = true;
            return;
        }
        // «и» and «или» evaluate both operands, as the others do.
        пройти(*бинарное->левое);
        пройти(*бинарное->правое);
        const bool деление = бинарное->оператор == БО::Разделить || бинарное->оператор == БО::Остаток;
        if (деление && целый(бинарное->левое->вид_типа) && !ненулевая_постоянная(*бинарное->правое)) стоп_ = true;
    }

    // An element stored to: the target's indices are evaluated before the value. Only arrays of
    // numbers, whose stores do nothing else.
    void пройти_место(const Место& место) {
        const auto* индекс = std::get_if<Место::Индекс>(&место.вид);
        if (!индекс) return;
        std::optional<ОписаниеМассива> массив = описать_место(*индекс->массив);
        if (!массив || !(массив->тип_элемента->isIntegerTy() || массив->тип_элемента->isFloatingPointTy())) {
            стоп_ = true;
            return;
        }
        элемент(*индекс->индекс, массив->длина);
    }

private:
    Кодогенератор& кг_;
    bool стоп_ = false;

    void элемент(const Выражение& индекс, std::uint64_t длина) {
        // A literal index in range needs no check (it folds where it stands), so the list of made
        // checks that every access searches holds only indices that read variables; one out of
        // range fails there, and nothing after it may be checked ahead of it.
        if (const auto* литерал = std::get_if<В::ЦелоеЛит>(&индекс.вид)) {
            if (литерал->значение < 0 || static_cast<std::uint64_t>(литерал->значение) >= длина) стоп_ = true;
            return;
        }
        пройти(индекс);
        if (стоп_) return;
        if (простой_индекс(кг_, индекс)) проверки.emplace_back(&индекс, длина);
        else стоп_ = true;
    }

    std::optional<ОписаниеМассива> переменная(std::string_view имя) {
        const ЗаписьПеременной* запись = найти_переменную(кг_, имя);
        const auto* массив = запись ? запись->вид.как<ВидХранения::Массив>() : nullptr;
        if (!массив) return std::nullopt;
        return ОписаниеМассива{массив->тип_элемента, массив->размер};
    }

    // The inner array of an array of arrays, after the outer index.
    std::optional<ОписаниеМассива> внутренний(std::optional<ОписаниеМассива> внешний, const Выражение& индекс) {
        if (!внешний || стоп_) return std::nullopt;
        auto* тип = llvm::dyn_cast<llvm::ArrayType>(внешний->тип_элемента);
        if (!тип) return std::nullopt;
        элемент(индекс, внешний->длина);
        if (стоп_) return std::nullopt;
        return ОписаниеМассива{тип->getElementType(), тип->getNumElements()};
    }

    std::optional<ОписаниеМассива> описать(const Выражение& массив) {
        if (const auto* имя = std::get_if<В::Идентификатор>(&массив.вид)) return переменная(имя->имя);
        if (const auto* доступ = std::get_if<В::ДоступПоИндексу>(&массив.вид))
            return внутренний(описать(*доступ->массив), *доступ->индекс);
        return std::nullopt;
    }

    std::optional<ОписаниеМассива> описать_место(const Место& массив) {
        if (const auto* имя = std::get_if<Место::Имя>(&массив.вид)) return переменная(имя->имя);
        if (const auto* индекс = std::get_if<Место::Индекс>(&массив.вид))
            return внутренний(описать_место(*индекс->массив), *индекс->индекс);
        return std::nullopt;
    }
};

ИтогКода выполнить(Кодогенератор& кг, const Обход& обход) {
    llvm::IRBuilder<>& п = кг.построитель;
    for (const auto& [индекс, длина] : обход.проверки) {
        if (индекс_проверен_заранее(кг, *индекс, длина)) continue;
        const Выражение& выражение = *индекс;
        auto вычислить = [&]() -> ИтогЗначения {
            ИтогЗначения значение = сгенерировать_выражение(кг, выражение);
            if (!значение) return значение;
            return п.CreateIntCast(*значение, п.getInt64Ty(), !беззнаковое(выражение), "индекс");
        };
        ИтогЗначения широкий = вычислить();
        if (!широкий) return неудача(std::move(широкий).ошибка());
        if (ИтогКода проверка = проверить_индекс(кг, *широкий, длина, беззнаковое(выражение), вычислить); !проверка) return проверка;
        кг.функция.проверенные_индексы.emplace_back(индекс, длина);
    }
    return {};
}

Обход обойти_заранее(Кодогенератор& кг, const Оператор& оператор) {
    Обход обход(кг);
    if (const auto* объявление = std::get_if<Оператор::ОбъявлениеСТипом>(&оператор.вид)) {
        if (!std::holds_alternative<В::МассивЛит>(объявление->значение.вид)) обход.пройти(объявление->значение);
    } else if (const auto* неизменное = std::get_if<Оператор::ОбъявлениеНеизменное>(&оператор.вид)) {
        if (!std::holds_alternative<В::МассивЛит>(неизменное->значение.вид)) обход.пройти(неизменное->значение);
    } else if (const auto* присваивание = std::get_if<Оператор::Присваивание>(&оператор.вид)) {
        // A field's store has an order of its own; the value of a name comes first.
        if (std::holds_alternative<Место::Поле>(присваивание->место.вид)) return обход;
        обход.пройти_место(присваивание->место);
        обход.пройти(присваивание->значение);
    } else if (const auto* если = std::get_if<Оператор::Если>(&оператор.вид)) {
        обход.пройти(если->условие);
    } else if (const auto* вернуть = std::get_if<Оператор::Вернуть>(&оператор.вид)) {
        if (вернуть->значение) обход.пройти(*вернуть->значение);
    }
    return обход;
}

}  // namespace

ИтогКода проверить_индексы_заранее(Кодогенератор& кг, const Оператор& оператор) {
    return выполнить(кг, обойти_заранее(кг, оператор));
}

std::optional<std::pair<const Выражение*, std::uint64_t>> первая_проверка_заранее(Кодогенератор& кг,
                                                                                  const Оператор& оператор) {
    Обход обход = обойти_заранее(кг, оператор);
    if (обход.проверки.empty()) return std::nullopt;
    return обход.проверки.front();
}

ИтогКода проверить_индексы_условия_цикла(Кодогенератор& кг, const Выражение& условие) {
    забыть_проверки(кг);
    Обход обход(кг);
    обход.пройти(условие);
    return выполнить(кг, обход);
}

bool индекс_проверен_заранее(const Кодогенератор& кг, const Выражение& индекс, std::uint64_t длина) {
    for (const auto& [проверенный, его_длина] : кг.функция.проверенные_индексы)
        if (его_длина <= длина && (проверенный == &индекс || *проверенный == индекс)) return true;
    return false;
}

void забыть_изменённые_проверки(Кодогенератор& кг, const Оператор& оператор) {
    // Only the function's own statements write its variables: a call cannot reach them, and an
    // expression statement or a store to an element or field writes no plain variable.
    std::string_view изменённая;
    if (const auto* объявление = std::get_if<Оператор::ОбъявлениеСТипом>(&оператор.вид)) {
        изменённая = объявление->имя;
    } else if (const auto* неизменное = std::get_if<Оператор::ОбъявлениеНеизменное>(&оператор.вид)) {
        изменённая = неизменное->имя;
    } else if (const auto* присваивание = std::get_if<Оператор::Присваивание>(&оператор.вид)) {
        if (const auto* имя = std::get_if<Место::Имя>(&присваивание->место.вид)) изменённая = имя->имя;
    } else if (!std::holds_alternative<Оператор::ВыражениеОператор>(оператор.вид)) {
        забыть_проверки(кг);
        return;
    }
    if (изменённая.empty()) return;
    std::erase_if(кг.функция.проверенные_индексы,
                  [&](const auto& проверка) { return читает(*проверка.first, изменённая); });
}

void забыть_проверки(Кодогенератор& кг) { кг.функция.проверенные_индексы.clear(); }

}  // namespace плома
