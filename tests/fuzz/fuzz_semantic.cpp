// Fuzzes semantic analysis over whatever the parser accepts. Every third declaration is filed under
// a module, as module loading files an imported file's declarations, so the module tables are
// reached too. Analysis must end in success or one error with a message, never in a crash, hang or
// sanitizer report; it must give the same outcome on a second analyser (every order that reaches a
// message is fixed), and a successful analysis must hand over to code generation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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
    ПрефиксыМодулей префиксы;
    ТаблицаИмёнМодулей имена_модулей;
    for (Объявление& объявление : *разобранное) {
        if (std::holds_alternative<Объявление::Подключение>(объявление.вид)) continue;
        std::optional<std::string> префикс;
        if (программа.size() % 3 == 2) {
            префикс = "модуль";
            if (const auto* структура = std::get_if<ОбъявлениеСтруктуры>(&объявление.вид)) {
                имена_модулей[*префикс].добавить(структура->имя);
            } else if (const auto* функция = std::get_if<ОбъявлениеФункции>(&объявление.вид)) {
                имена_модулей[*префикс].добавить(функция->имя);
            }
        }
        префиксы.push_back(std::move(префикс));
        программа.push_back(std::move(объявление));
    }

    СемантическийАнализатор первый = новый_анализатор();
    const ИтогПроверки итог = анализировать_программу(первый, программа, имена_модулей, префиксы);
    СемантическийАнализатор второй = новый_анализатор();
    const ИтогПроверки ещё_раз = анализировать_программу(второй, программа, имена_модулей, префиксы);
    проверить(итог.успех() == ещё_раз.успех());
    if (!итог) {
        проверить(!итог.ошибка().сообщение.empty());
        проверить(итог.ошибка() == ещё_раз.ошибка());
        return 0;
    }
    проверить(первый.решения == второй.решения);
    const ПередачаКодогенерации передача = передать_кодогенерации(первый, программа);
    проверить(передача.решения == первый.решения);
    проверить(передача.экземпляры_функций == первый.экземпляры_функций);
    return 0;
}
