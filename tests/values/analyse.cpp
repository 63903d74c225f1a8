// Lexes, parses and analyses each program named on the command line in this one process, and
// prints one line per program: its path, a tab, then "ok" or the error with its line. The value
// matrix asks it first, so that only the programs analysis accepts are built one by one.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "parser/lexer.h"
#include "parser/parser.h"
#include "semantic/program.h"

namespace {

std::string вердикт(const std::string& текст) {
    using namespace плома;
    auto токены = лексический_анализ_текста(текст);
    if (!токены)
        return "лексер: строка " + std::to_string(токены.ошибка().строка) + ": " + токены.ошибка().сообщение;
    Парсер парсер(std::move(токены).значение());
    auto разобранное = разобрать_программу(парсер);
    if (!разобранное)
        return "парсер: строка " + std::to_string(разобранное.ошибка().строка) + ": " + разобранное.ошибка().сообщение;
    const ПрефиксыМодулей префиксы(разобранное->size());
    СемантическийАнализатор анализатор = новый_анализатор();
    ИтогПроверки итог = анализировать_программу(анализатор, *разобранное, {}, префиксы);
    if (итог) return "ok";
    const ОшибкаСемантики& ошибка = итог.ошибка();
    return "анализ: строка " + (ошибка.строка ? std::to_string(*ошибка.строка) : std::string("?")) + ": " +
           ошибка.сообщение;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream файл(argv[i], std::ios::binary);
        std::ostringstream текст;
        текст << файл.rdbuf();
        std::cout << argv[i] << '\t' << вердикт(текст.str()) << '\n';
    }
    return 0;
}
