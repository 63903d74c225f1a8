// `конвертировать`: the input is parsed with edit recording, the rewrite engine builds up to four
// candidates (marked edits applied or skipped, interpolations converted or copied), and the first
// candidate that parses to declarations equal to the input's is returned. Positions are cleared on
// both sides first, since a rewritten text moves lines and columns but must not change anything else.
#include "converter/converter.h"

#include <array>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "converter/rewrite_engine.h"
#include "parser/lexer.h"
#include "parser/utf8.h"

namespace плома {

namespace {

std::string текст_ошибки_лексера(const ОшибкаЛексера& о) {
    return "строка " + std::to_string(о.строка) + ": " + о.сообщение;
}

std::string текст_ошибки_парсера(const ОшибкаПарсера& о) {
    return "строка " + std::to_string(о.строка) + ", столбец " + std::to_string(о.столбец) + ": " + о.сообщение;
}

// Serves both free functions and structure methods: the function's own position is dropped here,
// and the block overload clears the statement lines in its body.
void сбросить_позиции(ОбъявлениеФункции& функция) {
    функция.позиция.reset();
    сбросить_позиции(функция.тело);
}

// The variants in the order they are tried.
constexpr std::array<ПараметрыПереписи, 4> варианты{{
    {false, true},
    {true, true},
    {false, false},
    {true, false},
}};

// The excerpt starts at most 150 characters before the difference and is at most 400 long. With
// the difference at character 500 it covers 350 to 749; with the difference at 100 it starts at 0.
constexpr std::size_t символов_до_расхождения = 150;
constexpr std::size_t символов_в_отрывке = 400;

// Writes where the first differing declaration of two lists starts to differ; nothing when the lists
// differ only in length.
void сообщить_о_расхождении(const std::vector<Объявление>& было, const std::vector<Объявление>& стало,
                            std::ostream& отчёт) {
    const std::size_t общих = std::min(было.size(), стало.size());
    std::size_t и = 0;
    while (и < общих && было[и] == стало[и]) ++и;
    if (и == общих) return;
    // Decoded to code points so that `n` counts characters and the excerpt can't be cut in the
    // middle of a multi-byte sequence. The U+FFFD replacement keeps a malformed text printable.
    const std::u32string а = декодировать_utf8_с_заменой(отладочный_текст(было[и]));
    const std::u32string б = декодировать_utf8_с_заменой(отладочный_текст(стало[и]));
    std::size_t n = 0;
    while (n < а.size() && n < б.size() && а[n] == б[n]) ++n;
    const std::size_t от = n >= символов_до_расхождения ? n - символов_до_расхождения : 0;
    const auto отрывок = [&](const std::u32string& т) {
        return в_utf8(std::u32string_view(т).substr(std::min(от, т.size()), символов_в_отрывке));
    };
    отчёт << "РАСХОЖДЕНИЕ:\n  было: …" << отрывок(а) << "\n  стало: …" << отрывок(б) << "\n" << std::flush;
}

}  // namespace

bool отладка_конвертера_включена() {
    const char* значение = std::getenv(переменная_отладки_конвертера);
    return значение != nullptr && это_верный_utf8(значение);
}

// Recurses through the statement kinds that carry a body; the others only lose their line number.
// A new kind of statement with a nested body needs a branch here, or its inner lines would still
// be compared and a rewrite that shifts them would be refused.
void сбросить_позиции(Блок& блок) {
    for (ОператорВБлоке& о : блок.операторы) {
        о.строка = 0;
        auto& вид = о.оператор.вид;
        if (auto* если = std::get_if<Оператор::Если>(&вид)) {
            сбросить_позиции(если->тогда);
            if (если->иначе) сбросить_позиции(*если->иначе);
        } else if (auto* для = std::get_if<Оператор::ЦиклДляКаждого>(&вид)) {
            сбросить_позиции(для->тело);
        } else if (auto* пока = std::get_if<Оператор::ЦиклПока>(&вид)) {
            сбросить_позиции(пока->тело);
        } else if (auto* параллельно = std::get_if<Оператор::Параллельно>(&вид)) {
            сбросить_позиции(параллельно->тело);
        }
    }
}

void сбросить_позиции(std::vector<Объявление>& объявления) {
    for (Объявление& о : объявления) {
        if (auto* функция = std::get_if<ОбъявлениеФункции>(&о.вид)) {
            сбросить_позиции(*функция);
        } else if (auto* структура = std::get_if<ОбъявлениеСтруктуры>(&о.вид)) {
            структура->позиция.reset();
            for (ОбъявлениеФункции& метод : структура->методы) сбросить_позиции(метод);
        }
    }
}

// Lexer and parser failures both become plain text here, so callers deal with one error type.
Итог<РезультатРазбора, std::string> разобрать_для_конвертера(std::string_view текст) {
    auto токены = лексический_анализ_текста(текст);
    if (!токены) return неудача(текст_ошибки_лексера(токены.ошибка()));
    РезультатРазбора результат;
    // Copied before the parser takes the list over on the next line: the edits name tokens by
    // index, so the rewrite engine needs this same list later.
    результат.токены = *токены;
    Парсер парсер(std::move(токены).значение(), true);
    auto объявления = разобрать_программу(парсер);
    if (!объявления) return неудача(текст_ошибки_парсера(объявления.ошибка()));
    результат.правки = std::move(парсер.правки);
    результат.объявления = std::move(объявления).значение();
    return результат;
}

// Every candidate is built from the input text with the input's tokens and edits, never from an
// earlier candidate, so a failed attempt leaves nothing behind for the next one. Errors in the
// input itself end the call before any rewriting.
Итог<std::string, std::string> конвертировать(std::string_view текст, std::ostream& отчёт) {
    auto разбор = разобрать_для_конвертера(текст);
    if (!разбор) return неудача(std::move(разбор).ошибка());
    РезультатРазбора& исходный = *разбор;
    сбросить_позиции(исходный.объявления);

    // Overwritten by each failing candidate, so the final message gives the reason of the last one
    // tried.
    std::string причина;
    // Marked edits are applied first and then skipped, both times with interpolations converted;
    // only after that are the same two choices repeated with interpolations copied as written.
    for (const ПараметрыПереписи& вариант : варианты) {
        std::string кандидат = переписать_текст(текст, исходный.токены, исходный.правки, вариант);
        auto токены = лексический_анализ_текста(кандидат);
        if (!токены) {
            причина = "новый текст не разбирается: " + текст_ошибки_лексера(токены.ошибка());
            continue;
        }
        // Recording is off because a candidate is parsed only to compare its declarations; its
        // edits would go unused.
        Парсер парсер(std::move(токены).значение(), false);
        auto объявления = разобрать_программу(парсер);
        if (!объявления) {
            причина = "новый текст не разбирается: " + текст_ошибки_парсера(объявления.ошибка());
            continue;
        }
        сбросить_позиции(*объявления);
        if (*объявления == исходный.объявления) return кандидат;
        причина = "дерево программы после конвертации отличается от исходного";
        if (отладка_конвертера_включена()) сообщить_о_расхождении(исходный.объявления, *объявления, отчёт);
    }

    // Candidates are not kept after the loop, so the first variant is built again here.
    if (отладка_конвертера_включена())
        return переписать_текст(текст, исходный.токены, исходный.правки, варианты[0]);
    return неудача("конвертация небезопасна: " + причина);
}

Итог<std::string, std::string> конвертировать(std::string_view текст) { return конвертировать(текст, std::cerr); }

}  // namespace плома
