// The analyser state: the one object every check of semantic analysis reads and extends.
//
// It holds the function-local state of the body being checked (return type, scope stack, current
// structure, loop depth), the decision list and the 27 result tables that registration, body checks
// and generic instantiation fill and the driver hands to code generation. Every table is an
// insertion-ordered `Таблица`/`Множество`, so any order that reaches a message is deterministic.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "parser/ast.h"
#include "semantic/tables.h"
#include "semantic/types.h"

namespace плома {

// An error of semantic analysis; the line is attached by the statement that failed.
struct ОшибкаСемантики {
    std::optional<std::uint64_t> строка;
    std::string сообщение;
    bool operator==(const ОшибкаСемантики&) const = default;
};

using ИтогТипа = Итог<Тип, ОшибкаСемантики>;
using ИтогПроверки = Итог<void, ОшибкаСемантики>;

// An error without a line carrying the given message.
ОшибкаСемантики ошибка_из_текста(std::string_view текст);

inline Неудача<ОшибкаСемантики> отказ(std::string сообщение) {
    return {ОшибкаСемантики{std::nullopt, std::move(сообщение)}};
}

// The template filled with the values, as a line-less error.
[[gnu::cold]] Неудача<ОшибкаСемантики> отказ_по_шаблону(std::string_view шаблон,
                                                         std::initializer_list<std::string_view> значения);

// One entry per passing assignment: does it declare a variable (of which type) or write an existing place.
struct РешениеПрисваивания {
    struct НовоеОбъявление {
        Тип тип;
        bool operator==(const НовоеОбъявление&) const = default;
    };
    struct ОбычноеПрисваивание {
        bool operator==(const ОбычноеПрисваивание&) const = default;
    };

    using Вид = std::variant<НовоеОбъявление, ОбычноеПрисваивание>;
    Вид вид;

    bool operator==(const РешениеПрисваивания&) const = default;
};

using СписокРешений = std::vector<РешениеПрисваивания>;

struct СведенияОПеременной {
    Тип тип;
    bool неизменно = false;
};

// Variable name -> its entry.
using ОбластьВидимости = Таблица<std::string, СведенияОПеременной>;

struct СигнатураФункции {
    std::vector<Тип> параметры;
    std::optional<Тип> тип_возврата;
    bool operator==(const СигнатураФункции&) const = default;
};

struct СигнатураМетода {
    std::optional<Тип> тип_возврата;
    std::vector<Тип> параметры;  // without the receiver
    Видимость видимость = Видимость::Публично;
    bool operator==(const СигнатураМетода&) const = default;
};

// One field of a structure as the analyser knows it.
struct ТипПоля {
    std::string имя;
    Тип тип;
    bool operator==(const ТипПоля&) const = default;
};

// Key of a dictionary type pair.
struct ПараТипов {
    Тип ключ;
    Тип значение;
    bool operator==(const ПараТипов&) const = default;
};

// Cache keys of generic instances; compared by names and by structural type equality.
struct КлючЭкземпляраСтруктуры {
    std::string имя;
    std::vector<Тип> аргументы;
    bool operator==(const КлючЭкземпляраСтруктуры&) const = default;
};
struct КлючЭкземпляраФункции {
    std::string имя;
    Тип аргумент;
    bool operator==(const КлючЭкземпляраФункции&) const = default;
};
struct КлючЭкземпляраМетода {
    std::string структура;
    std::string метод;
    Тип аргумент;
    bool operator==(const КлючЭкземпляраМетода&) const = default;
};

// An instantiated generic method with the structure it belongs to.
struct ЭкземплярМетода {
    std::string структура;
    ОбъявлениеФункции объявление;
    bool operator==(const ЭкземплярМетода&) const = default;
};

template <>
struct Хеш<ПараТипов> {
    std::size_t operator()(const ПараТипов& пара) const {
        return смешать_хеши(хеш_типа(пара.ключ), хеш_типа(пара.значение));
    }
};
template <>
struct Хеш<КлючЭкземпляраСтруктуры> {
    std::size_t operator()(const КлючЭкземпляраСтруктуры& ключ) const {
        std::size_t хеш = хеш_текста(ключ.имя);
        for (const Тип& тип : ключ.аргументы) хеш = смешать_хеши(хеш, хеш_типа(тип));
        return смешать_хеши(хеш, ключ.аргументы.size());
    }
};
template <>
struct Хеш<КлючЭкземпляраФункции> {
    std::size_t operator()(const КлючЭкземпляраФункции& ключ) const {
        return смешать_хеши(хеш_текста(ключ.имя), хеш_типа(ключ.аргумент));
    }
};
template <>
struct Хеш<КлючЭкземпляраМетода> {
    std::size_t operator()(const КлючЭкземпляраМетода& ключ) const {
        return смешать_хеши(Хеш<ПараИмён>{}(ВидПарыИмён{ключ.структура, ключ.метод}), хеш_типа(ключ.аргумент));
    }
};

// Module prefix -> names of the structures and functions that module declares (module loading).
using ТаблицаИмёнМодулей = Таблица<std::string, Множество<std::string>>;
// For each declaration of the program list, the prefix of the module that declared it (none for
// the main file).
using ПрефиксыМодулей = std::vector<std::optional<std::string>>;

struct СемантическийАнализатор {
    std::optional<Тип> тип_возврата_функции;
    std::vector<ОбластьВидимости> области_видимости;  // innermost last; the global scope stays
    СписокРешений решения;
    std::optional<std::string> текущая_структура;

