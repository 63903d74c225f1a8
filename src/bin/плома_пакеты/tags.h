// Resolving a version range to one concrete git tag: from the lock file when its tag still fits,
// otherwise the greatest fitting tag of `git ls-remote --tags`.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dependency_lines.h"
#include "result.h"
#include "versions.h"

namespace плома {

struct ВыбранныйТег {
  std::string тег;  // as listed, with any "v" and suffix
  СемантическаяВерсия версия;
};

// Package name → its line of "плома.блокировка".
using ЗафиксированныеВерсии = std::map<std::string, Зависимость>;

// The greatest tag of a `git ls-remote --tags` listing inside the interval; the first listed wins
// among equal versions.
std::optional<ВыбранныйТег> лучший_тег(std::string_view листинг, const ИнтервалВерсий& интервал);

// `текст_требования` is what messages show: the `версия` as written or "пересечение диапазонов …".
Результат<ВыбранныйТег> разрешить_диапазон_версий(const std::string& имя, const std::string& источник,
                                                   const std::string& текст_требования,
                                                   const ИнтервалВерсий& интервал,
                                                   const ЗафиксированныеВерсии& зафиксированные_версии);

}  // namespace плома
