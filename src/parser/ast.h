// The syntax tree: the parser's output and the one form of a program that every later phase reads.
//
// Every sum type is a small record holding a std::variant `вид` of kind records nested inside it
// (`Выражение::Бинарное`, `АннотацияТипа::Массив`, …); the variant order is the order of the kinds
// and therefore also what `вид.index()` returns. A child that contains its own type sits in a
// `Ящик` (an owning box); lists are std::vector. Nodes are plain values: copying one copies its
// whole subtree, `равны` (and ==) compares structurally, `отладочный_текст` gives the one-line
// debug form used inside messages. The parser refuses trees deeper than
// `наибольшая_глубина_вложенности`, and every recursive walk over the tree must stay cheap in stack
// at that depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace плома {

// Deepest tree the parser accepts, counting every node (a left-deep operator chain included).
inline constexpr std::size_t наибольшая_глубина_вложенности = 1000;

// An owned child with value semantics: copying the box copies the value it holds.
// Empty only when default-constructed or moved from. A bare pointer rather than std::unique_ptr keeps
// the frames of the recursive copy and destruction few, which matters on the deepest trees.
template <class T>
class Ящик {
public:
    Ящик() = default;
    // A value or a temporary goes straight into the new node: one move, where a by-value parameter
    // would cost two, and every node of the tree is boxed this way.
    Ящик(T&& значение) : указатель_(new T(std::move(значение))) {}  // NOLINT: implicit by design
    Ящик(const T& значение) : указатель_(new T(значение)) {}        // NOLINT: implicit by design
    Ящик(const Ящик& другой) : указатель_(другой.указатель_ ? new T(*другой.указатель_) : nullptr) {}
    Ящик(Ящик&& другой) noexcept : указатель_(std::exchange(другой.указатель_, nullptr)) {}
    Ящик& operator=(const Ящик& другой) {
        if (this != &другой) {
            T* новый = другой.указатель_ ? new T(*другой.указатель_) : nullptr;
            delete указатель_;
            указатель_ = новый;
        }
        return *this;
    }
    Ящик& operator=(Ящик&& другой) noexcept {
        if (this != &другой) {
            delete указатель_;
            указатель_ = std::exchange(другой.указатель_, nullptr);
        }
        return *this;
    }
    ~Ящик() { delete указатель_; }

    T& operator*() { return *указатель_; }
    const T& operator*() const { return *указатель_; }
    T* operator->() { return указатель_; }
    const T* operator->() const { return указатель_; }
    T* get() { return указатель_; }
    const T* get() const { return указатель_; }
    explicit operator bool() const { return указатель_ != nullptr; }

    friend bool operator==(const Ящик& а, const Ящик& б) {
        if (!а.указатель_ || !б.указатель_) return а.указатель_ == б.указатель_;
        return *а.указатель_ == *б.указатель_;
    }

private:
    T* указатель_ = nullptr;
};

struct Выражение;
struct Оператор;

// Line and column of the keyword that starts a function or structure declaration, and the number
// of the file it stands in, in the order module loading opened the files (0 the main file).
struct Позиция {
    std::uint64_t строка = 0;
    std::uint64_t столбец = 0;
    std::uint32_t файл = 0;
    bool operator==(const Позиция&) const;
};

enum class Видимость : std::uint8_t { Публично, Приватно };

enum class БинарныйОператор : std::uint8_t {
    Плюс, Минус, Умножить, Разделить, Остаток,
    Равно, НеРавно, Меньше, Больше, МеньшеРавно, БольшеРавно,
    И, Или,
    БитИ, БитИли, БитИскл, СдвигВлево, СдвигВправо,
};

enum class УнарныйОператор : std::uint8_t { Минус, Не, БитНе };