    Таблица<std::string, СигнатураФункции> функции;                               // 1
    Таблица<std::string, std::vector<ТипПоля>> поля_структур;                       // 2
    Таблица<std::string, std::vector<std::string>> контракты_структур;              // 3
    Таблица<ПараИмён, Видимость> видимость_полей;                                   // 4
    Множество<ПараИмён> слабые_поля;                                                // 5
    Таблица<ПараИмён, СигнатураМетода> методы_структур;                             // 6
    Множество<Тип> типы_элементов_списков;                                          // 7
    Множество<ПараТипов> пары_типов_словарей;                                       // 8
    Таблица<std::string, ОбъявлениеСтруктуры> обобщённые_структуры;                 // 9
    Таблица<КлючЭкземпляраСтруктуры, std::string> кэш_экземпляров_структур;         // 10
    Таблица<std::string, ОбъявлениеСтруктуры> экземпляры_структур;                  // 11
    Таблица<std::string, СписокРешений> решения_экземпляров_структур;               // 12
    Таблица<std::string, ОбъявлениеФункции> обобщённые_функции;                     // 13
    Таблица<КлючЭкземпляраФункции, std::string> кэш_экземпляров_функций;            // 14
    Таблица<std::string, ОбъявлениеФункции> экземпляры_функций;                     // 15
    Таблица<std::string, СписокРешений> решения_экземпляров_функций;                // 16
    Таблица<ПараИмён, ОбъявлениеФункции> обобщённые_методы;                         // 17
    Таблица<КлючЭкземпляраМетода, std::string> кэш_экземпляров_методов;             // 18
    Таблица<std::string, ЭкземплярМетода> экземпляры_методов;                       // 19
    Таблица<std::string, СписокРешений> решения_экземпляров_методов;                // 20
    ТаблицаИмёнМодулей модули;                                                      // 21
    Таблица<ПараИмён, СигнатураФункции> функции_модулей;                            // 22
    Таблица<std::string, std::string> единственный_модуль_функции;                  // 23
    Таблица<ПараИмён, std::string> имена_функций_модулей;                           // 24
    Таблица<std::string, std::vector<std::string>> модули_функции;                  // 25
    РеестрКонтрактов реестр_контрактов;                                             // 26
    Таблица<std::string, std::string> реальные_имена;                               // 27

    std::uint64_t глубина_циклов = 0;
    // While a `параллельно` body is checked: the number of scopes outside it. The thread sees only
    // the channels among the variables of those scopes.
    std::optional<std::size_t> граница_потока;

    // Generic instances whose bodies are being checked (generics.cpp): function instance names and
    // method instance keys with their substituted headers (bodies left empty), structure instance
    // names; a use of one of them meanwhile is typed from these. And how deeply instantiations nest,
    // in all and of each generic ("ф", "Точка.масштаб", "Пара") within its own instances.
    Таблица<std::string, ОбъявлениеФункции> заголовки_экземпляров_в_работе;
    Множество<std::string> структуры_в_работе;
    std::uint64_t глубина_инстанциации = 0;
    Таблица<std::string, std::uint64_t> вложенность_обобщений;

    // (structure, field) -> position of the first field of that name in `поля_структур`.
    Таблица<ПараИмён, std::size_t> места_полей;
};

// No return type, one empty global scope, empty list and tables, loop depth 0.
СемантическийАнализатор новый_анализатор();

// Enters the name into the innermost scope, replacing an entry of the same name there. An empty
// stack is a broken invariant: "стек областей видимости не может быть пустым".
ИтогПроверки объявить_переменную(std::vector<ОбластьВидимости>& области, std::string_view имя, Тип тип,
                                 bool неизменно);

// The innermost entry of the name, or null.
const СведенияОПеременной* найти_переменную(const std::vector<ОбластьВидимости>& области, std::string_view имя);

// Enters the structure's fields into `поля_структур` and their positions into `места_полей`.
void записать_поля_структуры(СемантическийАнализатор& анализатор, const std::string& структура,
                             std::vector<ТипПоля> поля);

// The first field of the name among the structure's fields, or null.
const ТипПоля* найти_поле(const СемантическийАнализатор& анализатор, std::string_view структура,
                          const std::vector<ТипПоля>& поля, std::string_view поле);

// Whether the structure was declared with the contract in its list (conformance itself is checked
// once, by the program pass).
bool заявляет_контракт(const СемантическийАнализатор& анализатор, std::string_view структура,
                       std::string_view контракт);

// Inside a `параллельно` body, a variable declared outside it that is not a channel is refused: the
// thread receives only the enclosing function's channels.
ИтогПроверки проверить_доступ_из_потока(const СемантическийАнализатор& анализатор, std::string_view имя);

void открыть_область(СемантическийАнализатор& анализатор);
void закрыть_область(СемантическийАнализатор& анализатор);

// Hand-over sets for code generation.
Множество<std::string> имена_обобщённых_функций(const СемантическийАнализатор& анализатор);
Множество<std::string> имена_обобщённых_структур(const СемантическийАнализатор& анализатор);

// Functions (structure methods) written to return `текст` whose every `вернуть` returns freshly
// built text. A name declared more than once is listed only when every declaration qualifies, so a
// literal is never taken for owned text.
Множество<std::string> функции_с_новым_текстом(const std::vector<Объявление>& программа);
Множество<ПараИмён> методы_с_новым_текстом(const std::vector<Объявление>& программа);

// Whether the body's returns all hand back freshly built text (a call of целое_в_текст,
// дробное_в_текст, регистр_в_нижний, регистр_в_верхний or a `+`), by the syntactic walk.
bool возвращает_новый_текст(const Блок& блок);

}  // namespace плома
