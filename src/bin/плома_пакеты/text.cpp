// Text helpers over UTF-8. Decoding uses ICU's UTF-8 macros, so malformed input never stops a
// walk: a bad byte is simply not white space, and lossy decoding replaces it.
#include "text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace плома {

// Works in one pass over the template and never rescans what it inserted, so a value that itself
// contains "{}" appears unchanged. Values beyond the last slot are ignored.
std::string подставить(std::string_view шаблон, std::initializer_list<std::string_view> значения) {
  std::string итог;
  итог.reserve(шаблон.size());
  auto значение = значения.begin();
  std::size_t позиция = 0;
  while (позиция < шаблон.size()) {
    const std::size_t слот = шаблон.find("{}", позиция);
    // With no slot or no value left, the rest of the template is copied as it stands.
    if (слот == std::string_view::npos || значение == значения.end()) {
      итог.append(шаблон.substr(позиция));
      break;
    }
    итог.append(шаблон.substr(позиция, слот - позиция));
    итог.append(*значение++);
    позиция = слот + 2;
  }
  return итог;
}

namespace {

// Walks the code points of a text: calls f(start, end, code point or negative for a bad byte).
template <class F>
void обойти_символы(std::string_view текст, F&& f) {
  const auto* байты = reinterpret_cast<const uint8_t*>(текст.data());
  const int64_t длина = static_cast<int64_t>(текст.size());
  int64_t i = 0;
  while (i < длина) {
    const int64_t начало = i;
    UChar32 символ;
    // Moves i past at least one byte even on malformed input, so the loop ends and the reported
    // ranges cover the text without gaps.
    U8_NEXT(байты, i, длина, символ);
    f(static_cast<std::size_t>(начало), static_cast<std::size_t>(i), символ);
  }
}

// The sign test comes first because a bad byte has no code point to look up.
bool пробельный(UChar32 символ) { return символ >= 0 && u_isUWhiteSpace(символ); }

}  // namespace

// One forward walk finds both ends: the start is set once, the end moves after each non-space
// character. For " аб " (6 bytes) they are 1 and 5. The result is a view into the argument's
// bytes.
std::string_view обрезать(std::string_view текст) {
  std::size_t начало = текст.size();
  std::size_t конец = 0;
  обойти_символы(текст, [&](std::size_t от, std::size_t до, UChar32 символ) {
    if (пробельный(символ)) return;
    if (начало == текст.size()) начало = от;
    конец = до;
  });
  // Text that is empty or all white space leaves the start at the size and the end at 0.
  if (начало >= конец) return текст.substr(0, 0);
  return текст.substr(начало, конец - начало);
}

std::vector<std::string_view> разбить_на_слова(std::string_view текст) {
  std::vector<std::string_view> слова;
  // npos means that no word is open.
  std::size_t начало_слова = std::string_view::npos;
  обойти_символы(текст, [&](std::size_t от, std::size_t, UChar32 символ) {
    if (пробельный(символ)) {
      if (начало_слова != std::string_view::npos) слова.push_back(текст.substr(начало_слова, от - начало_слова));
      начало_слова = std::string_view::npos;
    } else if (начало_слова == std::string_view::npos) {
      начало_слова = от;
    }
  });
  // A word that runs to the end of the text has no white space after it to close it.
  if (начало_слова != std::string_view::npos) слова.push_back(текст.substr(начало_слова));
  return слова;
}

std::vector<std::string_view> разбить_на_строки(std::string_view текст) {
  std::vector<std::string_view> строки;
  std::size_t позиция = 0;
  while (позиция < текст.size()) {
    std::size_t конец = текст.find('\n', позиция);
    const bool есть_перевод = конец != std::string_view::npos;
    if (!есть_перевод) конец = текст.size();
    std::string_view строка = текст.substr(позиция, конец - позиция);
    // Without a line feed the carriage return is kept: "a\r\nb\r" gives "a" and "b\r".
    if (есть_перевод && !строка.empty() && строка.back() == '\r') строка.remove_suffix(1);
    строки.push_back(строка);
    // After a last line without a feed this is size + 1, which ends the loop.
    позиция = конец + 1;
  }
  return строки;
}

bool корректный_utf8(std::string_view текст) {
  bool корректен = true;
  обойти_символы(текст, [&](std::size_t, std::size_t, UChar32 символ) {
    if (символ < 0) корректен = false;
  });
  return корректен;
}

// Valid sequences are copied byte for byte. The replacement takes three bytes, so the result can
// outgrow the reserved size: "a", a stray 0xFF and "b" become 5 bytes.
std::string из_utf8_с_заменой(std::string_view байты) {
  std::string итог;
  итог.reserve(байты.size());
  обойти_символы(байты, [&](std::size_t от, std::size_t до, UChar32 символ) {
    if (символ < 0) итог.append("\xEF\xBF\xBD");
    else итог.append(байты.substr(от, до - от));
  });
  return итог;
}

std::string в_нижний_регистр(std::string_view текст) {
  icu::UnicodeString строка = icu::UnicodeString::fromUTF8(
      icu::StringPiece(текст.data(), static_cast<int32_t>(текст.size())));
  // The root locale keeps "I" lower-casing to "i" even where the user's locale is Turkish.
  строка.toLower(icu::Locale::getRoot());
  std::string итог;
  строка.toUTF8String(итог);
  return итог;
}

// Empty parts still get their separators: "a", "" and "b" joined with ", " give "a, , b"; an empty
// list gives an empty string.
std::string соединить(const std::vector<std::string>& части, std::string_view разделитель) {
  std::string итог;
  for (std::size_t i = 0; i < части.size(); ++i) {
    if (i > 0) итог.append(разделитель);
    итог.append(части[i]);
  }
  return итог;
}

}  // namespace плома