// A type as written in the source.
struct АннотацияТипа {
    struct Целое { bool operator==(const Целое&) const = default; };
    struct Целое8 { bool operator==(const Целое8&) const = default; };
    struct Целое16 { bool operator==(const Целое16&) const = default; };
    struct Целое32 { bool operator==(const Целое32&) const = default; };
    struct Целое64 { bool operator==(const Целое64&) const = default; };
    struct Беззнак8 { bool operator==(const Беззнак8&) const = default; };
    struct Беззнак16 { bool operator==(const Беззнак16&) const = default; };
    struct Беззнак32 { bool operator==(const Беззнак32&) const = default; };
    struct Беззнак64 { bool operator==(const Беззнак64&) const = default; };
    struct Дробное { bool operator==(const Дробное&) const = default; };
    struct Дробное32 { bool operator==(const Дробное32&) const = default; };
    struct Дробное64 { bool operator==(const Дробное64&) const = default; };
    struct Текст { bool operator==(const Текст&) const = default; };
    struct Верно { bool operator==(const Верно&) const = default; };
    // A type name written without type arguments: structure, contract or generic parameter.
    struct Пользовательский {
        std::string имя;
        bool operator==(const Пользовательский&) const;
    };
    // A name with type arguments; `параметры` is never empty after a parse.
    struct Обобщённый {
        std::string имя;
        std::vector<АннотацияТипа> параметры;
        bool operator==(const Обобщённый&) const;
    };
    struct Массив {
        Ящик<АннотацияТипа> элемент;
        std::optional<std::int64_t> размер;  // absent for an array written without a size
        bool operator==(const Массив&) const;
    };
    struct Опциональный {
        Ящик<АннотацияТипа> тип;
        bool operator==(const Опциональный&) const;
    };
    struct Результат {
        Ящик<АннотацияТипа> тип;
        bool operator==(const Результат&) const;
    };
    struct Канал {
        Ящик<АннотацияТипа> тип;
        bool operator==(const Канал&) const;
    };

    using Вид = std::variant<Целое, Целое8, Целое16, Целое32, Целое64, Беззнак8, Беззнак16, Беззнак32, Беззнак64,
                             Дробное, Дробное32, Дробное64, Текст, Верно, Пользовательский, Обобщённый, Массив,
                             Опциональный, Результат, Канал>;
    Вид вид;

    bool operator==(const АннотацияТипа&) const;
};

// One piece of an interpolated text: a literal run or an embedded expression.
struct ЧастьИнтерполяции {
    struct Текст {
        std::string текст;
        bool operator==(const Текст&) const;
    };
    struct Выражение {
        Ящик<::плома::Выражение> выражение;
        bool operator==(const Выражение&) const;
    };

    using Вид = std::variant<Текст, Выражение>;
    Вид вид;

    bool operator==(const ЧастьИнтерполяции&) const;
};

struct Выражение {
    struct ЦелоеЛит {
        // No default member initialiser: it would keep Выражение (whose variant starts with this kind)
        // from being default-constructible; a value-initialised ЦелоеЛит{} is 0.
        std::int64_t значение;
        bool operator==(const ЦелоеЛит&) const;
    };
    struct ДробноеЛит {
        double значение = 0.0;
        bool operator==(const ДробноеЛит&) const;
    };
    struct ТекстЛит {
        std::string значение;  // escapes already resolved
        bool operator==(const ТекстЛит&) const;
    };
    struct ИнтерполированныйТекст {
        std::vector<ЧастьИнтерполяции> части;
        bool operator==(const ИнтерполированныйТекст&) const;
    };
    struct ВерноЛит {
        bool значение = false;
        bool operator==(const ВерноЛит&) const;
    };
    struct НеуказаноЛит {
        bool operator==(const НеуказаноЛит&) const = default;
    };
    struct Идентификатор {
        std::string имя;  // "это" is stored as the name "это"
        bool operator==(const Идентификатор&) const;
    };
    struct МассивЛит {
        std::vector<Выражение> элементы;
        bool operator==(const МассивЛит&) const;
    };
    struct ВызовФункции {
        std::string имя;
        std::vector<АннотацияТипа> типовые_параметры;
        std::vector<Выражение> аргументы;
        bool operator==(const ВызовФункции&) const;
    };
    struct ДоступКПолю {
        Ящик<Выражение> объект;
        std::string поле;
        bool operator==(const ДоступКПолю&) const;
    };
    // An empty `метод` stands for a call applied to an expression that is not a name: f(1)(2).
    struct ВызовМетода {
        Ящик<Выражение> объект;
        std::string метод;
        std::vector<АннотацияТипа> типовые_параметры;
        std::vector<Выражение> аргументы;
        bool operator==(const ВызовМетода&) const;
    };
    struct ДоступПоИндексу {
        Ящик<Выражение> массив;
        Ящик<Выражение> индекс;
        bool operator==(const ДоступПоИндексу&) const;
    };
    struct Бинарное {
        Ящик<Выражение> левое;
        БинарныйОператор оператор = БинарныйОператор::Плюс;
        Ящик<Выражение> правое;
        bool operator==(const Бинарное&) const;
    };
    struct Унарное {
        УнарныйОператор оператор = УнарныйОператор::Минус;
        Ящик<Выражение> операнд;
        bool operator==(const Унарное&) const;
    };
    // Postfix "?".
    struct Проброс {
        Ящик<Выражение> выражение;
        bool operator==(const Проброс&) const;
    };
    struct Успех {
        Ящик<Выражение> значение;
        bool operator==(const Успех&) const;
    };
    struct Ошибка {
        Ящик<Выражение> значение;
        bool operator==(const Ошибка&) const;
    };

