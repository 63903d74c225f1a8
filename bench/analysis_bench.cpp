// Front-end throughput up to semantic analysis: a generated program of typical declarations
// (functions with loops, conditions, calls, interpolated texts; structures with methods and
// contracts; generic functions and structures used from many bodies), split into a main file and
// modules of a usual size, is lexed and parsed file by file as module loading does and analysed
// as one program; once at the given size and once at twice that size, so both the rate and the
// growth can be read off. Prints lines/s per phase for each size and the time ratios.
// Usage: ploma_bench_analysis [groups] [repetitions] [groups per module]
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "parser/lexer.h"
#include "parser/parser.h"
#include "parser/utf8.h"
#include "semantic/analyser.h"
#include "semantic/program.h"

namespace {

using namespace плома;

struct Программа {
    std::vector<std::string> файлы;  // the main file first, then the modules
    std::size_t строк = 0;
};

Программа создать_программу(int групп, int групп_в_модуле) {
    Программа п;
    п.файлы.emplace_back();
    п.файлы.back() += "контракт Фигура {\n    функция площадь(): целое;\n}\n\n"
               "структура Пара<Т, У> {\n    Т первый;\n    У второй;\n"
               "    функция первый_элемент(): Т {\n        вернуть это.первый;\n    }\n}\n\n"
               "функция больший<Т>(Т а, Т б): Т {\n    если (а > б) {\n        вернуть а;\n    }\n"
               "    вернуть б;\n}\n\n";
    п.строк += 19;
    for (int i = 0; i < групп; ++i) {
        if (i % групп_в_модуле == 0) п.файлы.emplace_back();
        const std::string н = std::to_string(i);
        п.файлы.back() += "// Группа " + н + ": структура с методом и функция, которая её использует.\n"
                   "структура Прямоугольник_" + н + " : Фигура {\n"
                   "    целое ширина;\n"
                   "    приватно целое высота;\n"
                   "    функция площадь(): целое {\n"
                   "        вернуть это.ширина * это.высота;\n"
                   "    }\n"
                   "}\n\n"
                   "функция сумма_" + н + "(Список из целое элементы, дробное множитель): дробное {\n"
                   "    итого = 0.0;\n"
                   "    для каждого элемент в элементы {\n"
                   "        если (элемент % 2 == 0 && элемент >= " + н + ") {\n"
                   "            итого = итого + дробное(элемент) * множитель;\n"
                   "        } иначе {\n"
                   "            продолжить;\n"
                   "        }\n"
                   "    }\n"
                   "    п = Пара<целое, текст>(" + н + ", \"пара\");\n"
                   "    наибольшее = больший<целое>(п.первый_элемент(), " + н + ");\n"
                   "    целое[3] числа = [1, 2, наибольшее];\n"
                   "    вывести(\"сумма ${итого} для " + н + "\", числа[0]);\n"
                   "    вернуть итого;\n"
                   "}\n\n";
        п.строк += 25;
    }
    return п;
}

struct Времена {
    double лексер = 0, парсер = 0, анализ = 0;
    double всего() const { return лексер + парсер + анализ; }
};

double секунд_с(std::chrono::steady_clock::time_point начало) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - начало).count();
}

// Seconds of each phase for lexing, parsing and analysing the program once; all 0 on an error.
Времена один_проход(const Программа& п) {
    Времена в;
    std::vector<Объявление> объявления;
    ПрефиксыМодулей префиксы;
    ТаблицаИмёнМодулей имена_модулей;
    for (std::size_t номер = 0; номер < п.файлы.size(); ++номер) {
        auto начало = std::chrono::steady_clock::now();
        const auto символы = декодировать_utf8(п.файлы[номер]);
        if (!символы) return {};
        Лексер лексер(*символы);
        auto токены = лексический_анализ(лексер);
        if (!токены) {
            std::fprintf(stderr, "лексер: %s\n", токены.ошибка().сообщение.c_str());
            return {};
        }
        в.лексер += секунд_с(начало);
        начало = std::chrono::steady_clock::now();
        Парсер парсер(std::move(токены).значение());
        auto файл = разобрать_программу(парсер);
        if (!файл) {
            std::fprintf(stderr, "парсер: строка %llu: %s\n", static_cast<unsigned long long>(файл.ошибка().строка),
                         файл.ошибка().сообщение.c_str());
            return {};
        }
        std::optional<std::string> модуль;
        if (номер > 0) модуль = "модуль_" + std::to_string(номер);
        for (Объявление& о : *файл) {
            if (модуль) {
                if (const auto* ф = std::get_if<ОбъявлениеФункции>(&о.вид)) имена_модулей[*модуль].добавить(ф->имя);
                if (const auto* с = std::get_if<ОбъявлениеСтруктуры>(&о.вид)) имена_модулей[*модуль].добавить(с->имя);
            }
            объявления.push_back(std::move(о));
            префиксы.push_back(модуль);
        }
        в.парсер += секунд_с(начало);
    }
    const auto начало = std::chrono::steady_clock::now();
    СемантическийАнализатор анализатор = новый_анализатор();
    const ИтогПроверки итог = анализировать_программу(анализатор, объявления, имена_модулей, префиксы);
    if (!итог) {
        std::fprintf(stderr, "анализ: строка %llu: %s\n",
                     static_cast<unsigned long long>(итог.ошибка().строка.value_or(0)), итог.ошибка().сообщение.c_str());
        return {};
    }
    в.анализ = секунд_с(начало);
    return в;
}

// The best of several runs, to keep noise out of the ratio.
Времена лучшее_время(const Программа& п, int повторов) {
    Времена лучшее;
    for (int i = 0; i < повторов; ++i) {
        const Времена время = один_проход(п);
        if (время.всего() == 0) return {};
        if (i == 0 || время.всего() < лучшее.всего()) лучшее = время;
    }
    return лучшее;
}

void напечатать(const Программа& п, const Времена& в) {
    std::printf("строк: %zu, время: %.3f с (лексер %.3f, парсер %.3f, анализ %.3f), %.0f строк/с\n", п.строк,
                в.всего(), в.лексер, в.парсер, в.анализ, п.строк / в.всего());
}

}  // namespace

int main(int argc, char** argv) {
    const int групп = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int повторов = argc > 2 ? std::atoi(argv[2]) : 3;
    const int групп_в_модуле = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    const Программа малая = создать_программу(групп, групп_в_модуле);
    const Программа большая = создать_программу(2 * групп, групп_в_модуле);
    const Времена время_малой = лучшее_время(малая, повторов);
    const Времена время_большой = лучшее_время(большая, повторов);
    if (время_малой.всего() == 0 || время_большой.всего() == 0) return 1;
    напечатать(малая, время_малой);
    напечатать(большая, время_большой);
    std::printf("рост времени при удвоении: %.2f (лексер %.2f, парсер %.2f, анализ %.2f)\n",
                время_большой.всего() / время_малой.всего(), время_большой.лексер / время_малой.лексер,
                время_большой.парсер / время_малой.парсер, время_большой.анализ / время_малой.анализ);
    return 0;
}
