// Dispatch of the command words. Options count wherever they stand; a command's operand is always
// argument 2, even when it looks like an option. Only the final "Ошибка: {}" line goes to the
// error stream; everything else, warnings included, goes to standard output.
#include "command_line.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "help.h"
#include "index.h"
#include "installation.h"
#include "listing.h"
#include "removal.h"
#include "result.h"
#include "text.h"

namespace плома {

namespace {

// Nothing for an unknown command word.
std::optional<Результат<void>> выполнить(const std::vector<std::string>& аргументы) {
  const std::string& команда = аргументы[1];
  const auto опция = [&](std::string_view имя) {
    return std::find(аргументы.begin(), аргументы.end(), имя) != аргументы.end();
  };
  const std::string* операнд = аргументы.size() > 2 ? &аргументы[2] : nullptr;
  if (команда == "установить") return установить_зависимости(опция("--обновить-блокировку"));
  if (команда == "список") return показать_пакеты();
  if (команда == "удалить") {
    if (!операнд) return Ошибка{"укажи имя пакета для удаления: плома_пакеты удалить ИМЯ [--force]"};
    return удалить_пакет(*операнд, опция("--force"));
  }
  if (команда == "индекс-настроить") {
    if (!операнд || обрезать(*операнд).empty())
      return Ошибка{"укажи адрес индекса: плома_пакеты индекс-настроить URL_ИНДЕКСА"};
    return настроить_индекс(*операнд);
  }
  if (команда == "индекс-обновить") return обновить_индекс();
  if (команда == "искать") {
    if (!операнд) return Ошибка{"укажи, что искать: плома_пакеты искать ЗАПРОС"};
    return искать_в_индексе(*операнд);
  }
  if (команда == "добавить") {
    if (!операнд) return Ошибка{"укажи имя пакета: плома_пакеты добавить ИМЯ"};
    return добавить_из_индекса(*операнд);
  }
  return std::nullopt;
}

}  // namespace

int выполнить_команду_пакетов(const std::vector<std::string>& аргументы) {
  if (аргументы.size() < 2) {
    напечатать_справку();
    return 0;
  }
  for (std::size_t i = 1; i < аргументы.size(); ++i) {
    if (!корректный_utf8(аргументы[i])) {
      std::cerr << "Ошибка: аргумент " << i << " командной строки не является корректным текстом UTF-8\n";
      return 1;
    }
  }
  auto итог = выполнить(аргументы);
  std::cout.flush();
  if (!итог) {
    напечатать_справку();
    return 1;
  }
  if (!*итог) {
    std::cerr << "Ошибка: " << итог->ошибка() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace плома
