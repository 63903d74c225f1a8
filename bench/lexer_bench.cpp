// Lexer throughput on a generated program of typical lines (Cyrillic names, keywords, numbers, text
// literals, comments), lexed as many files of a usual size, the way module loading meets them.
// Prints lines/s, tokens/s and megabytes/s of decoding plus lexing.
// Usage: ploma_bench_lexer [functions per file] [files]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "parser/lexer.h"
#include "parser/utf8.h"

int main(int argc, char** argv) {
    using namespace плома;
    const int функций = argc > 1 ? std::atoi(argv[1]) : 100;
    const int файлов = argc > 2 ? std::atoi(argv[2]) : 2000;
    std::string текст;
    std::size_t строк = 0;
    for (int i = 0; i < функций; ++i) {
        const std::string н = std::to_string(i);
        текст += "// Функция номер " + н + ": считает сумму элементов списка.\n"
                 "функция сумма_" + н + "(элементы: Список из целое, множитель: дробное) -> дробное\n"
                 "    итого = 0.0\n"
                 "    для каждого элемент в элементы\n"
                 "        если элемент % 2 == 0 и элемент >= " + н + "\n"
                 "            итого = итого + дробное(элемент) * множитель\n"
                 "        конец\n"
                 "    конец\n"
                 "    печать(\"сумма ${итого} для \\$" + н + "\")\n"
                 "    вернуть итого\n"
                 "конец\n\n";
        строк += 12;
    }
    std::size_t токенов = 0;
    const auto начало = std::chrono::steady_clock::now();
    for (int файл = 0; файл < файлов; ++файл) {
        const auto символы = декодировать_utf8(текст);
        Лексер лексер(*символы);
        const auto итог = лексический_анализ(лексер);
        if (!итог) {
            std::fprintf(stderr, "ошибка: %s\n", итог.ошибка().сообщение.c_str());
            return 1;
        }
        токенов += итог->size();
    }
    const double секунд = std::chrono::duration<double>(std::chrono::steady_clock::now() - начало).count();
    строк *= файлов;
    const double байт = double(текст.size()) * файлов;
    std::printf("файлов: %d, строк: %zu, токенов: %zu, время: %.3f с\n", файлов, строк, токенов, секунд);
    std::printf("%.0f строк/с, %.0f токенов/с, %.1f МБ/с\n", строк / секунд, токенов / секунд, байт / секунд / 1e6);
    return 0;
}
