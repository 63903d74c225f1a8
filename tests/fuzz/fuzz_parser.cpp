// Fuzzes the front end up to the syntax tree: lexer, parser and the index-rewrite pass it ends with.
// Any input must end in a tree or one error at a real position, never in a crash, hang or sanitizer
// report; recording edits must not change the outcome, every edit must name real tokens, and the tree
// must survive copy, equality and the debug text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "parser/lexer.h"
#include "parser/parser.h"

#include "fuzz_support.h"

namespace {

using плома::фаззинг::проверить;

bool токен_есть(std::uint64_t индекс, std::size_t токенов) { return индекс < токенов; }

void проверить_правку(const плома::Правка& правка, std::size_t токенов) {
    using плома::Правка;
    std::visit(
        [&](const auto& вид) {
            using Вид = std::decay_t<decltype(вид)>;
            if constexpr (std::is_same_v<Вид, Правка::УгловыеСкобки>) {
                проверить(вид.открывающая < вид.закрывающая && токен_есть(вид.закрывающая, токенов));
                for (std::uint64_t запятая : вид.запятые) проверить(токен_есть(запятая, токенов));
            } else {
                проверить(токен_есть(вид.токен, токенов));
                if constexpr (std::is_same_v<Вид, Правка::ОткрытьВызов> || std::is_same_v<Вид, Правка::ЗакрытьВызов>) {
                    проверить(вид.охват < токенов);
                }
            }
        },
        правка.вид);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* данные, std::size_t размер) {
    using namespace плома;
    auto токены = лексический_анализ_текста(std::string_view(reinterpret_cast<const char*>(данные), размер));
    if (!токены) return 0;
    const std::size_t токенов = токены->size();

    Парсер с_правками(*токены, true);
    Парсер без_правок(std::move(токены).значение(), false);
    auto итог = разобрать_программу(с_правками);
    auto итог_без = разобрать_программу(без_правок);
    проверить(итог.успех() == итог_без.успех());
    проверить(без_правок.правки.empty());
    if (!итог) {
        проверить(итог.ошибка() == итог_без.ошибка());
        проверить(итог.ошибка().строка >= 1 && итог.ошибка().столбец >= 1 && !итог.ошибка().сообщение.empty());
        return 0;
    }
    проверить(равны(*итог, *итог_без));
    for (const Правка& правка : с_правками.правки) проверить_правку(правка, токенов);

    const std::vector<Объявление> копия_дерева = копия(*итог);
    проверить(равны(копия_дерева, *итог));
    проверить(отладочный_текст(копия_дерева) == отладочный_текст(*итог));
    return 0;
}
