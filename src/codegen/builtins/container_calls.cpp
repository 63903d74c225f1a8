// Where container methods are reached from: a method call whose receiver is a container variable, the
// payload of a result of a container or a container field, and `для каждого` over a list. The receiver's header
// pointer is loaded here, checked (null is the value of a failed result) and the call handed to the
// list or dictionary methods.
#include "codegen/builtins/containers.h"

#include "codegen/builtins/threads.h"
#include "codegen/expressions.h"
#include "codegen/fields.h"
#include "codegen/runtime.h"
#include "codegen/statements.h"
#include "codegen/structures.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "codegen/variables.h"
#include "semantic/messages.h"

namespace плома {

namespace {

using В = Выражение;

// A container the receiver names: its header pointer (loaded now) and its description.
struct НайденныйКонтейнер {
    llvm::Value* заголовок = nullptr;
    std::optional<ОписаниеСписка> список;
    std::optional<ОписаниеСловаря> словарь;
};

struct ИменаЗагрузки {
    const char* список;
    const char* словарь;
    const char* результат;
    const char* значение;
    const char* поле;
};

// A variable of a container type, `р.значение` of a result of one, or a container field of a
// structure object. Nothing is emitted when the expression is none of them.
Итог<std::optional<НайденныйКонтейнер>, std::string> найти_контейнер(Кодогенератор& кг, const Выражение& выражение,
                                                                    const ИменаЗагрузки& имена) {
    llvm::IRBuilder<>& п = кг.построитель;
    if (const auto* переменная = std::get_if<В::Идентификатор>(&выражение.вид)) {
        const ЗаписьПеременной* запись = найти_переменную(кг, переменная->имя);
        if (!запись) return std::optional<НайденныйКонтейнер>{};
        if (const auto* список = запись->вид.как<ВидХранения::Список>())
            return std::optional<НайденныйКонтейнер>{
                НайденныйКонтейнер{п.CreateLoad(запись->тип_ячейки, запись->ячейка, имена.список), список->описание, {}}};
        if (const auto* словарь = запись->вид.как<ВидХранения::Словарь>())
            return std::optional<НайденныйКонтейнер>{
                НайденныйКонтейнер{п.CreateLoad(запись->тип_ячейки, запись->ячейка, имена.словарь), {}, словарь->описание}};
        return std::optional<НайденныйКонтейнер>{};
    }
    const auto* доступ = std::get_if<В::ДоступКПолю>(&выражение.вид);
    if (!доступ) return std::optional<НайденныйКонтейнер>{};
    if (const auto* переменная = std::get_if<В::Идентификатор>(&доступ->объект->вид); переменная && доступ->поле == "значение") {
        const ЗаписьПеременной* запись = найти_переменную(кг, переменная->имя);
        const auto* результат = запись ? запись->вид.как<ВидХранения::Результат>() : nullptr;
        if (результат && (результат->список || результат->словарь)) {
            llvm::Value* значение = п.CreateLoad(запись->тип_ячейки, запись->ячейка, имена.результат);
            return std::optional<НайденныйКонтейнер>{НайденныйКонтейнер{
                п.CreateExtractValue(значение, 1, имена.значение), результат->список, результат->словарь}};
        }
    }
    // A field: its structure is known without emitting code, so other field reads are left alone.
    std::optional<Тип> объект = статический_тип(кг, *доступ->объект);
    if (!объект || !объект->есть<Тип::Структура>()) return std::optional<НайденныйКонтейнер>{};
    std::optional<Тип> тип = статический_тип(кг, выражение);
    if (!тип || !(тип->есть<Тип::Список>() || тип->есть<Тип::Словарь>())) return std::optional<НайденныйКонтейнер>{};
    НайденныйКонтейнер найденный;
    if (const auto* список = тип->как<Тип::Список>()) {
        auto описание = описание_списка(кг, *список->элемент);
        if (!описание) return неудача(std::move(описание).ошибка());
        найденный.список = std::move(*описание);
    } else {
        const auto* словарь = тип->как<Тип::Словарь>();
        auto описание = описание_словаря(кг, *словарь->ключ, *словарь->значение);
        if (!описание) return неудача(std::move(описание).ошибка());
        найденный.словарь = std::move(*описание);
    }
    ИтогЗначения заголовок = сгенерировать_выражение(кг, выражение);
    if (!заголовок) return неудача(std::move(заголовок).ошибка());
    найденный.заголовок = *заголовок;
    найденный.заголовок->setName(имена.поле);
    return std::optional<НайденныйКонтейнер>{std::move(найденный)};
}

}  // namespace

std::optional<ИтогЗначения> сгенерировать_метод_контейнера(Кодогенератор& кг, const Выражение::ВызовМетода& вызов) {
    // Container and channel methods are not generic: type arguments are ignored, as analysis does.
    if (std::optional<ИтогЗначения> канал = сгенерировать_метод_канала(кг, вызов)) return канал;
    static const ИменаЗагрузки имена{"загрузка_списка", "загрузка_словаря", "результат_для_вызова_метода",
                                    "значение_результата_для_метода", "загрузка_поля_контейнера"};
    auto найденный = найти_контейнер(кг, *вызов.объект, имена);
    if (!найденный) return ИтогЗначения(неудача(std::move(найденный).ошибка()));
    if (!*найденный) return std::nullopt;
    const НайденныйКонтейнер& контейнер = **найденный;
    if (ИтогКода проверка = проверить_значение_неудачи(кг, контейнер.заголовок); !проверка)
        return ИтогЗначения(неудача(std::move(проверка).ошибка()));
    if (контейнер.список)
        return сгенерировать_метод_списка(кг, контейнер.заголовок, *контейнер.список, вызов.метод, вызов.аргументы);
    return сгенерировать_метод_словаря(кг, контейнер.заголовок, *контейнер.словарь, вызов.метод, вызов.аргументы);
}

std::optional<ИтогКода> сгенерировать_для_каждого_по_списку(Кодогенератор& кг, const Оператор::ЦиклДляКаждого& цикл) {
    static const ИменаЗагрузки имена{"загрузка_списка_для_каждого", "загрузка_словаря_для_каждого",
                                    "результат_для_каждого", "значение_результата_для_каждого",
                                    "загрузка_поля_списка_для_каждого"};
    auto найденный = найти_контейнер(кг, цикл.коллекция, имена);
    if (!найденный) return ИтогКода(неудача(std::move(найденный).ошибка()));
    if (!*найденный) return std::nullopt;
    if (!(*найденный)->список)
        return ИтогКода(неудача(std::string("'для каждого' работает только с массивом или Список из T")));
    llvm::Value* заголовок = (*найденный)->заголовок;
    const ОписаниеСписка описание = *(*найденный)->список;
    if (ИтогКода проверка = проверить_значение_неудачи(кг, заголовок); !проверка) return проверка;

    // The size is read once: elements added by the body are not visited.
    ИтогЗначения размер = сгенерировать_метод_списка(кг, заголовок, описание, "размер", {});
    if (!размер) return ИтогКода(неудача(std::move(размер).ошибка()));
    ОбходПоИндексу обход;
    обход.имя_индекса = "__для_каждого_список_индекс_" + std::to_string(++кг.счётчик_индексов_для_каждого);
    обход.объявить_индекс = true;
    обход.префикс_блоков = "для_каждого_список";
    обход.граница = *размер;
    обход.тип_элемента = описание.тип_элемента;
    if (считается(описание.элемент)) обход.счётный = описание.элемент;
    // Texts are copied for the pass, so the body may change the list it walks.
    обход.тексты = описание.имя_типа_элемента == "текст";
    обход.элемент = [&](llvm::Value* текущий) { return элемент_списка_для_цикла(кг, заголовок, описание, текущий); };
    return сгенерировать_обход_по_индексу(кг, цикл, обход);
}

}  // namespace плома
