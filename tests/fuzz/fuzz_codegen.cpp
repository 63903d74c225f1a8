// Fuzzes code generation over every program that passes analysis. Generation must end in a module
// that LLVM's verifier accepts, or in one error with a message that is not an internal error (an
// internal error means analysis let through what generation cannot handle, or generation broke its
// own invariants); never in a crash or sanitizer report.
#include <llvm/IR/LLVMContext.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "codegen/context.h"
#include "codegen/emission.h"
#include "codegen/program.h"
#include "codegen/target.h"
#include "parser/lexer.h"
#include "parser/parser.h"
#include "semantic/handover.h"
#include "semantic/program.h"

#include "fuzz_support.h"

using плома::фаззинг::проверить;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* данные, std::size_t размер) {
    using namespace плома;
    auto токены = лексический_анализ_текста(std::string_view(reinterpret_cast<const char*>(данные), размер));
    if (!токены) return 0;
    Парсер парсер(std::move(токены).значение(), false);
    auto разобранное = разобрать_программу(парсер);
    if (!разобранное) return 0;

    std::vector<Объявление> программа;
    for (Объявление& объявление : *разобранное)
        if (!std::holds_alternative<Объявление::Подключение>(объявление.вид)) программа.push_back(std::move(объявление));
    const ПрефиксыМодулей префиксы(программа.size());
    СемантическийАнализатор анализатор = новый_анализатор();
    if (!анализировать_программу(анализатор, программа, {}, префиксы)) return 0;
    ПередачаКодогенерации передача = передать_кодогенерации(анализатор, программа);

    // One target machine for the whole run: it only supplies the triple and data layout here.
    static const ЦельСборки цель = выбрать_цель(std::nullopt);
    llvm::LLVMContext контекст;
    auto кодогенератор = новый_кодогенератор(контекст, "главный_модуль", передача, цель);
    if (!кодогенератор) {
        проверить(!кодогенератор.ошибка().empty());
        return 0;
    }
    const ИтогКода итог = сгенерировать_программу(**кодогенератор, программа, передача, префиксы, {});
    if (!итог) {
        проверить(!итог.ошибка().empty());
        проверить(!итог.ошибка().starts_with("внутренняя ошибка"));
        return 0;
    }
    проверить(проверить_модуль(**кодогенератор).успех());
    return 0;
}
