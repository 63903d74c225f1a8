// Listing of "пакеты". Names are shown with invalid UTF-8 replaced; the import lines are what a
// program writes to use each module, the package's main module being the one named like it.
#include "listing.h"

#include <algorithm>
#include <iostream>
#include <system_error>

#include "files.h"
#include "metadata.h"
#include "package_names.h"
#include "text.h"

namespace плома {

namespace {

// Prints what is installed under "пакеты" and how a program imports it. показать_пакеты sorts the
// folder's entries into package folders and loose ".код" files, orders both lists by path and
// prints them. For each package показать_пакет gives the location, then selected metadata lines,
// then one import line per module found by модули_пакета. Missing metadata or an unreadable
// package folder shortens that package's block without failing the command.
std::string основа_имени_файла(const fs::path& путь) { return из_utf8_с_заменой(путь.stem().string()); }

// Pairs a metadata key, its '=' included, with the output text that receives the value after it.
struct СтрокаМетаданных {
  std::string_view префикс;
  const char* шаблон;
};

// Keys absent from this table, such as `имя=` and `ветка=`, are not shown. Output follows the
// order of lines in the metadata file, not the order here.
constexpr СтрокаМетаданных ПОКАЗЫВАЕМЫЕ[] = {
    {"описание=", "    описание: {}\n"},
    {"источник=", "    источник: {}\n"},
    {"версия=", "    версия: {}\n"},
    {"транзитивная_через=", "    поставлен как зависимость пакета: {}\n"},
    {"собственных_зависимостей=", "    у самого пакета собственных зависимостей: {}\n"},
};

// Turns the stored `a,b` into `a, b` for display.
std::string запятые_с_пробелом(std::string_view значение) {
  std::string итог;
  for (const char c : значение) {
    итог.push_back(c);
    if (c == ',') итог.push_back(' ');
  }
  return итог;
}

void показать_метаданные(const fs::path& папка) {
  auto текст = прочитать_файл(папка / ИМЯ_МЕТАДАННЫХ);
  // A package without readable metadata is still listed, just without these details.
  if (!текст) return;
  for (const auto строка : разбить_на_строки(*текст)) {
    // This key is handled apart from the table because its value needs the comma spacing.
    if (строка.starts_with(КЛЮЧ_ТРЕБУЮЩИХ)) {
      std::cout << подставить("    требуется установленным пакетам: {}\n",
                              {запятые_с_пробелом(строка.substr(КЛЮЧ_ТРЕБУЮЩИХ.size()))});
      continue;
    }
    for (const auto& показываемая : ПОКАЗЫВАЕМЫЕ) {
      if (!строка.starts_with(показываемая.префикс)) continue;
      std::cout << подставить(показываемая.шаблон, {строка.substr(показываемая.префикс.size())});
      break;
    }
  }
}

void показать_пакет(const fs::path& папка) {
  const std::string имя = из_utf8_с_заменой(папка.filename().string());
  std::error_code код;
  const fs::path полный = fs::canonical(папка, код);
  // If the path cannot be resolved, the relative one is printed instead.
  std::cout << "  " << имя << "\n    расположение: " << показать(код ? папка : полный) << "\n";
  показать_метаданные(папка);
  auto модули = модули_пакета(папка);
  // Directory iteration has no defined order, so sorting keeps the output stable.
  std::sort(модули.begin(), модули.end());
  for (const auto& модуль : модули) {
    // Both sides went through the same UTF-8 replacement, so they compare alike. In package
    // `json`, `json.код` gives `подключить json;` and `разбор.код` gives `подключить
    // json.разбор;`.
    if (модуль == имя) std::cout << подставить("    подключить {};\n", {имя});
    else std::cout << подставить("    подключить {}.{};\n", {имя, модуль});
  }
  std::cout << "\n";
}

}  // namespace

std::vector<std::string> модули_пакета(const fs::path& папка) {
  std::vector<std::string> модули;
  std::error_code код;
  fs::directory_iterator записи(папка, код);
  // A folder that cannot be opened counts as having no modules.
  if (код) return модули;
  // A failed step ends the walk: the iterator becomes the end one.
  for (; записи != fs::directory_iterator(); записи.increment(код)) {
    const fs::path& путь = записи->path();
    // Only the extension is tested, not the entry's type. A file named just ".код" has no
    // extension and is left out.
    if (путь.extension() == ".код") модули.push_back(основа_имени_файла(путь));
  }
  return модули;
}

Результат<void> показать_пакеты() {
  std::error_code код;
  // Having no package folder is a normal state and counts as success; a folder that exists but
  // cannot be opened is an error below.
  if (!fs::exists(ПАПКА_ПАКЕТОВ, код)) {
    std::cout << "Папка 'пакеты/' не найдена — ничего не установлено.\n";
    return успех();
  }
  fs::directory_iterator записи(ПАПКА_ПАКЕТОВ, код);
  if (код) return Ошибка{"не удалось прочитать 'пакеты/': " + текст_системной_ошибки(код)};
  std::vector<fs::path> папки;
  std::vector<fs::path> файлы;
  for (; записи != fs::directory_iterator(); записи.increment(код)) {
    if (код) break;
    const fs::path путь = записи->path();
    // A separate code keeps a failed type check on one entry from overwriting the iteration's own
    // error.
    std::error_code вид;
    if (записи->is_directory(вид)) {
      // A folder with the metadata name belongs to the older layout and is not a package.
      if (путь.filename() != ИМЯ_МЕТАДАННЫХ) папки.push_back(путь);
    } else if (путь.extension() == ".код") {
      файлы.push_back(путь);
    }
  }
  // A failed increment also ends the loop, so this check tells an error from the normal end,
  // before anything is printed.
  if (код) return Ошибка{"ошибка чтения записи каталога: " + текст_системной_ошибки(код)};
  std::sort(папки.begin(), папки.end());
  std::sort(файлы.begin(), файлы.end());

  // Other stray files in the folder were not collected, so they alone still count as nothing
  // installed.
  if (папки.empty() && файлы.empty()) {
    std::cout << "В 'пакеты/' ничего не установлено.\n";
    return успех();
  }
  if (!папки.empty()) {
    std::cout << подставить("Установленные пакеты ({}):\n", {std::to_string(папки.size())});
    for (const auto& папка : папки) показать_пакет(папка);
  }
  if (!файлы.empty()) {
    std::cout << подставить("⚠️ Файлы напрямую в 'пакеты/' (не в подпапке, {}):\n", {std::to_string(файлы.size())})
              << "   Такие файлы либо положены вручную (не через 'установить'), либо остались от\n"
              << "   старой, дособачной установки без изоляции пространства имён — переустанови\n"
              << "   зависимость ('плома_пакеты установить'), чтобы получить изолированную папку.\n";
    for (const auto& файл : файлы) std::cout << "  " << из_utf8_с_заменой(файл.filename().string()) << "\n";
    std::cout << "\n";
  }
  return успех();
}

}  // namespace плома
