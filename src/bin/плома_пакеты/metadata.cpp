// Metadata writing and the reverse-requirement rewrite. The rewrite keeps every other line and
// puts the fresh "требуется_пакетами=" line last.
#include "metadata.h"

#include <system_error>

#include "files.h"
#include "package_names.h"
#include "text.h"

namespace плома {

// Builds, stores and updates the key=value metadata kept in each package's folder. A fresh record
// is composed by текст_метаданных and written whole by записать_метаданные. Later
// обновить_требования reads it back, strips the old reverse-requirement lines and appends a new
// one. Rewriting a record from scratch drops that line, so requirements have to be updated after
// the metadata is written.
std::string текст_метаданных(const Зависимость& зависимость, const std::optional<std::string>& запрошен_через,
                             std::size_t собственных_зависимостей) {
  std::string текст = подставить("имя={}\nисточник={}\n", {зависимость.имя, зависимость.источник});
  if (зависимость.ветка) текст += "ветка=" + *зависимость.ветка + "\n";
  if (зависимость.версия) текст += "версия=" + *зависимость.версия + "\n";
  if (зависимость.описание) текст += "описание=" + *зависимость.описание + "\n";
  if (запрошен_через) текст += "транзитивная_через=" + *запрошен_через + "\n";
  // A count of zero is left out, so the listing prints no line for it.
  if (собственных_зависимостей > 0)
    текст += "собственных_зависимостей=" + std::to_string(собственных_зависимостей) + "\n";
  return текст;
}

Результат<void> записать_метаданные(const Зависимость& зависимость, const std::optional<std::string>& запрошен_через,
                                    std::size_t собственных_зависимостей) {
  // The package folder must already exist, because записать_файл creates no folders.
  const auto путь = ПАПКА_ПАКЕТОВ / зависимость.имя / ИМЯ_МЕТАДАННЫХ;
  auto записано = записать_файл(путь, текст_метаданных(зависимость, запрошен_через, собственных_зависимостей));
  if (!записано)
    return Ошибка{подставить("не удалось записать метаданные для '{}': {}", {зависимость.имя, записано.ошибка()})};
  return успех();
}

// Yields views into the text, which must outlive them. A closing line feed adds no empty last
// line: `a\r\nb\n` gives `a` and `b`.
std::vector<std::string_view> строки_метаданных(std::string_view текст) {
  std::vector<std::string_view> строки;
  std::size_t позиция = 0;
  while (позиция < текст.size()) {
    std::size_t конец = текст.find('\n', позиция);
    const bool есть_перевод = конец != std::string_view::npos;
    if (!есть_перевод) конец = текст.size();
    std::string_view строка = текст.substr(позиция, конец - позиция);
    // A carriage return is dropped only as part of a line ending; on a last line without a line
    // feed it stays as content.
    if (есть_перевод && !строка.empty() && строка.back() == '\r') строка.remove_suffix(1);
    строки.push_back(строка);
    // After a last line without a line feed this is one past the size, which ends the loop.
    позиция = конец + 1;
  }
  return строки;
}

std::string убрать_строки_требований(std::string_view текст) {
  std::string итог;
  for (const auto строка : строки_метаданных(текст)) {
    // Every matching line is dropped, so repeated updates never pile up several of them.
    if (начинается_с(строка, КЛЮЧ_ТРЕБУЮЩИХ)) continue;
    итог.append(строка);
    итог.push_back('\n');
  }
  return итог;
}

Результат<void> обновить_требования(const std::string& имя, const std::vector<std::string>& требующие) {
  const auto путь = ПАПКА_ПАКЕТОВ / имя / ИМЯ_МЕТАДАННЫХ;
  auto прежний = прочитать_файл(путь);
  // An unreadable old file counts as empty, and the new one then holds just the requirement line.
  // An empty list still writes the key with nothing after the '='.
  const std::string текст = убрать_строки_требований(прежний ? *прежний : std::string()) +
                            std::string(КЛЮЧ_ТРЕБУЮЩИХ) + соединить(требующие, ",") + "\n";
  auto записано = записать_файл(путь, текст);
  if (!записано) return Ошибка{подставить("не удалось обновить метаданные '{}': {}", {имя, записано.ошибка()})};
  return успех();
}

// Order and duplicates are kept. The folders are looked up relative to the current directory at
// the time of the call.
std::vector<std::string> разбить_список_через_запятую(std::string_view значение) {
  std::vector<std::string> установленные;
  std::size_t позиция = 0;
  for (;;) {
    const std::size_t запятая = значение.find(',', позиция);
    const std::string_view кусок = значение.substr(позиция, запятая == std::string_view::npos ? std::string_view::npos : запятая - позиция);
    std::error_code код;
    // Empty pieces must be skipped before the folder test: joined with "пакеты" they would name
    // that folder itself and pass as installed. So `a,,b` gives `a` and `b` if both folders exist.
    // A failed lookup counts as not installed.
    if (!кусок.empty() && std::filesystem::is_directory(ПАПКА_ПАКЕТОВ / кусок, код)) установленные.emplace_back(кусок);
    if (запятая == std::string_view::npos) break;
    позиция = запятая + 1;
  }
  return установленные;
}

std::string ошибка_удаления_метаданных(const std::filesystem::path& путь, const std::string& системная_ошибка) {
  return подставить("не удалось удалить метаданные '{}': {}", {показать(путь), системная_ошибка});
}

}  // namespace плома
