// Name hints for errors about undeclared names, and the messages that list candidates.
//
// Distances and thresholds count characters (code points), never bytes, so Cyrillic names are
// measured as they are read. Candidate lists are ordered; the order only breaks ties, and every
// list the analyser builds comes from insertion-ordered tables, so a hint is the same on every run.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "semantic/analyser.h"

namespace плома {

// Levenshtein distance over characters (insert, delete, substitute; no transposition).
std::size_t расстояние_левенштейна(std::string_view а, std::string_view б);

// " (может, вы имели в виду '{}'?)" with the nearest candidate within the threshold (1 for names
// under 3 characters, else min(n / 3, 3)), the earliest of equally near ones, never the name itself;
// the empty text when none is near enough.
std::string подсказка_имени(std::string_view неизвестное, const std::vector<std::string_view>& кандидаты);

// The 32 built-in function names in their fixed order: the name column of the built-in table
// (semantic/builtins.cpp).
extern const std::array<std::string_view, 32> имена_встроенных_функций;

// Names of all variables of all open scopes, outermost scope first, each scope in insertion order.
std::vector<std::string_view> кандидаты_переменных(const СемантическийАнализатор& анализатор);

// Names of `функции` in insertion order, then the 32 built-in names.
std::vector<std::string_view> кандидаты_функций(const СемантическийАнализатор& анализатор);

// "{}.{}(...)" for each module prefix, in the given order.
std::vector<std::string> варианты_квалифицированного_вызова(const std::vector<std::string>& префиксы,
                                                           std::string_view функция);

// "у контракта '{}' нет метода '{}' — доступны: {}", the contract's method names in declaration order.
ОшибкаСемантики ошибка_метода_контракта(std::string_view контракт, std::string_view метод,
                                        const std::vector<СигнатураМетодаКонтракта>& методы);

}  // namespace плома