    using Вид = std::variant<ЦелоеЛит, ДробноеЛит, ТекстЛит, ИнтерполированныйТекст, ВерноЛит, НеуказаноЛит,
                             Идентификатор, МассивЛит, ВызовФункции, ДоступКПолю, ВызовМетода, ДоступПоИндексу,
                             Бинарное, Унарное, Проброс, Успех, Ошибка>;
    Вид вид;
    // Left by semantic analysis: the variant number of the expression's semantic type, so that code
    // generation tells unsigned integers from signed ones of the same width. Not part of equality.
    mutable std::uint8_t вид_типа = вид_типа_не_известен;
    // The same for what the type holds: the value of a result or optional, the element of an array,
    // list or channel. Code generation tells a result of a text from other results by it.
    mutable std::uint8_t вид_содержимого = вид_типа_не_известен;

    static constexpr std::uint8_t вид_типа_не_известен = 0xFF;

    bool operator==(const Выражение&) const;
};

// An assignment target: a chain of fields and indexings that ends in a name.
struct Место {
    struct Имя {
        std::string имя;
        bool operator==(const Имя&) const;
    };
    struct Поле {
        Ящик<Место> объект;
        std::string поле;
        bool operator==(const Поле&) const;
    };
    struct Индекс {
        Ящик<Место> массив;
        Ящик<Выражение> индекс;
        bool operator==(const Индекс&) const;
    };

    using Вид = std::variant<Имя, Поле, Индекс>;
    Вид вид;

    bool operator==(const Место&) const;
};

struct ОператорВБлоке;

// A body: statements in order, each with the line of its first token.
struct Блок {
    std::vector<ОператорВБлоке> операторы;
    bool operator==(const Блок&) const;
};

struct Оператор {
    struct ОбъявлениеСТипом {
        АннотацияТипа тип;
        std::string имя;
        Выражение значение;
        bool operator==(const ОбъявлениеСТипом&) const;
    };
    struct ОбъявлениеНеизменное {
        АннотацияТипа тип;
        std::string имя;
        Выражение значение;
        bool operator==(const ОбъявлениеНеизменное&) const;
    };
    struct Присваивание {
        Место место;
        Выражение значение;
        bool operator==(const Присваивание&) const;
    };
    struct ВыражениеОператор {
        Выражение выражение;
        bool operator==(const ВыражениеОператор&) const;
    };
    // An else-if chain stores as `иначе` a block holding exactly the nested `Если`.
    struct Если {
        Выражение условие;
        Блок тогда;
        std::optional<Блок> иначе;
        bool operator==(const Если&) const;
    };
    struct ЦиклДляКаждого {
        std::string переменная;
        Выражение коллекция;
        Блок тело;
        bool operator==(const ЦиклДляКаждого&) const;
    };
    struct ЦиклПока {
        Выражение условие;
        Блок тело;
        bool operator==(const ЦиклПока&) const;
    };
    struct Вернуть {
        std::optional<Выражение> значение;
        bool operator==(const Вернуть&) const;
    };
    struct Параллельно {
        Блок тело;
        bool детерминировано = false;
        bool operator==(const Параллельно&) const;
    };
    struct Прервать {
        bool operator==(const Прервать&) const = default;
    };
    struct Продолжить {
        bool operator==(const Продолжить&) const = default;
    };

    using Вид = std::variant<ОбъявлениеСТипом, ОбъявлениеНеизменное, Присваивание, ВыражениеОператор, Если,
                             ЦиклДляКаждого, ЦиклПока, Вернуть, Параллельно, Прервать, Продолжить>;
    Вид вид;

    bool operator==(const Оператор&) const;
};

struct ОператорВБлоке {
    Оператор оператор;
    std::uint64_t строка = 0;
    bool operator==(const ОператорВБлоке&) const;
};

