// Type annotations in both notations: the symbolic one (angle brackets, square brackets) and the word
// one ("из", parentheses, genitive words); both give the same tree, and the symbolic one records the
// edits that turn it into the word one.
#include <algorithm>
#include <utility>

#include "parser/grammar.h"

namespace плома {

namespace {

using В = ВидТокена;

// The type a keyword names put into `тип`; false for any other token. The kinds are set in place,
// as every scalar type in the source passes here.
bool тип_ключевого_слова(В вид, АннотацияТипа& тип) {
    using А = АннотацияТипа;
    switch (вид) {
        case В::Целое: тип.вид.emplace<А::Целое>(); return true;
        case В::Целое8: тип.вид.emplace<А::Целое8>(); return true;
        case В::Целое16: тип.вид.emplace<А::Целое16>(); return true;
        case В::Целое32: тип.вид.emplace<А::Целое32>(); return true;
        case В::Целое64: тип.вид.emplace<А::Целое64>(); return true;
        case В::Беззнак8: тип.вид.emplace<А::Беззнак8>(); return true;
        case В::Беззнак16: тип.вид.emplace<А::Беззнак16>(); return true;
        case В::Беззнак32: тип.вид.emplace<А::Беззнак32>(); return true;
        case В::Беззнак64: тип.вид.emplace<А::Беззнак64>(); return true;
        case В::Дробное: тип.вид.emplace<А::Дробное>(); return true;
        case В::Дробное32: тип.вид.emplace<А::Дробное32>(); return true;
        case В::Дробное64: тип.вид.emplace<А::Дробное64>(); return true;
        case В::Текст: тип.вид.emplace<А::Текст>(); return true;
        case В::Верно: тип.вид.emplace<А::Верно>(); return true;
        default: return false;
    }
}

// The type a genitive word that may stand for a type right after "из" names put into `тип`; false
// for any other word.
bool тип_родительного_падежа(std::string_view слово, АннотацияТипа& тип) {
    using А = АннотацияТипа;
    if (слово == "целых" || слово == "целого") {
        тип.вид.emplace<А::Целое>();
    } else if (слово == "дробных" || слово == "дробного") {
        тип.вид.emplace<А::Дробное>();
    } else if (слово == "текста" || слово == "текстов") {
        тип.вид.emplace<А::Текст>();
    } else if (слово == "верных" || слово == "верного") {
        тип.вид.emplace<А::Верно>();
    } else {
        return false;
    }
    return true;
}

// One type in angle brackets after "результат" or "канал": "<" тип ">".
ТипСВысотой разобрать_тип_в_угловых(Парсер& п, std::string_view контекст) {
    ТипСВысотой тип;
    const std::size_t открывающая = п.позиция;
    if (!п.ожидать(В::Меньше, контекст)) return тип;
    {
        Вложение вложение(п);
        if (!вложение.удалось()) return тип;
        тип = разобрать_тип(п);
    }
    if (п.сбой()) return тип;
    const std::size_t закрывающая = п.позиция;
    if (!п.ожидать(В::Больше, контекст)) return тип;
    п.записать_правку(Правка::УгловыеСкобки{{}, открывающая, закрывающая, false});
    return тип;
}

// "результат" ( "из" тип | "<" тип ">" ), and the same for "канал".
template <class Обёртка>
ТипСВысотой разобрать_обёрнутый_тип(Парсер& п, std::string_view контекст) {
    п.продвинуться();
    ТипСВысотой внутренний;
    if (п.принять(В::Из)) {
        Вложение вложение(п);
        if (!вложение.удалось()) return внутренний;
        п.родительный_падеж = true;
        внутренний = разобрать_тип(п);
    } else {
        внутренний = разобрать_тип_в_угловых(п, контекст);
    }
    if (п.сбой()) return внутренний;
    обернуть_узел<Обёртка>(внутренний.узел);
    внутренний.высота += шаг_уровня;
    return внутренний;
}

// The generic type `имя` "<" тип { "," тип } ">", from the "<".
ТипСВысотой разобрать_угловые_параметры_типа(Парсер& п, std::string имя) {
    const std::size_t открывающая = п.позиция;
    п.продвинуться();
    Вложение вложение(п);
    if (!вложение.удалось()) return {};
    std::vector<АннотацияТипа> параметры;
    std::vector<std::uint64_t> запятые;
    std::size_t высота = 0;
    for (;;) {
        ТипСВысотой параметр = разобрать_тип(п);
        if (п.сбой()) return {};
        высота = std::max(высота, параметр.высота);
        параметры.push_back(std::move(параметр.узел));
        if (!п.проверить(В::Запятая)) break;
        запятые.push_back(п.позиция);
        п.продвинуться();
    }
    const std::size_t закрывающая = п.позиция;
    if (!п.ожидать(В::Больше, "конец списка типовых параметров")) return {};
    п.записать_правку(Правка::УгловыеСкобки{std::move(запятые), открывающая, закрывающая, false});
    return {узел::тип_обобщённый(std::move(имя), std::move(параметры)), высота + шаг_уровня};
}

// The slot of `Парсер::неудачные_списки_типов` for the flags that change how a type list reads.
std::size_t вариант_списка_типов(const Парсер& п) { return 2 * п.в_типе_возврата + п.в_типовых_аргументах; }

// name [ "<" тип { "," тип } ">" | "из" type-list ]
ТипСВысотой разобрать_именованный_тип(Парсер& п) {
    std::string имя = п.текст_текущего();
    п.продвинуться();
    if (п.проверить(В::Меньше)) {
        // Inside a trial, comparisons among call arguments ("ф(а < б, в < г)") read as ever deeper
        // type lists; each trial from a later "<" would read the rest again. A list that failed from
        // this "<" under the same flags, with as many lists open around it, fails again, so it is not
        // reread (its error is dropped with the trial's).
        // Nor is a list opened that could not close: the lists open in the trial each need a ">" of
        // their own further on, and without this a long enough run of comparisons would nest past
        // the depth limit, whose error outlives the trial, and refuse a valid program.
        const std::size_t открывающая = п.позиция;
        const std::size_t вариант = вариант_списка_типов(п);
        if (п.проб == 0) return разобрать_угловые_параметры_типа(п, std::move(имя));
        const std::uint16_t открытых = static_cast<std::uint16_t>(std::min<std::size_t>(п.списков_типов_в_пробе, 0xfffe));
        const bool уже_не_удался = открывающая < п.неудачные_списки_типов.size() &&
                                   п.неудачные_списки_типов[открывающая][вариант] != 0 &&
                                   открытых + 1 >= п.неудачные_списки_типов[открывающая][вариант];
        if (уже_не_удался || п.закрывающих_угловых_после(открывающая) <= п.списков_типов_в_пробе) {
            п.отказать("список типовых параметров не разобран");
            return {};
        }
        ++п.списков_типов_в_пробе;
        ТипСВысотой тип = разобрать_угловые_параметры_типа(п, std::move(имя));
        --п.списков_типов_в_пробе;
        if (п.сбой() && !п.ошибка_фатальна) {
            if (п.неудачные_списки_типов.empty()) п.неудачные_списки_типов.resize(п.токены.size());
            std::uint16_t& запись = п.неудачные_списки_типов[открывающая][вариант];
            if (запись == 0 || открытых + 1 < запись) запись = static_cast<std::uint16_t>(открытых + 1);
        }
        return тип;
    }
    if (п.принять(В::Из)) {
        Вложение вложение(п);
        if (!вложение.удалось()) return {};
        СписокСВысотой<АннотацияТипа> параметры = разобрать_список_типов(п);
        if (п.сбой()) return {};
        return {узел::тип_обобщённый(std::move(имя), std::move(параметры.узлы)), параметры.высота + шаг_уровня};
    }
    return {узел::тип_пользовательский(std::move(имя)), 0};
}

}  // namespace

bool начинает_тип(В вид) {
    switch (вид) {
        case В::Идентификатор:
        case В::Результат:
        case В::Канал: return true;
        default: {
            АннотацияТипа тип;
            return тип_ключевого_слова(вид, тип);
        }
    }
}

namespace {

// The type before its suffixes.
ТипСВысотой разобрать_основу_типа(Парсер& п, bool родительный) {
    const В вид = п.вид();
    ТипСВысотой тип;
    const bool слово_типа =
        родительный && вид == В::Идентификатор && тип_родительного_падежа(п.текст_текущего(), тип.узел);
    if (слово_типа || тип_ключевого_слова(вид, тип.узел)) {
        п.продвинуться();
        return тип;
    }
    switch (вид) {
        case В::Результат: return разобрать_обёрнутый_тип<АннотацияТипа::Результат>(п, "результат из типа");
        case В::Канал: return разобрать_обёрнутый_тип<АннотацияТипа::Канал>(п, "канал из типа");
        case В::Идентификатор: return разобрать_именованный_тип(п);
        default: п.отказать("ожидался тип, встретилось " + показать_токен(п.токен_текущего())); return {};
    }
}

// Whether an array dimension follows the type: "[", "(" целое ")", or "(" ")" before a name, "?" or
// "(" outside a return type. The parenthesis forms are not dimensions inside call type arguments,
// where "(" starts the arguments.
bool начинается_измерение(const Парсер& п) {
    if (п.проверить(В::ОткрКвадратная)) return true;
    if (!п.проверить(В::ОткрКруглая) || п.в_типовых_аргументах) return false;
    const В первый = п.вид_впереди(1);
    const В второй = п.вид_впереди(2);
    if (первый == В::ЦелоеЛит && второй == В::ЗакрКруглая) return true;
    return первый == В::ЗакрКруглая && !п.в_типе_возврата &&
           (второй == В::Идентификатор || второй == В::Вопрос || второй == В::ОткрКруглая);
}

// measurement = "[" [ целое ] "]" | "(" целое ")" | "(" ")"; returns the size, absent when unsized.
std::optional<std::int64_t> разобрать_измерение(Парсер& п) {
    std::optional<std::int64_t> размер;
    if (п.проверить(В::ОткрКвадратная)) {
        const std::size_t открывающая = п.позиция;
        п.продвинуться();
        if (п.проверить(В::ЦелоеЛит)) {
            размер = п.токены.целое(п.позиция);
            п.продвинуться();
        }
        const std::size_t закрывающая = п.позиция;
        if (!п.ожидать(В::ЗакрКвадратная, "конец объявления массива")) return {};
        if (размер || !п.в_типе_возврата) {
            п.записать_правку_текста(открывающая, "(");
            п.записать_правку_текста(закрывающая, ")");
        }
        return размер;
    }
    п.продвинуться();  // "("
    if (п.проверить(В::ЦелоеЛит)) {
        размер = п.токены.целое(п.позиция);
        п.продвинуться();
    }
    п.продвинуться();  // ")"
    return размер;
}

}  // namespace

// тип = основа { измерение } [ "?" ]
ТипСВысотой разобрать_тип(Парсер& п) {
    const bool родительный = п.родительный_падеж;
    п.родительный_падеж = false;
    ТипСВысотой тип = разобрать_основу_типа(п, родительный);
    if (п.сбой()) return тип;

    // The first dimension written is the outermost one, so they wrap the base from the last.
    std::vector<std::optional<std::int64_t>> размеры;
    while (начинается_измерение(п)) {
        if (!вместить(п, тип.высота + (размеры.size() + 1) * шаг_уровня)) return тип;
        размеры.push_back(разобрать_измерение(п));
        if (п.сбой()) return тип;
    }
    for (auto размер = размеры.rbegin(); размер != размеры.rend(); ++размер) {
        обернуть_узел<АннотацияТипа::Массив>(тип.узел, *размер);
        тип.высота += шаг_уровня;
    }
    if (п.проверить(В::Вопрос)) {
        if (!вместить(п, тип.высота + шаг_уровня)) return тип;
        п.продвинуться();
        обернуть_узел<АннотацияТипа::Опциональный>(тип.узел);
        тип.высота += шаг_уровня;
    }
    return тип;
}

// type-list = тип { ( "и" | "," ) тип }, each type may be a genitive word
СписокСВысотой<АннотацияТипа> разобрать_список_типов(Парсер& п) {
    СписокСВысотой<АннотацияТипа> список;
    do {
        п.родительный_падеж = true;
        ТипСВысотой тип = разобрать_тип(п);
        if (п.сбой()) return {};
        список.высота = std::max(список.высота, тип.высота);
        список.узлы.push_back(std::move(тип.узел));
    } while (п.принять(В::И) || п.принять(В::Запятая));
    return список;
}

АннотацияТипа разобрать_тип_возврата(Парсер& п) {
    ФлагНаВремя флаг(п.в_типе_возврата, true);
    return разобрать_тип(п).узел;
}

}  // namespace плома
