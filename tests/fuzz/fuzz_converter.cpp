// Fuzzes the word-syntax converter with arbitrary text: it must never crash, hang or read out of
// bounds, and whenever it accepts, its result must parse (edit recording off) to the same program.
// The debugging mode stays off, so an accepted result is always one that passed the check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "converter/converter.h"
#include "parser/lexer.h"
#include "parser/parser.h"
#include "parser/utf8.h"

#include "fuzz_support.h"

namespace {

using плома::фаззинг::проверить;

плома::Итог<std::vector<плома::Объявление>, int> разобрать(std::string_view текст) {
    using namespace плома;
    const std::u32string символы = декодировать_utf8_с_заменой(текст);
    Лексер лексер(символы);
    auto токены = лексический_анализ(лексер);
    if (!токены) return неудача(1);
    Парсер парсер(std::move(токены).значение(), false);
    auto объявления = разобрать_программу(парсер);
    if (!объявления) return неудача(2);
    сбросить_позиции(*объявления);
    return std::move(объявления).значение();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::unsetenv(плома::переменная_отладки_конвертера);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* данные, std::size_t размер) {
    using namespace плома;
    const std::string_view текст(reinterpret_cast<const char*>(данные), размер);
    if (!это_верный_utf8(текст)) return 0;  // the command refuses such files before converting
    std::ostringstream отчёт;
    auto итог = конвертировать(текст, отчёт);
    проверить(отчёт.str().empty());
    if (!итог) return 0;
    auto исходная = разобрать(текст);
    auto новая = разобрать(*итог);
    проверить(исходная && новая);
    проверить(*исходная == *новая);
    return 0;
}
