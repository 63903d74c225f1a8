// The dependency-line format shared by "плома.зависимости", "плома.блокировка" and the index
// catalogue "каталог.пакеты": one dependency a line, `имя = git АДРЕС [ветка=…|версия=…]
// [описание="…"]`, with blank and "#" lines skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace плома {

struct Зависимость {
  std::string имя;
  std::string источник;
  std::optional<std::string> ветка;
  std::optional<std::string> версия;
  std::optional<std::string> описание;

  bool operator==(const Зависимость&) const = default;
};

// Parses a whole text; the first bad line gives its error text ("строка N: …") and no list.
Результат<std::vector<Зависимость>> разобрать_зависимости(std::string_view текст);

// The trimmed text before the first "=" (the whole line when there is none): the name a line gives.
std::string_view имя_в_строке(std::string_view строка);

// The line that `добавить` appends: every present field after the address, in field order.
std::string строка_зависимости(const Зависимость& зависимость);

}  // namespace плома
