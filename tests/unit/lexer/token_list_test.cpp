// The compact token list where the lexer and golden cases do not reach it: positions past 4 Gi
// characters, and lines and columns asked for out of source order (a parse that backs up after a
// trial), which must agree with those read in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "parser/lexer.h"
#include "parser/token_list.h"

namespace плома {
namespace {

TEST(ВозрастающийРяд, ЗначенияЗа4ГиБ) {
    constexpr std::uint64_t г = std::uint64_t(1) << 32;
    const std::vector<std::uint64_t> значения = {0,         5,           г - 1,     г,          г,
                                                 г + 7,     3 * г + 2,   3 * г + 2, 5 * г - 1,  (std::uint64_t(1) << 40) + 9};
    ВозрастающийРяд ряд;
    for (std::uint64_t з : значения) ряд.push_back(з);
    ASSERT_EQ(ряд.size(), значения.size());
    for (std::size_t i = 0; i < значения.size(); ++i) EXPECT_EQ(ряд[i], значения[i]) << i;
}

TEST(СписокТокенов, ПозицииВЛюбомПорядкеСовпадаютСПозициямиПоПорядку) {
    std::string текст;
    for (int i = 0; i < 40; ++i) текст += std::string(i % 5, ' ') + "а" + std::to_string(i) + " /* ы\n */ б\n\n";
    auto итог = лексический_анализ_текста(текст);
    ASSERT_TRUE(итог);
    const СписокТокенов& токены = *итог;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> по_порядку;
    for (std::size_t i = 0; i < токены.size(); ++i) по_порядку.emplace_back(токены.строка(i), токены.столбец(i));
    EXPECT_EQ(по_порядку[2], std::make_pair(std::uint64_t(4), std::uint64_t(2)));  // а1 after one blank
    // Backwards, in long jumps and one token apart, from the end and from the start.
    std::vector<std::size_t> порядок;
    for (std::size_t i = токены.size(); i-- > 0;) порядок.push_back(i);
    for (std::size_t i = 0; i < токены.size(); i += 7) порядок.push_back((i * 31) % токены.size());
    for (std::size_t i : порядок) {
        EXPECT_EQ(токены.строка(i), по_порядку[i].first) << i;
        EXPECT_EQ(токены.столбец(i), по_порядку[i].second) << i;
    }
}

}  // namespace
}  // namespace плома
