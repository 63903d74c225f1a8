// Name hints: Levenshtein distance over characters and the nearest-candidate choice, plus the
// messages that list candidates.
#include "semantic/hints.h"

#include <algorithm>

#include "parser/utf8.h"
#include "semantic/messages.h"

namespace плома {

namespace {

std::size_t расстояние(std::u32string_view а, std::u32string_view б) {
    // One row of the table is enough.
    std::vector<std::size_t> строка(б.size() + 1);
    // Row zero: building the first j characters of б from an empty prefix takes j insertions. If б
    // is empty, the row is this single cell, which ends up holding the length of а.
    for (std::size_t j = 0; j <= б.size(); ++j) строка[j] = j;
    for (std::size_t i = 1; i <= а.size(); ++i) {
        // The row is overwritten in place, so the previous row's value at j - 1 must be saved
        // before it is replaced.
        std::size_t диагональ = строка[0];
        строка[0] = i;
        for (std::size_t j = 1; j <= б.size(); ++j) {
            const std::size_t сверху = строка[j];
            const std::size_t замена = диагональ + (а[i - 1] == б[j - 1] ? 0 : 1);
            // The three choices are deleting from а, inserting from б, and substituting or
            // keeping. For "кот" and "код" the first two characters cost 0 and the last costs 1,
            // giving 1.
            строка[j] = std::min({сверху + 1, строка[j - 1] + 1, замена});
            диагональ = сверху;
        }
    }
    return строка[б.size()];
}

}  // namespace

std::size_t расстояние_левенштейна(std::string_view а, std::string_view б) {
    return расстояние(декодировать_utf8_с_заменой(а), декодировать_utf8_с_заменой(б));
}

std::string подсказка_имени(std::string_view неизвестное, const std::vector<std::string_view>& кандидаты) {
    const std::u32string символы = декодировать_utf8_с_заменой(неизвестное);
    const std::size_t n = символы.size();
    if (n == 0) return {};
    // Names of 1 to 5 characters allow one edit, 6 to 8 allow two, and 9 or more allow three.
    const std::size_t порог = n < 3 ? 1 : std::min<std::size_t>(n / 3, 3);
    std::string_view выбор;
    // Starting one past the threshold lets the single strict comparison below both reject distant
    // candidates and keep the earliest of equals.
    std::size_t лучшее = порог + 1;
    for (std::string_view кандидат : кандидаты) {
        // An identical candidate would win with distance 0 and suggest the very name that was
        // rejected.
        if (кандидат == неизвестное) continue;
        const std::size_t d = расстояние(символы, декодировать_utf8_с_заменой(кандидат));
        if (d < лучшее) {
            лучшее = d;
            выбор = кандидат;
        }
    }
    if (лучшее > порог) return {};
    return сообщение(" (может, вы имели в виду '{}'?)", {выбор});
}

// The result holds views, not copies, so use it before the scopes change. A name present in
// several scopes is repeated, which cannot alter the hint chosen.
std::vector<std::string_view> кандидаты_переменных(const СемантическийАнализатор& анализатор) {
    std::vector<std::string_view> имена;
    for (const ОбластьВидимости& область : анализатор.области_видимости) {
        for (const auto& [имя, сведения] : область) имена.push_back(имя);
    }
    return имена;
}

std::vector<std::string_view> кандидаты_функций(const СемантическийАнализатор& анализатор) {
    std::vector<std::string_view> имена;
    имена.reserve(анализатор.функции.size() + имена_встроенных_функций.size());
    for (const auto& [имя, сигнатура] : анализатор.функции) имена.push_back(имя);
    имена.insert(имена.end(), имена_встроенных_функций.begin(), имена_встроенных_функций.end());
    return имена;
}

std::vector<std::string> варианты_квалифицированного_вызова(const std::vector<std::string>& префиксы,
                                                           std::string_view функция) {
    std::vector<std::string> варианты;
    варианты.reserve(префиксы.size());
    for (const std::string& префикс : префиксы) варианты.push_back(сообщение("{}.{}(...)", {префикс, функция}));
    return варианты;
}

ОшибкаСемантики ошибка_метода_контракта(std::string_view контракт, std::string_view метод,
                                        const std::vector<СигнатураМетодаКонтракта>& методы) {
    std::string доступны;
    // With no methods the list stays empty and the message ends right after "доступны: ".
    for (std::size_t i = 0; i < методы.size(); ++i) {
        if (i > 0) доступны += ", ";
        доступны += методы[i].имя;
    }
    return ошибка_из_текста(сообщение("у контракта '{}' нет метода '{}' — доступны: {}", {контракт, метод, доступны}));
}

}  // namespace плома
