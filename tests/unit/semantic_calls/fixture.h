// A small world for call tests: an analyser whose global scope holds one variable of each type the
// tests pass as arguments, and helpers that register functions, structures and contracts the way
// the program pass does, and show a typing result as one string.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../semantic/trees.h"
#include "semantic/analyser.h"
#include "semantic/expressions.h"
#include "semantic/types.h"

namespace плома::тест {

// "Тип" for a result, "! message" for an error (with "строка N: " when it has a line).
inline std::string итог(const ИтогТипа& и) { return и ? показать_тип(*и) : "! " + текст_ошибки(и.ошибка()); }

inline std::string итог(const ИтогПроверки& и) { return и ? "успех" : "! " + текст_ошибки(и.ошибка()); }

// Variables of the global scope, by name.
inline std::vector<std::pair<std::string, Тип>> переменные_мира() {
    return {
        {"ц", типы::целое()},
        {"ц8", типы::простой<Тип::Целое8>()},
        {"ц32", типы::простой<Тип::Целое32>()},
        {"ц64", типы::простой<Тип::Целое64>()},
        {"б8", типы::простой<Тип::Беззнак8>()},
        {"б64", типы::простой<Тип::Беззнак64>()},
        {"д", типы::дробное()},
        {"д32", типы::простой<Тип::Дробное32>()},
        {"т", типы::текст()},
        {"в", типы::верно()},
        {"м", типы::массив(типы::целое(), 3)},
        {"р", типы::результат(типы::целое())},
        {"о", типы::опциональный(типы::целое())},
    };
}

inline СемантическийАнализатор новый_мир() {
    СемантическийАнализатор а = новый_анализатор();
    for (auto& [имя, тип] : переменные_мира()) (void)объявить_переменную(а.области_видимости, имя, тип, false);
    return а;
}

inline void объявить(СемантическийАнализатор& а, std::string имя, Тип тип) {
    (void)объявить_переменную(а.области_видимости, имя, std::move(тип), false);
}

inline void структура(СемантическийАнализатор& а, const std::string& имя, std::vector<ТипПоля> поля,
                      std::vector<std::string> контракты = {}) {
    а.поля_структур.положить(имя, std::move(поля));
    if (!контракты.empty()) а.контракты_структур.положить(имя, std::move(контракты));
}

inline Параметр параметр(АннотацияТипа тип, std::string имя) { return Параметр{std::move(тип), std::move(имя), false}; }

inline СигнатураМетодаКонтракта метод_контракта(std::string имя, std::vector<Параметр> параметры,
                                                std::optional<АннотацияТипа> возврат = std::nullopt) {
    return {std::move(имя), std::move(параметры), std::move(возврат)};
}

inline Выражение вызов_т(std::string имя, std::vector<АннотацияТипа> типы_, std::vector<Выражение> аргументы = {}) {
    return вызов(std::move(имя), std::move(аргументы), std::move(типы_));
}

inline АннотацияТипа т_дробное() { return тип<АннотацияТипа::Дробное>(); }
inline АннотацияТипа т_верно() { return тип<АннотацияТипа::Верно>(); }
inline АннотацияТипа т_имя(std::string имя) { return тип_пользовательский(std::move(имя)); }

inline std::string типизировать(СемантическийАнализатор& а, const Выражение& в) { return итог(тип_выражения(а, в)); }

}  // namespace плома::тест
