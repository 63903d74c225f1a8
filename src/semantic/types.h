// The semantic type `Тип`: what the analyser compares, stores and reports, and what code generation
// reads from its tables.
//
// `Тип` is a record holding a std::variant `вид` of 23 kind records in a fixed order; `вид.index()`
// is the variant number, and the number ranges give the type classes (integer 0–8, fractional 9–11,
// numeric 0–11). Equality is structural and `Хеш<Тип>` agrees with it, so types key sets and caches.
// `показать_тип` is the form shown inside messages; generic instance names embed it, so it is exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "parser/ast.h"
#include "semantic/tables.h"

namespace плома {

struct Тип {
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
    // Also every generic-structure instance (by its instance name).
    struct Структура {
        std::string имя;
        bool operator==(const Структура&) const;
    };
    struct Массив {
        Ящик<Тип> элемент;
        std::uint64_t размер = 0;
        bool operator==(const Массив&) const;
    };
    struct Результат {
        Ящик<Тип> тип;
        bool operator==(const Результат&) const;
    };
    struct Список {
        Ящик<Тип> элемент;
        bool operator==(const Список&) const;
    };
    struct Словарь {
        Ящик<Тип> ключ;
        Ящик<Тип> значение;
        bool operator==(const Словарь&) const;
    };
    struct Канал {
        Ящик<Тип> элемент;
        bool operator==(const Канал&) const;
    };
    struct Контракт {
        std::string имя;
        bool operator==(const Контракт&) const;
    };
    struct Опциональный {
        Ящик<Тип> тип;
        bool operator==(const Опциональный&) const;
    };
    // No value, or a type that is not determined.
    struct Неизвестен { bool operator==(const Неизвестен&) const = default; };

    using Вид = std::variant<Целое, Целое8, Целое16, Целое32, Целое64, Беззнак8, Беззнак16, Беззнак32, Беззнак64,
                             Дробное, Дробное32, Дробное64, Текст, Верно, Структура, Массив, Результат, Список,
                             Словарь, Канал, Контракт, Опциональный, Неизвестен>;
    Вид вид;

    bool operator==(const Тип&) const;

    template <class В>
    bool есть() const {
        return std::holds_alternative<В>(вид);
    }
    template <class В>
    const В* как() const {
        return std::get_if<В>(&вид);
    }
};

// Variant numbers named where other code tests ranges or switches on them.
enum class ВидТипа : std::uint8_t {
    Целое, Целое8, Целое16, Целое32, Целое64, Беззнак8, Беззнак16, Беззнак32, Беззнак64,
    Дробное, Дробное32, Дробное64, Текст, Верно, Структура, Массив, Результат, Список,
    Словарь, Канал, Контракт, Опциональный, Неизвестен,
};

inline ВидТипа вид_типа(const Тип& тип) { return static_cast<ВидТипа>(тип.вид.index()); }

// Type classes by variant number.
inline bool это_целый_тип(const Тип& тип) { return тип.вид.index() <= 8; }
inline bool это_дробный_тип(const Тип& тип) { return тип.вид.index() >= 9 && тип.вид.index() <= 11; }
inline bool это_числовой_тип(const Тип& тип) { return тип.вид.index() <= 11; }
inline bool это_неизвестен(const Тип& тип) { return std::holds_alternative<Тип::Неизвестен>(тип.вид); }

bool равны_типы(const Тип& а, const Тип& б);

std::size_t хеш_типа(const Тип& тип);

template <>
struct Хеш<Тип> {
    std::size_t operator()(const Тип& тип) const { return хеш_типа(тип); }
};

// Tiny builders.
namespace типы {
template <class В>
Тип простой() {
    return Тип{В{}};
}
inline Тип целое() { return Тип{Тип::Целое{}}; }
inline Тип дробное() { return Тип{Тип::Дробное{}}; }
inline Тип текст() { return Тип{Тип::Текст{}}; }
inline Тип верно() { return Тип{Тип::Верно{}}; }
inline Тип неизвестен() { return Тип{Тип::Неизвестен{}}; }
inline Тип структура(std::string имя) { return Тип{Тип::Структура{std::move(имя)}}; }
inline Тип контракт(std::string имя) { return Тип{Тип::Контракт{std::move(имя)}}; }
inline Тип массив(Тип элемент, std::uint64_t размер) { return Тип{Тип::Массив{std::move(элемент), размер}}; }
inline Тип результат(Тип тип) { return Тип{Тип::Результат{std::move(тип)}}; }
inline Тип список(Тип элемент) { return Тип{Тип::Список{std::move(элемент)}}; }
inline Тип словарь(Тип ключ, Тип значение) { return Тип{Тип::Словарь{std::move(ключ), std::move(значение)}}; }
inline Тип канал(Тип элемент) { return Тип{Тип::Канал{std::move(элемент)}}; }
inline Тип опциональный(Тип тип) { return Тип{Тип::Опциональный{std::move(тип)}}; }
}  // namespace типы

// Message forms: `Целое`, `Структура("Точка")`, `Массив { элемент: Целое, размер: 3 }`, …
std::string показать_тип(const Тип& тип);
void дописать_тип(std::string& вывод, const Тип& тип);
// An optional type: "None" or "Some(…)".
std::string показать_необязательный_тип(const std::optional<Тип>& тип);
// A list of types: "[Целое, Текст]", "[]" when empty.
std::string показать_список_типов(std::span<const Тип> типы);

// Instance names of generics, also rebuilt by code generation: the type-name part of one argument
// ("целое", a structure's own name, otherwise the `показать_тип` form), "{}__{}" for a function or
// method, "{}__{}" with the parts joined by "_" for a structure.
std::string имя_типа_для_экземпляра(const Тип& тип);
std::string имя_экземпляра(std::string_view имя, const Тип& аргумент);
std::string имя_обобщённой_структуры(std::string_view имя, std::span<const Тип> аргументы);

// The numeric kind named by a cast ("целое", "беззнак8", "дробное64", …), none for other names.
std::optional<Тип> числовой_тип_по_имени(std::string_view имя);

// Registered contracts by name, their method signatures as written.
using РеестрКонтрактов = Таблица<std::string, std::vector<СигнатураМетодаКонтракта>>;

// Context-free conversion of a written type; never fails (a sizeless array or a generic name
// without arguments becomes `Неизвестен`).
Тип тип_из_аннотации(const АннотацияТипа& аннотация);

// The same, but a registered contract name becomes `Контракт`, also as the element of Список or
// the key or value of Словарь (only there).
Тип разрешить_тип(const РеестрКонтрактов& реестр, const АннотацияТипа& аннотация);

}  // namespace плома
