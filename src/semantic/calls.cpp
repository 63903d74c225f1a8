// Typing of a call written as a name with arguments, and of a function called through its module.
//
// The name is resolved in a fixed order: every argument is typed first (so an error inside an
// argument wins over everything about the name), then built-ins and the container constructors,
// generic structures, generic functions, numeric casts, structure constructors, main-file and
// external functions, the single module that declares the name, ambiguity, and finally an
// undeclared name with a hint. The argument types found first are the ones checked later: typing
// is repeatable and its only effects are idempotent, so typing again would give the same types,
// and keeping them keeps nested calls linear.
//
// Calls nest as deep as the tree, so the recursive frame (typing the arguments) stays small and
// everything after it, messages included, lives in separate non-inlined functions.
#include "semantic/calls.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "semantic/builtins.h"
#include "semantic/expressions.h"
#include "semantic/generics.h"
#include "semantic/hints.h"
#include "semantic/messages.h"
#include "semantic/statements.h"

namespace плома {

namespace {

using ВызовФункции = Выражение::ВызовФункции;

// Messages, out of the recursive frames.

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_числа(std::string_view шаблон, std::string_view имя,
                                                                   std::size_t ожидается, std::size_t передано) {
    return отказ(сообщение(шаблон, {имя, число(ожидается), число(передано)}));
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_необъявленной(const СемантическийАнализатор& анализатор,
                                                                           std::string_view имя) {
    return отказ(сообщение("функция '{}' не объявлена{}", {имя, подсказка_имени(имя, кандидаты_функций(анализатор))}));
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_неоднозначности(std::string_view имя,
                                                                             const std::vector<std::string>& модули) {
    std::string список;
    for (const std::string& модуль : модули) {
        if (!список.empty()) список += ", ";
        список += модуль;
    }
    std::string варианты;
    for (const std::string& вариант : варианты_квалифицированного_вызова(модули, имя)) {
        if (!варианты.empty()) варианты += " или ";
        варианты += вариант;
    }
    return отказ(сообщение("имя '{}' неоднозначно — объявлено в нескольких модулях ({}) — используй "
                           "квалифицированный вызов: {}",
                           {имя, список, варианты}));
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_приведения(std::string_view имя, const Тип& тип) {
    return отказ(сообщение("{}(...): приведение типа применимо только к числовым значениям, получен тип {}",
                           {имя, показать_тип(тип)}));
}

// Where a function comes from decides the wording of its contract refusal.
enum class Происхождение : std::uint8_t { ГлавныйФайл, МодульПоИмени, МодульСПрефиксом };

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_контракта(Происхождение происхождение,
                                                                       std::string_view имя, std::size_t номер,
                                                                       std::string_view структура,
                                                                       std::string_view контракт) {
    const std::string н = число(номер);
    if (происхождение == Происхождение::ГлавныйФайл) {
        return отказ_незаявленного_контракта(сообщение("{}(...): аргумент {} — ", {имя, н}), структура, контракт);
    }
    // A module-qualified name arrives already written as "модуль.функция".
    return отказ(сообщение("{}(...): аргумент {} — структура '{}' не заявлена реализующей контракт '{}'",
                           {имя, н, структура, контракт}));
}

// One argument against one parameter of a function: a structure for a contract parameter must
// declare the contract; every other pair follows the argument rule.
[[gnu::noinline]] ИтогПроверки проверить_аргумент_функции(const СемантическийАнализатор& анализатор,
                                                          Происхождение происхождение, std::string_view имя,
                                                          std::size_t номер, const Тип& параметр, const Тип& аргумент) {
    const auto* контракт = параметр.как<Тип::Контракт>();
    const auto* структура = аргумент.как<Тип::Структура>();
    if (контракт && структура) {
        if (заявляет_контракт(анализатор, структура->имя, контракт->имя)) return {};
        return отказ_контракта(происхождение, имя, номер, структура->имя, контракт->имя);
    }
    if (аргумент_подходит(параметр, аргумент)) return {};
    return отказ_несовпадения(сообщение("{}(...): аргумент {}", {имя, число(номер)}), параметр, аргумент);
}

// Step D: a call with a registered signature. `имя` is the name as messages show it.
[[gnu::noinline]] ИтогТипа вызов_по_сигнатуре(const СемантическийАнализатор& анализатор, Происхождение происхождение,
                                              std::string_view имя, const СигнатураФункции& сигнатура,
                                              std::span<const Тип> аргументы) {
    if (аргументы.size() != сигнатура.параметры.size()) {
        return отказ_числа("функция '{}' ожидает {} аргумент(ов), передано {}", имя, сигнатура.параметры.size(),
                           аргументы.size());
    }
    for (std::size_t i = 0; i < аргументы.size(); ++i) {
        ИтогПроверки итог = проверить_аргумент_функции(анализатор, происхождение, имя, i + 1, сигнатура.параметры[i],
                                                       аргументы[i]);
        if (!итог) return неудача(std::move(итог).ошибка());
    }
    return сигнатура.тип_возврата ? *сигнатура.тип_возврата : типы::неизвестен();
}

// Fields of a structure against the constructor's arguments, in field order.
[[gnu::noinline]] ИтогПроверки проверить_поля(std::string_view имя, const std::vector<ТипПоля>& поля,
                                              std::span<const Тип> аргументы) {
    for (std::size_t i = 0; i < поля.size(); ++i) {
        if (аргумент_подходит(поля[i].тип, аргументы[i])) continue;
        return отказ_несовпадения(сообщение("{}.{}", {имя, поля[i].имя}), поля[i].тип, аргументы[i]);
    }
    return {};
}

// Step A: a constructor of a generic structure's instance.
[[gnu::noinline]] ИтогТипа конструктор_обобщённой_структуры(СемантическийАнализатор& анализатор,
                                                            const ВызовФункции& вызов, std::span<const Тип> аргументы) {
    ИтогТипа экземпляр = инстанциировать_обобщённую_структуру(анализатор, вызов.имя, вызов.типовые_параметры);
    if (!экземпляр) return экземпляр;
    const auto* структура = экземпляр->как<Тип::Структура>();
    if (!структура) return экземпляр;
    // Instantiation records the fields before it returns the instance.
    const std::vector<ТипПоля>* поля = анализатор.поля_структур.найти(структура->имя);
    if (!поля) {
        return отказ(сообщение("внутренняя ошибка: поля экземпляра '{}' не записаны", {структура->имя}));
    }
    if (аргументы.size() != поля->size()) {
        return отказ_числа("конструктор '{}<...>' ожидает {} аргумент(ов) (по числу полей), передано {}", вызов.имя,
                           поля->size(), аргументы.size());
    }
    if (ИтогПроверки итог = проверить_поля(вызов.имя, *поля, аргументы); !итог) {
        return неудача(std::move(итог).ошибка());
    }
    return экземпляр;
}

// Step B: a call of a generic function's instance.
[[gnu::noinline]] ИтогТипа вызов_обобщённой_функции(СемантическийАнализатор& анализатор, const ВызовФункции& вызов,
                                                    std::span<const Тип> аргументы) {
    if (вызов.типовые_параметры.size() != 1) {
        return отказ(сообщение("{}<тип>(...) требует ровно один типовый параметр — например, {}<целое>(...)",
                               {вызов.имя, вызов.имя}));
    }
    // The instance's own signature, also while its body is still being checked (a generic calling
    // itself), when it is not yet in the instance tables.
    ИтогЭкземпляра экземпляр = инстанциировать_обобщённую_функцию(анализатор, вызов.имя, вызов.типовые_параметры[0]);
    if (!экземпляр) return неудача(std::move(экземпляр).ошибка());
    const std::vector<ПараметрЭкземпляра>& параметры = экземпляр->параметры;
    if (аргументы.size() != параметры.size()) {
        return отказ_числа("функция '{}<...>' ожидает {} аргумент(ов), передано {}", вызов.имя, параметры.size(),
                           аргументы.size());
    }
    for (std::size_t i = 0; i < аргументы.size(); ++i) {
        if (аргумент_подходит(параметры[i].тип, аргументы[i])) continue;
        return отказ_несовпадения(сообщение("{}({})", {вызов.имя, параметры[i].имя}), параметры[i].тип, аргументы[i]);
    }
    return экземпляр->тип_возврата ? std::move(*экземпляр->тип_возврата) : типы::неизвестен();
}

// Step 5: a numeric cast of one argument.
[[gnu::noinline]] ИтогТипа приведение(std::string_view имя, const Тип& к, const Тип& аргумент) {
    if (это_числовой_тип(аргумент) || это_неизвестен(аргумент)) return к;
    return отказ_приведения(имя, аргумент);
}

// Step C: a constructor of an ordinary structure.
[[gnu::noinline]] ИтогТипа конструктор_структуры(std::string_view имя, const std::vector<ТипПоля>& поля,
                                                 std::span<const Тип> аргументы) {
    if (аргументы.size() != поля.size()) {
        return отказ_числа("конструктор '{}' ожидает {} аргумент(ов), передано {}", имя, поля.size(),
                           аргументы.size());
    }
    if (ИтогПроверки итог = проверить_поля(имя, поля, аргументы); !итог) return неудача(std::move(итог).ошибка());
    return типы::структура(std::string(имя));
}

// Steps 2 to 10, once every argument is typed.
[[gnu::noinline]] ИтогТипа разрешить_вызов(СемантическийАнализатор& анализатор, const ВызовФункции& вызов,
                                           std::span<const Тип> аргументы) {
    const std::string& имя = вызов.имя;
    const ХешированноеИмя ключ(имя);  // one hash for all the tables asked in turn
    if (это_встроенный_вызов(ключ)) return тип_встроенного_вызова(анализатор, вызов, аргументы);
    if (анализатор.обобщённые_структуры.содержит(ключ)) {
        return конструктор_обобщённой_структуры(анализатор, вызов, аргументы);
    }
    if (анализатор.обобщённые_функции.содержит(ключ)) return вызов_обобщённой_функции(анализатор, вызов, аргументы);
    if (аргументы.size() == 1) {
        if (const std::optional<Тип> к = числовой_тип_по_имени(имя)) return приведение(имя, *к, аргументы[0]);
    }
    if (const std::vector<ТипПоля>* поля = анализатор.поля_структур.найти(ключ)) {
        return конструктор_структуры(имя, *поля, аргументы);
    }
    if (const СигнатураФункции* сигнатура = анализатор.функции.найти(ключ)) {
        return вызов_по_сигнатуре(анализатор, Происхождение::ГлавныйФайл, имя, *сигнатура, аргументы);
    }
    if (const std::string* модуль = анализатор.единственный_модуль_функции.найти(ключ)) {
        const СигнатураФункции* сигнатура = анализатор.функции_модулей.найти(ВидПарыИмён{*модуль, имя});
        if (!сигнатура) {
            return отказ(
                сообщение("внутренняя ошибка: функция '{}' потеряна между регистрацией и использованием", {имя}));
        }
        return вызов_по_сигнатуре(анализатор, Происхождение::МодульПоИмени, имя, *сигнатура, аргументы);
    }
    if (const std::vector<std::string>* модули = анализатор.модули_функции.найти(ключ); модули && модули->size() >= 2) {
        return отказ_неоднозначности(имя, *модули);
    }
    return отказ_необъявленной(анализатор, имя);
}

}  // namespace

bool аргумент_подходит(const Тип& ожидался, const Тип& получен) {
    if (это_неизвестен(получен) || равны_типы(ожидался, получен)) return true;
    return это_числовой_тип(ожидался) && это_числовой_тип(получен);
}

ИтогПроверки проверить_тип_аргумента(const Тип& ожидался, const Тип& получен, std::string_view цель) {
    if (аргумент_подходит(ожидался, получен)) return {};
    return отказ_несовпадения(цель, ожидался, получен);
}

ИтогТипа тип_вызова_функции(СемантическийАнализатор& анализатор, const ВызовФункции& вызов) {
    std::vector<Тип> типы;
    типы.reserve(вызов.аргументы.size());
    for (const Выражение& аргумент : вызов.аргументы) {
        ИтогТипа тип = тип_значения(анализатор, аргумент);
        if (!тип) return тип;
        типы.push_back(std::move(тип).значение());
    }
    return разрешить_вызов(анализатор, вызов, типы);
}

ИтогТипа тип_квалифицированного_вызова(СемантическийАнализатор& анализатор, std::string_view модуль,
                                       std::string_view функция, const std::vector<Выражение>& аргументы) {
    const СигнатураФункции* сигнатура = анализатор.функции_модулей.найти(ВидПарыИмён{модуль, функция});
    if (!сигнатура) {
        return отказ(сообщение("внутренняя ошибка: функция '{}.{}' не найдена в реестре модулей", {модуль, функция}));
    }
    const std::string имя = сообщение("{}.{}", {модуль, функция});
    if (аргументы.size() != сигнатура->параметры.size()) {
        return отказ_числа("функция '{}' ожидает {} аргумент(ов), передано {}", имя, сигнатура->параметры.size(),
                           аргументы.size());
    }
    // Typed one at a time, each followed by its check: no argument is typed in advance here.
    for (std::size_t i = 0; i < аргументы.size(); ++i) {
        ИтогТипа тип = тип_значения(анализатор, аргументы[i]);
        if (!тип) return тип;
        ИтогПроверки итог = проверить_аргумент_функции(анализатор, Происхождение::МодульСПрефиксом, имя, i + 1,
                                                       сигнатура->параметры[i], *тип);
        if (!итог) return неудача(std::move(итог).ошибка());
    }
    return сигнатура->тип_возврата ? *сигнатура->тип_возврата : типы::неизвестен();
}

}  // namespace плома
