// "плома.блокировка": the concrete tags chosen by the last `установить`, in the dependency-line
// format under a comment header, one line per package sorted by name.
#pragma once

#include <string>
#include <vector>

#include "dependency_lines.h"

namespace плома {

inline constexpr const char* ФАЙЛ_БЛОКИРОВКИ = "плома.блокировка";

struct ЗаписьБлокировки {
  std::string имя;
  std::string источник;
  std::string версия;
};

// Header and one "{} = git {} версия={}" line per record, in the order given.
std::string текст_блокировки(const std::vector<ЗаписьБлокировки>& записи);

}  // namespace плома
