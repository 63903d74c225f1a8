// Text helpers of the package manager: message templates with "{}" slots, Unicode white-space
// trimming and splitting, line splitting, UTF-8 checks and lossy decoding, and full Unicode
// lower-casing (ICU).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace плома {

// Fills the "{}" slots of a message template in order; surplus slots stay as they are.
std::string подставить(std::string_view шаблон, std::initializer_list<std::string_view> значения);

// Drops Unicode white space (the White_Space property) at both ends.
std::string_view обрезать(std::string_view текст);

// Splits at runs of Unicode white space; no empty words.
std::vector<std::string_view> разбить_на_слова(std::string_view текст);

// Lines split at line feeds, a carriage return before the feed dropped; a last line without a
// feed counts, an empty tail after a final feed does not.
std::vector<std::string_view> разбить_на_строки(std::string_view текст);

bool корректный_utf8(std::string_view текст);

// Invalid byte sequences become U+FFFD, one per maximal invalid subpart.
std::string из_utf8_с_заменой(std::string_view байты);

// Full Unicode lower-casing, independent of the user's locale.
std::string в_нижний_регистр(std::string_view текст);

std::string соединить(const std::vector<std::string>& части, std::string_view разделитель);

}  // namespace плома