struct Параметр {
    АннотацияТипа тип;
    std::string имя;
    bool по_ссылке = false;
    bool operator==(const Параметр&) const;
};

struct ОбобщённыйПараметр {
    std::string имя;
    std::vector<std::string> ограничения;  // contract names written after ":"
    bool operator==(const ОбобщённыйПараметр&) const;
};

struct ПолеСтруктуры {
    std::optional<Видимость> видимость;
    bool слабая = false;
    АннотацияТипа тип;
    std::string имя;
    bool operator==(const ПолеСтруктуры&) const;
};

// A function; also a method when it stands in the `методы` of a structure.
struct ОбъявлениеФункции {
    std::string имя;
    std::optional<Видимость> видимость;
    std::vector<ОбобщённыйПараметр> обобщённые_параметры;
    std::vector<Параметр> параметры;
    std::optional<АннотацияТипа> тип_возврата;
    Блок тело;
    std::optional<Позиция> позиция;
    bool operator==(const ОбъявлениеФункции&) const;
};

struct ОбъявлениеСтруктуры {
    std::string имя;
    std::vector<ОбобщённыйПараметр> обобщённые_параметры;
    std::vector<std::string> контракты;
    std::vector<ПолеСтруктуры> поля;
    std::vector<ОбъявлениеФункции> методы;
    std::optional<Позиция> позиция;
    bool operator==(const ОбъявлениеСтруктуры&) const;
};

struct СигнатураМетодаКонтракта {
    std::string имя;
    std::vector<Параметр> параметры;
    std::optional<АннотацияТипа> тип_возврата;
    bool operator==(const СигнатураМетодаКонтракта&) const;
};

struct ОбъявлениеКонтракта {
    std::string имя;
    std::vector<СигнатураМетодаКонтракта> методы;
    bool operator==(const ОбъявлениеКонтракта&) const;
};

struct ОбъявлениеВнешнейФункции {
    std::string имя;
    std::vector<Параметр> параметры;
    std::optional<АннотацияТипа> тип_возврата;
    std::optional<std::string> реальное_имя;          // first string after "как": the symbol to link against
    std::optional<std::string> реальное_имя_windows;  // second string after "как"
    bool operator==(const ОбъявлениеВнешнейФункции&) const;
};

// One top-level declaration. The kinds after `Подключение` are the declaration records themselves.
struct Объявление {
    // The imported module as written: a dotted name joined by "." or the text of a quoted path.
    struct Подключение {
        std::string модуль;
        bool operator==(const Подключение&) const;
    };

    using Вид = std::variant<Подключение, ОбъявлениеСтруктуры, ОбъявлениеФункции, ОбъявлениеКонтракта,
                             ОбъявлениеВнешнейФункции>;
    Вид вид;

    bool operator==(const Объявление&) const;
};

// Structural equality: same kinds and equal fields all the way down; floats by IEEE equality;
// positions and statement lines take part.
template <class Узел>
bool равны(const Узел& а, const Узел& б) {
    return а == б;
}

// Deep copy: an independent, equal copy of the whole subtree (the same as the copy constructor,
// spelled out where a copy is the point).
template <class Узел>
Узел копия(const Узел& узел) {
    return узел;
}

// The one-line debug text form.
std::string отладочный_текст(const Объявление&);
std::string отладочный_текст(const ОбъявлениеСтруктуры&);
std::string отладочный_текст(const ПолеСтруктуры&);
std::string отладочный_текст(const ОбъявлениеФункции&);
std::string отладочный_текст(const ОбъявлениеКонтракта&);
std::string отладочный_текст(const СигнатураМетодаКонтракта&);
std::string отладочный_текст(const ОбъявлениеВнешнейФункции&);
std::string отладочный_текст(const Параметр&);
std::string отладочный_текст(const ОбобщённыйПараметр&);
std::string отладочный_текст(Видимость);
std::string отладочный_текст(const Блок&);
std::string отладочный_текст(const ОператорВБлоке&);
std::string отладочный_текст(const Оператор&);
std::string отладочный_текст(const Выражение&);
std::string отладочный_текст(const Место&);
std::string отладочный_текст(const ЧастьИнтерполяции&);
std::string отладочный_текст(БинарныйОператор);
std::string отладочный_текст(УнарныйОператор);
std::string отладочный_текст(const АннотацияТипа&);
std::string отладочный_текст(const std::vector<Объявление>&);

