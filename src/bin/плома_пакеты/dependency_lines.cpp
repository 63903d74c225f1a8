// Parser of dependency lines. It is total over any byte text: values are taken as written and
// checked only by their users (versions by the resolver, names before any path is built).
#include "dependency_lines.h"

#include "text.h"

namespace плома {

namespace {

// Converts dependency text into records and a record back into one line. разобрать_зависимости
// walks the text line by line, hands what is neither blank nor a comment to разобрать_строку, and
// gives up at the first failure. The line parser takes the quoted description out first, because
// it may hold spaces, and then reads the remainder as words. строка_зависимости writes the same
// syntax with the description last.
constexpr std::string_view ПОЛЕ_ОПИСАНИЯ = "описание=\"";

// строка := имя "=" "git" источник { слово } [ описание="текст" ] { слово }
Результат<Зависимость> разобрать_строку(std::string_view строка, const std::string& номер) {
  // The split is at the first '=', so later ones, as in `ветка=main` or inside an address, stay in
  // the right part.
  const std::size_t равно = строка.find('=');
  if (равно == std::string_view::npos)
    return Ошибка{подставить(
        "строка {}: ожидался формат 'имя = git URL [ветка=ИМЯ] [описание=\"текст\"]', получено: '{}'",
        {номер, строка})};

  Зависимость зависимость;
  зависимость.имя = std::string(имя_в_строке(строка));
  const std::string_view правая_часть = обрезать(строка.substr(равно + 1));

  std::string без_описания(правая_часть);
  const std::size_t описание = правая_часть.find(ПОЛЕ_ОПИСАНИЯ);
  if (описание != std::string_view::npos) {
    const std::size_t начало = описание + ПОЛЕ_ОПИСАНИЯ.size();
    // The description ends at the next quote; there is no escape for a quote inside it.
    // `описание=""` is valid and gives a present but empty description.
    const std::size_t кавычка = правая_часть.find('"', начало);
    if (кавычка == std::string_view::npos)
      return Ошибка{подставить("строка {}: не найдена закрывающая кавычка у 'описание=\"...'", {номер})};
    зависимость.описание = std::string(правая_часть.substr(начало, кавычка - начало));
    // The joining space keeps the neighbours apart: `git U описание="x y"ветка=main` becomes `git
    // U  ветка=main`, not `git Uветка=main`.
    без_описания = std::string(правая_часть.substr(0, описание)) + " " +
                   std::string(правая_часть.substr(кавычка + 1));
  }

  const auto слова = разбить_на_слова(без_описания);
  if (слова.size() < 2 || слова[0] != "git")
    return Ошибка{подставить(
        "строка {}: пока поддерживается только 'git URL' (другие источники — следующий шаг), получено: '{}'",
        {номер, правая_часть})};
  зависимость.источник = std::string(слова[1]);

  // Words 0 and 1 are `git` and the address. Unrecognised words after them are ignored without an
  // error, and a repeated option keeps its last value.
  for (std::size_t i = 2; i < слова.size(); ++i) {
    const std::string_view слово = слова[i];
    if (слово.starts_with("ветка=")) зависимость.ветка = std::string(слово.substr(std::string_view("ветка=").size()));
    else if (слово.starts_with("версия=")) зависимость.версия = std::string(слово.substr(std::string_view("версия=").size()));
  }
  // Presence is tested, not content, so an empty `ветка=` beside `версия=1.0.0` is rejected too.
  if (зависимость.ветка && зависимость.версия)
    return Ошибка{подставить(
        "строка {}: 'ветка=' и 'версия=' взаимоисключающие — укажи только одно ('версия' — если это "
        "семантическая версия вида X.Y.Z, для разрешения конфликтов; 'ветка' — для произвольного git-рефа)",
        {номер})};
  return зависимость;
}

}  // namespace

// Without '=' find gives npos, and substr then takes the whole line. The result is a view into the
// argument, so it must not outlive that text.
std::string_view имя_в_строке(std::string_view строка) { return обрезать(строка.substr(0, строка.find('='))); }

// файл := { строка "\n" } ; blank and "#" lines carry no dependency but count in line numbers
Результат<std::vector<Зависимость>> разобрать_зависимости(std::string_view текст) {
  std::vector<Зависимость> зависимости;
  std::size_t номер = 0;
  for (const std::string_view кусок : разбить_на_строки(текст)) {
    ++номер;
    const std::string_view строка = обрезать(кусок);
    // The test runs on the trimmed line, so an indented '#' also starts a comment.
    if (строка.empty() || строка[0] == '#') continue;
    auto зависимость = разобрать_строку(строка, std::to_string(номер));
    if (!зависимость) return зависимость.забрать_ошибку();
    зависимости.push_back(std::move(*зависимость));
  }
  return зависимости;
}

std::string строка_зависимости(const Зависимость& зависимость) {
  std::string строка = подставить("{} = git {}", {зависимость.имя, зависимость.источник});
  if (зависимость.ветка) строка += " ветка=" + *зависимость.ветка;
  if (зависимость.версия) строка += " версия=" + *зависимость.версия;
  if (зависимость.описание) строка += " описание=\"" + *зависимость.описание + "\"";
  return строка;
}

}  // namespace плома
