// The round trip over every source file of the repository that parses (golden cases without their
// expectation blocks, examples): whatever the converter returns must parse, with edit recording off,
// to the program it started from; converting the result again must not change the program either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "parser/lexer.h"
#include "parser/parser.h"
#include "parser/utf8.h"

namespace плома {
namespace {

namespace фс = std::filesystem;

std::vector<фс::path> исходники() {
    std::vector<фс::path> файлы;
    for (const char* папка : {"tests", "examples"}) {
        const фс::path корень = фс::path(PLOMA_SOURCE_DIR) / папка;
        if (!фс::exists(корень)) continue;
        for (const auto& запись : фс::recursive_directory_iterator(корень))
            if (запись.is_regular_file() && запись.path().extension() == ".код") файлы.push_back(запись.path());
    }
    std::sort(файлы.begin(), файлы.end());
    return файлы;
}

// The program part of a golden case: everything before its expectation block.
std::string программа(const фс::path& путь) {
    std::ifstream файл(путь, std::ios::binary);
    std::ostringstream байты;
    байты << файл.rdbuf();
    std::string текст = байты.str();
    constexpr std::string_view метка = "// ==== ожидается ====";
    if (текст.rfind(метка, 0) == 0) return {};
    if (const std::size_t п = текст.find("\n" + std::string(метка)); п != std::string::npos) текст.resize(п + 1);
    return текст;
}

Итог<std::vector<Объявление>, std::string> разобрать_без_правок(const std::string& текст) {
    const std::u32string символы = декодировать_utf8_с_заменой(текст);
    Лексер лексер(символы);
    auto токены = лексический_анализ(лексер);
    if (!токены) return неудача(токены.ошибка().сообщение);
    Парсер парсер(std::move(токены).значение(), false);
    auto объявления = разобрать_программу(парсер);
    if (!объявления) return неудача(объявления.ошибка().сообщение);
    сбросить_позиции(*объявления);
    return std::move(объявления).значение();
}

TEST(КругОбратно, КаждыйПринятыйРезультатРазбираетсяВТуЖеПрограмму) {
    ::unsetenv(переменная_отладки_конвертера);
    std::size_t разобрано = 0;
    for (const фс::path& путь : исходники()) {
        const std::string текст = программа(путь);
        if (!это_верный_utf8(текст)) continue;
        auto исходная = разобрать_без_правок(текст);
        if (!исходная) continue;
        ++разобрано;
        std::ostringstream отчёт;
        auto итог = конвертировать(текст, отчёт);
        if (!итог) continue;  // a refusal is allowed; an unequal result is not
        auto новая = разобрать_без_правок(*итог);
        ASSERT_TRUE(новая) << путь << ": " << новая.ошибка() << "\n" << *итог;
        EXPECT_TRUE(*новая == *исходная) << путь << "\n" << *итог;

        auto снова = конвертировать(*итог, отчёт);
        ASSERT_TRUE(снова) << путь << ": " << снова.ошибка();
        auto третья = разобрать_без_правок(*снова);
        ASSERT_TRUE(третья) << путь;
        EXPECT_TRUE(*третья == *исходная) << путь;
    }
    EXPECT_GT(разобрано, 0u) << "no source file of the repository parses";
}

}  // namespace
}  // namespace плома
