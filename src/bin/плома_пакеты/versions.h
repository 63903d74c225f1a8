// Semantic versions read from git tag texts, version requirements ("X.Y.Z", "~X.Y.Z", "^X.Y.Z")
// as half-open intervals, and the intersection of intervals.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace плома {

struct СемантическаяВерсия {
  uint64_t мажор = 0;
  uint64_t минор = 0;
  uint64_t патч = 0;

  auto operator<=>(const СемантическаяВерсия&) const = default;
};

// [нижняя, верхняя); no upper bound when `верхняя` is absent.
struct ИнтервалВерсий {
  СемантическаяВерсия нижняя;
  std::optional<СемантическаяВерсия> верхняя;

  bool содержит(const СемантическаяВерсия& версия) const;
  bool пуст() const;
  bool operator==(const ИнтервалВерсий&) const = default;
};

enum class ВидТребования { Тильда, Крышка, Точная, БезИнтервала };

struct ТребованиеВерсии {
  ВидТребования вид = ВидТребования::БезИнтервала;
  std::optional<ИнтервалВерсий> интервал;
};

std::string текст_версии(const СемантическаяВерсия& версия);
std::string текст_интервала(const ИнтервалВерсий& интервал);

// "1.2.3", "v1.2.3", "1.2.3-beta.1", "v01.2.3+build" → 1.2.3; anything else → nothing.
std::optional<СемантическаяВерсия> разобрать_тег_версии(std::string_view текст);

// The kind and interval of a dependency's `версия` (absent `версия` has no interval).
ТребованиеВерсии требование_версии(const std::optional<std::string>& версия);

ИнтервалВерсий пересечение(const ИнтервалВерсий& а, const ИнтервалВерсий& б);

}  // namespace плома
