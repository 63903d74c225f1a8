// Tables for tag parsing, requirement intervals (with the 64-bit carry), intersection and the
// choice of a tag from a `git ls-remote --tags` listing.
#include <gtest/gtest.h>

#include "tags.h"
#include "versions.h"

namespace плома {
namespace {

// Follows a version requirement from text to chosen tag, one table per step: a tag is parsed into
// three numbers, a requirement becomes an interval, two intervals are intersected, and the best
// tag inside an interval is picked from a listing. Intervals include the lower bound and exclude
// the upper one, and an absent upper bound means no limit. МАКС supplies the largest value of a
// part, where adding one overflows.
constexpr uint64_t МАКС = UINT64_MAX;
using В = СемантическаяВерсия;

TEST(ВерсииПакетов, РазборТегов) {
  // One lower-case "v" is optional, leading zeros are accepted, and anything after "-" or "+" is
  // dropped once three numbers are read. In "1.2.-3" the third number is missing, so it fails. A
  // part one above the 64-bit maximum is refused rather than wrapped to 0.
  const std::pair<const char*, std::optional<В>> случаи[] = {
      {"1.2.3", В{1, 2, 3}},
      {"v1.2.3", В{1, 2, 3}},
      {"1.2.3-beta.1", В{1, 2, 3}},
      {"v01.2.3+build", В{1, 2, 3}},
      {"0.0.0", В{0, 0, 0}},
      {"1.2.3-rc.1+сборка", В{1, 2, 3}},
      {"18446744073709551615.0.18446744073709551615", В{МАКС, 0, МАКС}},
      {"18446744073709551616.0.0", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"V1.2.3", std::nullopt},
      {"vv1.2.3", std::nullopt},
      {"1..3", std::nullopt},
      {"x.y.z", std::nullopt},
      {"1.2.+3", std::nullopt},
      {" 1.2.3", std::nullopt},
      {"1.2.-3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [текст, ожидаемая] : случаи) EXPECT_EQ(разобрать_тег_версии(текст), ожидаемая) << текст;
}

// An absent text is a different input from an empty one, though both rows expect БезИнтервала. The
// interval is absent exactly for that kind.
struct СлучайТребования {
  std::optional<std::string> текст;
  ВидТребования вид;
  std::optional<ИнтервалВерсий> интервал;
};

TEST(ВерсииПакетов, ТребованиеВИнтервал) {
  using И = ИнтервалВерсий;
  using Т = ВидТребования;
  const std::string макс = std::to_string(МАКС);
  // Tilde raises the middle number, an exact version raises the last, and caret raises the first
  // nonzero one: ^1.2.3 ends before 2.0.0, ^0.4.1 before 0.5.0 and ^0.0.3 before 0.0.4. When that
  // number is already МАКС, the one before it is raised and the rest become 0, so ^0.0.МАКС ends
  // before 0.1.0.
  const СлучайТребования случаи[] = {
      {"~1.2.3", Т::Тильда, И{{1, 2, 3}, В{1, 3, 0}}},
      {"~0.4.1", Т::Тильда, И{{0, 4, 1}, В{0, 5, 0}}},
      {"^1.2.3", Т::Крышка, И{{1, 2, 3}, В{2, 0, 0}}},
      {"^0.4.1", Т::Крышка, И{{0, 4, 1}, В{0, 5, 0}}},
      {"^0.0.3", Т::Крышка, И{{0, 0, 3}, В{0, 0, 4}}},
      {"^v1.2.0", Т::Крышка, И{{1, 2, 0}, В{2, 0, 0}}},
      {"1.2.3", Т::Точная, И{{1, 2, 3}, В{1, 2, 4}}},
      {"v1.2.3", Т::Точная, И{{1, 2, 3}, В{1, 2, 4}}},
      {"1.0.0-rc1", Т::Точная, И{{1, 0, 0}, В{1, 0, 1}}},
      // Bounds past the 64-bit range carry into the part before, and past the major part vanish.
      {"1.2." + макс, Т::Точная, И{{1, 2, МАКС}, В{1, 3, 0}}},
      {"1." + макс + "." + макс, Т::Точная, И{{1, МАКС, МАКС}, В{2, 0, 0}}},
      {макс + "." + макс + "." + макс, Т::Точная, И{{МАКС, МАКС, МАКС}, std::nullopt}},
      {"~1." + макс + ".0", Т::Тильда, И{{1, МАКС, 0}, В{2, 0, 0}}},
      {"~" + макс + "." + макс + ".0", Т::Тильда, И{{МАКС, МАКС, 0}, std::nullopt}},
      {"^" + макс + ".0.0", Т::Крышка, И{{МАКС, 0, 0}, std::nullopt}},
      {"^0." + макс + ".1", Т::Крышка, И{{0, МАКС, 1}, В{1, 0, 0}}},
      {"^0.0." + макс, Т::Крышка, И{{0, 0, МАКС}, В{0, 1, 0}}},
      {"release", Т::БезИнтервала, std::nullopt},
      {"^release", Т::БезИнтервала, std::nullopt},
      {"~1.2", Т::БезИнтервала, std::nullopt},
      {">=1.0.0", Т::БезИнтервала, std::nullopt},
      {"", Т::БезИнтервала, std::nullopt},
      {std::nullopt, Т::БезИнтервала, std::nullopt},
  };
  for (const auto& случай : случаи) {
    const auto требование = требование_версии(случай.текст);
    // Gives the absent text a readable label in failure messages.
    const std::string имя = случай.текст.value_or("(нет)");
    EXPECT_EQ(требование.вид, случай.вид) << имя;
    EXPECT_EQ(требование.интервал, случай.интервал) << имя;
  }
}

TEST(ВерсииПакетов, ПересечениеИнтервалов) {
  using И = ИнтервалВерсий;
  struct Случай {
    И а, б, итог;
    bool пусто;
  };
  // The result takes the larger lower bound and the smaller upper bound. Ranges that merely touch,
  // such as 1.0.0 to 2.0.0 and 2.0.0 to 3.0.0, give 2.0.0 to 2.0.0, which is empty because the
  // upper bound is excluded. In the last row the bounds stay crossed, 3.0.0 above 2.0.0, and that
  // counts as empty too.
  const Случай случаи[] = {
      {{{1, 0, 0}, В{2, 0, 0}}, {{1, 2, 0}, В{1, 2, 1}}, {{1, 2, 0}, В{1, 2, 1}}, false},
      {{{1, 0, 0}, В{2, 0, 0}}, {{2, 0, 0}, В{3, 0, 0}}, {{2, 0, 0}, В{2, 0, 0}}, true},
      {{{1, 5, 0}, В{2, 0, 0}}, {{1, 0, 0}, В{1, 5, 0}}, {{1, 5, 0}, В{1, 5, 0}}, true},
      {{{1, 0, 0}, std::nullopt}, {{0, 5, 0}, В{1, 1, 0}}, {{1, 0, 0}, В{1, 1, 0}}, false},
      {{{0, 5, 0}, В{1, 1, 0}}, {{1, 0, 0}, std::nullopt}, {{1, 0, 0}, В{1, 1, 0}}, false},
      {{{1, 0, 0}, std::nullopt}, {{3, 0, 0}, std::nullopt}, {{3, 0, 0}, std::nullopt}, false},
      {{{3, 0, 0}, std::nullopt}, {{1, 0, 0}, В{2, 0, 0}}, {{3, 0, 0}, В{2, 0, 0}}, true},
  };
  for (const auto& с : случаи) {
    const auto итог = пересечение(с.а, с.б);
    EXPECT_EQ(итог, с.итог) << текст_интервала(с.а) << " ∩ " << текст_интервала(с.б);
    EXPECT_EQ(итог.пуст(), с.пусто) << текст_интервала(итог);
    // The order of the operands must not matter.
    EXPECT_EQ(пересечение(с.б, с.а), итог);
  }
  EXPECT_EQ(текст_интервала({{1, 0, 0}, В{2, 0, 0}}), ">=1.0.0, <2.0.0");
  // Without an upper bound the text stops after the lower part.
  EXPECT_EQ(текст_интервала({{0, 0, 3}, std::nullopt}), ">=0.0.3");
}

TEST(ВерсииПакетов, ВыборТегаИзЛистинга) {
  // The same interval that "^1.2.3" produces.
  const ИнтервалВерсий с_1_2_3{{1, 2, 3}, В{2, 0, 0}};
  struct Случай {
    std::string листинг;
    ИнтервалВерсий интервал;
    std::optional<std::string> тег;
  };
  // Versions compare as numbers, so 1.10.0 beats 1.9.0 in the first row, and v2.0.0 falls on the
  // excluded bound. A trailing "^{}" is removed from the name before parsing. Lines count only
  // with a tab before "refs/tags/", so the one with a space is ignored, as are branches.
  const Случай случаи[] = {
      {"a\trefs/tags/v1.2.3\nb\trefs/tags/v1.9.0\nc\trefs/tags/v2.0.0\nd\trefs/tags/v1.10.0-rc1\n", с_1_2_3,
       "v1.10.0-rc1"},
      {"abc\trefs/tags/v1.2.0^{}\n", {{1, 0, 0}, В{2, 0, 0}}, "v1.2.0"},
      // Equal versions: the first listed wins, also over its own peeled entry.
      {"a\trefs/tags/v1.4.0\r\nb\trefs/tags/v1.4.0^{}\r\nc\trefs/tags/1.4.0", с_1_2_3, "v1.4.0"},
      {"a\trefs/tags/1.4.0\nc\trefs/tags/v1.4.0", с_1_2_3, "1.4.0"},
      {"a\trefs/heads/main\nb\trefs/heads/v1.5.0\n", с_1_2_3, std::nullopt},
      {"refs/tags/v1.5.0\nb refs/tags/v1.6.0\nc\trefs/tag/v1.7.0\nd\trefs/tags/\n", с_1_2_3, std::nullopt},
      {"a\trefs/tags/^{}\nb\trefs/tags/1.2.2\nc\trefs/tags/v2.0.0", с_1_2_3, std::nullopt},
      {"a\trefs/tags/0.0.3\nb\trefs/tags/0.0.4", {{0, 0, 3}, В{0, 0, 4}}, "0.0.3"},
      // A carriage return without a line feed after it is part of the tag name, which then fails to parse.
      {"a\trefs/tags/v1.3.0\nb\trefs/tags/v1.5.0\r", с_1_2_3, "v1.3.0"},
      {"", с_1_2_3, std::nullopt},
  };
  for (const auto& с : случаи) {
    const auto лучший = лучший_тег(с.листинг, с.интервал);
    // The tag comes back as listed, with its "v" or suffix, and not rebuilt from the parsed
    // numbers.
    EXPECT_EQ(лучший ? std::optional<std::string>(лучший->тег) : std::nullopt, с.тег) << с.листинг;
  }
}

}  // namespace
}  // namespace плома
