// Lexes, parses, analyses and generates code for each program named on the command line in this
// one process, and prints one line per program: its path, a tab, then "ok" or the error with its
// line. The value matrix asks it first, so that it builds only the programs both phases accept:
// each refusal found in a built program costs a whole build more.
#include <llvm/IR/LLVMContext.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "codegen/context.h"
#include "codegen/program.h"
#include "codegen/target.h"
#include "parser/lexer.h"
#include "parser/parser.h"
#include "semantic/handover.h"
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
    if (!итог) {
        const ОшибкаСемантики& ошибка = итог.ошибка();
        return "анализ: строка " + (ошибка.строка ? std::to_string(*ошибка.строка) : std::string("?")) + ": " +
               ошибка.сообщение;
    }
    ПередачаКодогенерации передача = передать_кодогенерации(анализатор, *разобранное);
    static const ЦельСборки цель = выбрать_цель(std::nullopt);
    llvm::LLVMContext контекст;
    auto кодогенератор = новый_кодогенератор(контекст, "главный_модуль", передача, цель);
    if (!кодогенератор) return "кодогенерация: " + кодогенератор.ошибка();
    const ИтогКода код = сгенерировать_программу(**кодогенератор, *разобранное, передача, префиксы, {});
    return код ? "ok" : "кодогенерация: " + код.ошибка();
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
