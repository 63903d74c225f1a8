// Tag resolution. The lock is consulted first so that repeated installs pick the same tags
// without asking the repository; git is started only when the lock has nothing that fits.
#include "tags.h"

#include <iostream>

#include "git.h"
#include "text.h"

namespace плома {

// Compares versions as numbers, not in listing order: for the interval >=1.2.0, <2.0.0 the tags
// v1.2.0, v1.10.0 and v2.0.0 give v1.10.0. Lines without a tab, refs outside refs/tags/ and tags
// that do not parse as versions are skipped, so an empty listing gives no tag.
std::optional<ВыбранныйТег> лучший_тег(std::string_view листинг, const ИнтервалВерсий& интервал) {
  constexpr std::string_view ПРЕФИКС = "refs/tags/";
  constexpr std::string_view СНЯТИЕ = "^{}";
  std::optional<ВыбранныйТег> лучший;
  for (const std::string_view строка : разбить_на_строки(листинг)) {
    const std::size_t табуляция = строка.find('\t');
    if (табуляция == std::string_view::npos) continue;
    const std::string_view ссылка = строка.substr(табуляция + 1);
    if (ссылка.size() < 10 || !ссылка.starts_with(ПРЕФИКС)) continue;
    std::string_view тег = ссылка.substr(ПРЕФИКС.size());
    // An annotated tag is listed a second time with "^{}" for the commit it points to; cutting the
    // suffix gives both lines the same name. The size check keeps the subtraction from wrapping
    // below zero.
    if (тег.size() > 2 && тег.substr(тег.size() - СНЯТИЕ.size()) == СНЯТИЕ) тег.remove_suffix(СНЯТИЕ.size());

    const auto версия = разобрать_тег_версии(тег);
    if (!версия || !интервал.содержит(*версия)) continue;
    // The tag is copied into a string because the views die with the listing.
    if (!лучший || *версия > лучший->версия) лучший = ВыбранныйТег{std::string(тег), *версия};
  }
  return лучший;
}

Результат<ВыбранныйТег> разрешить_диапазон_версий(const std::string& имя, const std::string& источник,
                                                   const std::string& текст_требования,
                                                   const ИнтервалВерсий& интервал,
                                                   const ЗафиксированныеВерсии& зафиксированные_версии) {
  // An entry counts only for the same source: a tag locked for another repository says nothing
  // about this one.
  if (const auto запись = зафиксированные_версии.find(имя);
      запись != зафиксированные_версии.end() && запись->second.источник == источник && запись->second.версия) {
    const std::string& тег = *запись->second.версия;
    // A locked v1.4.0 does not fit a requirement changed to ^2.0.0, so control falls through to
    // git.
    if (const auto версия = разобрать_тег_версии(тег); версия && интервал.содержит(*версия)) {
      std::cout << подставить("'{}' — {} взято из 'плома.блокировка': тег '{}' (без обращения к git ls-remote).\n",
                              {имя, текст_требования, тег});
      return ВыбранныйТег{тег, *версия};
    }
  }

  auto процесс = выполнить_git(аргументы_списка_тегов(источник));
  // Failing to start and a nonzero exit are separate cases; the result may be dereferenced only
  // after this check.
  if (!процесс) return Ошибка{"не удалось запустить git (установлен ли он?): " + процесс.ошибка()};
  if (процесс->код_выхода != 0)
    return Ошибка{подставить("git ls-remote не удался для '{}': {}", {источник, ошибки_git(*процесс)})};

  // The decoded text is a temporary that lives until the call returns, which is enough since the
  // result owns its tag.
  const auto лучший = лучший_тег(из_utf8_с_заменой(процесс->вывод), интервал);
  if (!лучший)
    return Ошибка{подставить(
        "не найден ни один git-тег в '{}', удовлетворяющий требованию версии '{}' (интервал {}) — проверь, что "
        "у пакета вообще есть теги в формате semver ('X.Y.Z' или 'vX.Y.Z')",
        {источник, текст_требования, текст_интервала(интервал)})};
  std::cout << подставить("'{}' — {} разрешено в тег '{}'.\n", {имя, текст_требования, лучший->тег});
  return *лучший;
}

}  // namespace плома
