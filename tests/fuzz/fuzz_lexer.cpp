// Fuzzes the lexer with arbitrary bytes: it must never crash, hang or read out of bounds, and its
// result must keep the token invariants (one КонецФайла at the end, tokens in order inside the text,
// each token's line and column matching its start index).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parser/lexer.h"
#include "parser/utf8.h"

#include "fuzz_support.h"

using плома::фаззинг::проверить;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* данные, std::size_t размер) {
    using namespace плома;
    const std::string_view байты(reinterpret_cast<const char*>(данные), размер);
    const std::u32string символы = декодировать_utf8_с_заменой(байты);
    if (const auto строгие = декодировать_utf8(байты)) проверить(*строгие == символы);

    Лексер лексер(символы);
    const auto итог = лексический_анализ(лексер);
    if (!итог) {
        проверить(итог.ошибка().строка >= 1 && итог.ошибка().столбец >= 1);
        return 0;
    }
    const auto& токены = *итог;
    проверить(!токены.empty() && токены.back().токен.вид == ВидТокена::КонецФайла);
    проверить(токены.back().начало == символы.size() && токены.back().конец == символы.size());

    // Walk the characters once, checking every token's recorded position on the way.
    std::uint64_t строка = 1, столбец = 1;
    std::size_t i = 0;
    for (std::size_t k = 0; k < токены.size(); ++k) {
        const ТокенСПозицией& т = токены[k];
        проверить(k + 1 == токены.size() || т.токен.вид != ВидТокена::КонецФайла);
        проверить(т.начало >= i && т.начало <= т.конец && т.конец <= символы.size());
        проверить(k + 1 == токены.size() || т.начало < т.конец);
        for (; i < т.начало; ++i) {
            if (символы[i] == U'\n') {
                ++строка;
                столбец = 1;
            } else {
                ++столбец;
            }
        }
        проверить(т.строка == строка && т.столбец == столбец);
        (void)показать_токен(т.токен);
    }
    проверить(лексер.позиция == символы.size());
    return 0;
}
