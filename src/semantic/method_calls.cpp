// Typing of method calls: everything written as a receiver, a point, a name and arguments.
//
// Two forms are sorted out before the receiver is typed: a function of an imported module called
// through its prefix (unless a variable of that name hides the prefix), and the liveness test
// `.жива()` of a weak field. Otherwise the receiver's type decides: containers and channels have
// their fixed methods, a contract value its declared methods (arguments must match exactly), a
// structure its generic and ordinary methods with their visibility, and a receiver of unknown type
// gives an unknown result without looking at the arguments.
//
// Method chains nest as deep as the tree: the recursive path only types the receiver, and the
// rest runs in separate non-inlined functions with messages built in cold ones.
#include "semantic/calls.h"

#include <string>

#include "semantic/container_methods.h"
#include "semantic/expressions.h"
#include "semantic/generics.h"
#include "semantic/hints.h"
#include "semantic/messages.h"

namespace плома {

namespace {

using ВызовМетода = Выражение::ВызовМетода;

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_не_структуры(std::string_view метод, const Тип& тип) {
    return отказ(
        сообщение("вызов метода '{}' возможен только на структуре, получен тип {}", {метод, показать_тип(тип)}));
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_живости(std::string_view поле, std::size_t передано) {
    return отказ(сообщение("'{}.жива()' не принимает аргументов, передано {}", {поле, число(передано)}));
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_числа(std::string_view шаблон, std::string_view первое,
                                                                   std::string_view второе, std::size_t ожидается,
                                                                   std::size_t передано) {
    return отказ(сообщение(шаблон, {первое, второе, число(ожидается), число(передано)}));
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_аргумента_контракта(std::string_view контракт,
                                                                                 std::string_view метод,
                                                                                 std::string_view параметр,
                                                                                 const Тип& ожидался,
                                                                                 const Тип& получен) {
    return отказ(сообщение("контракт '{}', метод '{}': аргумент '{}' ожидает тип {}, получен {}",
                           {контракт, метод, параметр, показать_тип(ожидался), показать_тип(получен)}));
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_аргумента(std::string_view структура,
                                                                        std::string_view метод, const Тип& ожидался,
                                                                        const Тип& получен) {
    return неудача(проверить_тип_аргумента(ожидался, получен, сообщение("{}.{}", {структура, метод})).ошибка());
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_нет_метода(std::string_view структура,
                                                                        std::string_view метод) {
    return отказ(сообщение("у структуры '{}' нет метода '{}'", {структура, метод}));
}

[[gnu::noinline, gnu::cold]] Неудача<ОшибкаСемантики> отказ_приватного(std::string_view структура,
                                                                        std::string_view метод) {
    return отказ(сообщение("метод '{}.{}' приватный — вызвать его можно только изнутри методов самой структуры '{}'",
                           {структура, метод, структура}));
}

// Step 1: a function of module N written as N.ф(...), unless a variable N hides the prefix.
bool это_вызов_модуля(const СемантическийАнализатор& анализатор, const ВызовМетода& вызов) {
    const auto* имя = std::get_if<Выражение::Идентификатор>(&вызов.объект->вид);
    if (!имя) return false;
    const Множество<std::string>* имена = анализатор.модули.найти(имя->имя);
    if (!имена || !имена->содержит(вызов.метод)) return false;
    return найти_переменную(анализатор.области_видимости, имя->имя) == nullptr;
}

// Step 4: a method of a contract value; arguments must equal the parameter types exactly.
[[gnu::noinline]] ИтогТипа метод_контракта(СемантическийАнализатор& анализатор, const std::string& контракт,
                                           const ВызовМетода& вызов) {
    // The registry is filled before any body is checked and never changes afterwards, so the
    // reference stays valid while the arguments are typed.
    const std::vector<СигнатураМетодаКонтракта>* методы = анализатор.реестр_контрактов.найти(контракт);
    if (!методы) return отказ(сообщение("внутренняя ошибка: контракт '{}' не найден в реестре", {контракт}));
    const СигнатураМетодаКонтракта* метод = nullptr;
    for (const СигнатураМетодаКонтракта& м : *методы) {
        if (м.имя == вызов.метод) {
            метод = &м;
            break;
        }
    }
    if (!метод) return неудача(ошибка_метода_контракта(контракт, вызов.метод, *методы));
    if (вызов.аргументы.size() != метод->параметры.size()) {
        return отказ_числа("контракт '{}', метод '{}' ожидает {} аргумент(ов), передано {}", контракт, вызов.метод,
                           метод->параметры.size(), вызов.аргументы.size());
    }
    for (std::size_t i = 0; i < вызов.аргументы.size(); ++i) {
        ИтогТипа тип = тип_выражения(анализатор, вызов.аргументы[i]);
        if (!тип) return тип;
        const Тип ожидался = тип_из_аннотации(метод->параметры[i].тип);
        if (!равны_типы(ожидался, *тип)) {
            return отказ_аргумента_контракта(контракт, вызов.метод, метод->параметры[i].имя, ожидался, *тип);
        }
    }
    return метод->тип_возврата ? тип_из_аннотации(*метод->тип_возврата) : типы::неизвестен();
}

bool доступен(const СемантическийАнализатор& анализатор, std::string_view структура, Видимость видимость) {
    if (видимость != Видимость::Приватно) return true;
    return анализатор.текущая_структура && *анализатор.текущая_структура == структура;
}

// Count and arguments of a structure method (generic instance or ordinary), then its result.
[[gnu::noinline]] ИтогТипа аргументы_метода(СемантическийАнализатор& анализатор, std::string_view структура,
                                            const ВызовМетода& вызов, const std::vector<Тип>& параметры,
                                            const std::optional<Тип>& тип_возврата) {
    if (вызов.аргументы.size() != параметры.size()) {
        return отказ_числа("метод '{}.{}' ожидает {} аргумент(ов), передано {}", структура, вызов.метод,
                           параметры.size(), вызов.аргументы.size());
    }
    for (std::size_t i = 0; i < вызов.аргументы.size(); ++i) {
        ИтогТипа тип = тип_выражения(анализатор, вызов.аргументы[i]);
        if (!тип) return тип;
        if (!аргумент_подходит(параметры[i], *тип)) return отказ_аргумента(структура, вызов.метод, параметры[i], *тип);
    }
    return тип_возврата ? *тип_возврата : типы::неизвестен();
}

// Step 5 for a generic method of a non-generic structure: its instance for the one type argument.
[[gnu::noinline]] ИтогТипа обобщённый_метод(СемантическийАнализатор& анализатор, const std::string& структура,
                                            const ОбъявлениеФункции& обобщённый, const ВызовМетода& вызов) {
    if (вызов.типовые_параметры.size() != 1) {
        return отказ(сообщение("метод '{}.{}<...>' ожидает ровно один типовый параметр (v1), передано {}",
                               {структура, вызов.метод, число(вызов.типовые_параметры.size())}));
    }
    if (!доступен(анализатор, структура, обобщённый.видимость.value_or(Видимость::Публично))) {
        return отказ_приватного(структура, вызов.метод);
    }
    ИтогЭкземпляра экземпляр =
        инстанциировать_обобщённый_метод(анализатор, структура, вызов.метод, вызов.типовые_параметры[0]);
    if (!экземпляр) return неудача(std::move(экземпляр).ошибка());
    std::vector<Тип> параметры;
    параметры.reserve(экземпляр->параметры.size());
    for (ПараметрЭкземпляра& п : экземпляр->параметры) параметры.push_back(std::move(п.тип));
    return аргументы_метода(анализатор, структура, вызов, параметры, экземпляр->тип_возврата);
}

// Step 5 for an ordinary method (also a method of a generic structure's instance).
[[gnu::noinline]] ИтогТипа обычный_метод(СемантическийАнализатор& анализатор, const std::string& структура,
                                         const СигнатураМетода& найдена, const ВызовМетода& вызов) {
    if (!доступен(анализатор, структура, найдена.видимость)) return отказ_приватного(структура, вызов.метод);
    // Typing an argument may instantiate a generic structure, which adds methods to the table.
    const СигнатураМетода сигнатура = найдена;
    return аргументы_метода(анализатор, структура, вызов, сигнатура.параметры, сигнатура.тип_возврата);
}

// Step 5: a method of a structure value; generic methods are looked up first.
[[gnu::noinline]] ИтогТипа метод_структуры(СемантическийАнализатор& анализатор, const std::string& структура,
                                           const ВызовМетода& вызов) {
    const ВидПарыИмён ключ{структура, вызов.метод};
    // Generic methods are registered before any body is checked and never change afterwards.
    if (const ОбъявлениеФункции* обобщённый = анализатор.обобщённые_методы.найти(ключ)) {
        return обобщённый_метод(анализатор, структура, *обобщённый, вызов);
    }
    if (const СигнатураМетода* найдена = анализатор.методы_структур.найти(ключ)) {
        return обычный_метод(анализатор, структура, *найдена, вызов);
    }
    return отказ_нет_метода(структура, вызов.метод);
}

// Step 3, once the receiver is typed.
[[gnu::noinline]] ИтогТипа метод_значения(СемантическийАнализатор& анализатор, const Тип& получатель,
                                          const ВызовМетода& вызов) {
    switch (вид_типа(получатель)) {
        case ВидТипа::Список:
            return проверить_метод_списка(анализатор, *получатель.как<Тип::Список>()->элемент, вызов.метод,
                                          вызов.аргументы);
        case ВидТипа::Словарь: {
            const auto* словарь = получатель.как<Тип::Словарь>();
            return проверить_метод_словаря(анализатор, *словарь->ключ, *словарь->значение, вызов.метод,
                                           вызов.аргументы);
        }
        case ВидТипа::Канал:
            return проверить_метод_канала(анализатор, *получатель.как<Тип::Канал>()->элемент, вызов.метод,
                                          вызов.аргументы);
        case ВидТипа::Контракт: return метод_контракта(анализатор, получатель.как<Тип::Контракт>()->имя, вызов);
        case ВидТипа::Структура: return метод_структуры(анализатор, получатель.как<Тип::Структура>()->имя, вызов);
        case ВидТипа::Неизвестен: return типы::неизвестен();
        default: return отказ_не_структуры(вызов.метод, получатель);
    }
}

// Step 2: `о.поле.жива()`. The inner object is typed once; when the field is not weak, the call goes
// on as an ordinary method call on the field, whose type follows from the object's type.
[[gnu::noinline]] ИтогТипа жива_или_метод_поля(СемантическийАнализатор& анализатор,
                                               const Выражение::ДоступКПолю& доступ,
                                               const ВызовМетода& вызов) {
    ИтогТипа объект = тип_выражения(анализатор, *доступ.объект);
    if (!объект) return объект;
    if (const auto* структура = объект->как<Тип::Структура>();
        структура && анализатор.слабые_поля.содержит(ВидПарыИмён{структура->имя, доступ.поле})) {
        if (!вызов.аргументы.empty()) return отказ_живости(доступ.поле, вызов.аргументы.size());
        return типы::верно();
    }
    ИтогТипа получатель = тип_поля_значения(анализатор, *объект, доступ.поле);
    if (!получатель) return получатель;
    return метод_значения(анализатор, *получатель, вызов);
}

}  // namespace

ИтогТипа тип_вызова_метода(СемантическийАнализатор& анализатор, const ВызовМетода& вызов) {
    if (это_вызов_модуля(анализатор, вызов)) {
        return тип_квалифицированного_вызова(анализатор, std::get_if<Выражение::Идентификатор>(&вызов.объект->вид)->имя,
                                             вызов.метод, вызов.аргументы);
    }
    if (вызов.метод == "жива") {
        if (const auto* доступ = std::get_if<Выражение::ДоступКПолю>(&вызов.объект->вид)) {
            return жива_или_метод_поля(анализатор, *доступ, вызов);
        }
    }
    ИтогТипа получатель = тип_выражения(анализатор, *вызов.объект);
    if (!получатель) return получатель;
    return метод_значения(анализатор, *получатель, вызов);
}

}  // namespace плома
