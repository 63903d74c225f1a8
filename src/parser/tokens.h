// Tokens of the Плома source language: the 82 kinds in their fixed order, the token with its payload,
// the token with its source position, and the two text forms of a token (the display used in parser
// messages and the debug form used in internal-error texts).
// Payloads live in plain fields beside the kind; only the field that belongs to the kind is meaningful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace плома {

// The kind number is the enumerator's value (0..81); keep the order.
enum class ВидТокена : std::uint8_t {
    // Literals and names.
    ЦелоеЛит, ДробноеЛит, ТекстЛит, ВерноЛит, НеуказаноЛит, Идентификатор,
    // Keywords.
    Функция, Структура, Внешняя, Как, Контракт, Подключить, Если, Иначе, Для, Каждого, В, Пока, Вернуть,
    Публично, Приватно, Результат, Успех, Ошибка, Слабая, Неизменно, Ссылка, Параллельно, Детерминировано,
    Канал, Это, Прервать, Продолжить, Конец, Из, Целое, Целое8, Целое16, Целое32, Целое64, Беззнак8,
    Беззнак16, Беззнак32, Беззнак64, Дробное, Дробное32, Дробное64, Текст, Верно,
    // Operators and punctuation.
    Плюс, Минус, Звёздочка, Слэш, Процент, Равно, РавноРавно, НеРавно, Меньше, Больше, МеньшеРавно,
    БольшеРавно, И, Или, Не, Вопрос, Доллар, БитИ, БитИли, БитИскл, БитНе, ОткрФигурная, ЗакрФигурная,
    ОткрКруглая, ЗакрКруглая, ОткрКвадратная, ЗакрКвадратная, Точка, Запятая, ТочкаЗапятой, Двоеточие,
    Стрелка,
    КонецФайла,
};

inline constexpr std::size_t число_видов_токенов = 82;
static_assert(static_cast<std::size_t>(ВидТокена::КонецФайла) + 1 == число_видов_токенов);

struct Токен {
    ВидТокена вид = ВидТокена::КонецФайла;
    bool логическое = false;   // ВерноЛит
    std::int64_t целое = 0;    // ЦелоеЛит
    double дробное = 0.0;      // ДробноеЛит
    std::string текст;         // ТекстЛит (escapes resolved), Идентификатор; UTF-8
    // ТекстЛит only: byte offsets in `текст` of every "$" written as "\$", ascending. Such a "$" is a
    // plain character and never opens an interpolation.
    std::vector<std::uint32_t> экранированные_доллары;

    // Equal kinds, and for the payload kinds equal payloads (floats by IEEE equality; a text literal
    // also by its escaped dollars).
    friend bool operator==(const Токен& а, const Токен& б);

    // Whether the "$" at byte offset `смещение` of a text literal was escaped.
    bool доллар_экранирован(std::size_t смещение) const;
};

Токен токен_вида(ВидТокена вид);
Токен целое_лит(std::int64_t значение);
Токен дробное_лит(double значение);
Токен текст_лит(std::string текст, std::vector<std::uint32_t> экранированные_доллары = {});
Токен верно_лит(bool значение);
Токен идентификатор(std::string имя);

struct ТокенСПозицией {
    Токен токен;
    std::uint64_t строка = 1;   // of the first character, from 1
    std::uint64_t столбец = 1;  // of the first character, from 1, counted in characters
    std::uint64_t начало = 0;   // index of the first character in the character array
    std::uint64_t конец = 0;    // index one past the last character

    friend bool operator==(const ТокенСПозицией&, const ТокенСПозицией&) = default;
};

// The kind's own name, e.g. "ОткрКруглая".
std::string_view имя_вида(ВидТокена вид);

// The token as parser messages show it: "число 2", "строка \"…\"", "имя «х»", "«функция»", "«->»",
// "конец файла".
std::string показать_токен(const Токен& токен);

// Debug form for internal-error texts: the kind's name, with the payload in parentheses for the
// payload kinds, e.g. "Идентификатор(х)".
std::string отладочный_текст(const Токен& токен);

// A float in its shortest decimal form that reads back to the same value, without exponent and
// without a fractional part when it is whole.
std::string показать_дробное(double значение);

}  // namespace плома