// Building blocks of the debug form, also for texts shown beside nodes.
std::string отладочная_строка(std::string_view текст);  // quoted and escaped
std::string отладочное_дробное(double значение);         // shortest form that reads back

// Tiny builders for the parser and for tests.
namespace узел {

template <class Вид>
АннотацияТипа тип() {
    return АннотацияТипа{Вид{}};
}
inline АннотацияТипа тип_пользовательский(std::string имя) {
    return {АннотацияТипа::Пользовательский{std::move(имя)}};
}
inline АннотацияТипа тип_обобщённый(std::string имя, std::vector<АннотацияТипа> параметры) {
    return {АннотацияТипа::Обобщённый{std::move(имя), std::move(параметры)}};
}
inline АннотацияТипа тип_массив(АннотацияТипа элемент, std::optional<std::int64_t> размер) {
    return {АннотацияТипа::Массив{std::move(элемент), размер}};
}
inline АннотацияТипа тип_опциональный(АннотацияТипа тип) {
    return {АннотацияТипа::Опциональный{std::move(тип)}};
}
inline АннотацияТипа тип_результат(АннотацияТипа тип) {
    return {АннотацияТипа::Результат{std::move(тип)}};
}
inline АннотацияТипа тип_канал(АннотацияТипа тип) {
    return {АннотацияТипа::Канал{std::move(тип)}};
}

inline Выражение целое(std::int64_t значение) { return {Выражение::ЦелоеЛит{значение}}; }
inline Выражение дробное(double значение) { return {Выражение::ДробноеЛит{значение}}; }
inline Выражение текст(std::string значение) { return {Выражение::ТекстЛит{std::move(значение)}}; }
inline Выражение интерполяция(std::vector<ЧастьИнтерполяции> части) {
    return {Выражение::ИнтерполированныйТекст{std::move(части)}};
}
inline ЧастьИнтерполяции часть_текст(std::string текст) { return {ЧастьИнтерполяции::Текст{std::move(текст)}}; }
inline ЧастьИнтерполяции часть_выражение(Выражение выражение) {
    return {ЧастьИнтерполяции::Выражение{std::move(выражение)}};
}
inline Выражение верно(bool значение) { return {Выражение::ВерноЛит{значение}}; }
inline Выражение неуказано() { return {Выражение::НеуказаноЛит{}}; }
inline Выражение имя(std::string имя) { return {Выражение::Идентификатор{std::move(имя)}}; }
inline Выражение массив(std::vector<Выражение> элементы) { return {Выражение::МассивЛит{std::move(элементы)}}; }
inline Выражение вызов(std::string имя, std::vector<Выражение> аргументы, std::vector<АннотацияТипа> типы = {}) {
    return {Выражение::ВызовФункции{std::move(имя), std::move(типы), std::move(аргументы)}};
}
inline Выражение поле(Выражение объект, std::string поле) {
    return {Выражение::ДоступКПолю{std::move(объект), std::move(поле)}};
}
inline Выражение вызов_метода(Выражение объект, std::string метод, std::vector<Выражение> аргументы,
                              std::vector<АннотацияТипа> типы = {}) {
    return {Выражение::ВызовМетода{std::move(объект), std::move(метод), std::move(типы), std::move(аргументы)}};
}
inline Выражение индекс(Выражение массив, Выражение индекс) {
    return {Выражение::ДоступПоИндексу{std::move(массив), std::move(индекс)}};
}
inline Выражение бинарное(Выражение левое, БинарныйОператор оператор, Выражение правое) {
    return {Выражение::Бинарное{std::move(левое), оператор, std::move(правое)}};
}
inline Выражение унарное(УнарныйОператор оператор, Выражение операнд) {
    return {Выражение::Унарное{оператор, std::move(операнд)}};
}
inline Выражение проброс(Выражение выражение) { return {Выражение::Проброс{std::move(выражение)}}; }
inline Выражение успех(Выражение значение) { return {Выражение::Успех{std::move(значение)}}; }
inline Выражение ошибка(Выражение значение) { return {Выражение::Ошибка{std::move(значение)}}; }

inline Место место_имя(std::string имя) { return {Место::Имя{std::move(имя)}}; }
inline Место место_поле(Место объект, std::string поле) { return {Место::Поле{std::move(объект), std::move(поле)}}; }
inline Место место_индекс(Место массив, Выражение индекс) {
    return {Место::Индекс{std::move(массив), std::move(индекс)}};
}

}  // namespace узел

}  // namespace плома
