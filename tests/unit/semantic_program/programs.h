// Whole programs for the program-pass tests: parsed from source text, optionally as several
// modules, and analysed by a fresh analyser; errors rendered as one string.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/lexer.h"
#include "parser/parser.h"
#include "semantic/analyser.h"
#include "semantic/program.h"

namespace плома::тест {

// The declarations of one source text; a parse failure fails the test.
inline std::vector<Объявление> разобрать(std::string_view текст) {
    auto токены = лексический_анализ_текста(текст);
    if (!токены) {
        ADD_FAILURE() << "лексер: " << токены.ошибка().сообщение;
        return {};
    }
    Парсер парсер(std::move(токены).значение());
    auto программа = разобрать_программу(парсер);
    if (!программа) {
        ADD_FAILURE() << "парсер: строка " << программа.ошибка().строка << ": " << программа.ошибка().сообщение;
        return {};
    }
    return std::move(программа).значение();
}

// A program as module loading leaves it: declarations in load order with their module prefixes.
struct Программа {
    std::vector<Объявление> объявления;
    ПрефиксыМодулей префиксы;
    ТаблицаИмёнМодулей имена_модулей;

    // Appends a module's declarations (no prefix: the main file).
    Программа& добавить(std::string_view текст, std::optional<std::string> модуль = std::nullopt) {
        for (Объявление& о : разобрать(текст)) {
            if (модуль) {
                if (const auto* ф = std::get_if<ОбъявлениеФункции>(&о.вид)) имена_модулей[*модуль].добавить(ф->имя);
                if (const auto* с = std::get_if<ОбъявлениеСтруктуры>(&о.вид)) имена_модулей[*модуль].добавить(с->имя);
            }
            объявления.push_back(std::move(о));
            префиксы.push_back(модуль);
        }
        return *this;
    }
};

inline Программа программа(std::string_view текст) {
    Программа п;
    п.добавить(текст);
    return п;
}

// A program and the expected outcome of its analysis.
struct Случай {
    const char* программа;
    const char* ожидается;
};

// "ok", "строка N: message" or "message".
inline std::string итог_анализа(СемантическийАнализатор& анализатор, const Программа& п) {
    ИтогПроверки итог = анализировать_программу(анализатор, п.объявления, п.имена_модулей, п.префиксы);
    if (итог) return "ok";
    const ОшибкаСемантики& ошибка = итог.ошибка();
    if (!ошибка.строка) return ошибка.сообщение;
    return "строка " + std::to_string(*ошибка.строка) + ": " + ошибка.сообщение;
}

inline std::string анализ(std::string_view текст) {
    СемантическийАнализатор анализатор = новый_анализатор();
    return итог_анализа(анализатор, программа(текст));
}

}  // namespace плома::тест
