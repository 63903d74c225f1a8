// The name rule: one plain folder name, not "." or "..", not the older layout's metadata folder,
// without separators or drive colons; a NUL byte would cut the path short inside the system call.
#include "package_names.h"

#include "text.h"

namespace плома {

Результат<void> проверить_имя_пакета(std::string_view имя) {
  const bool недопустимо = имя.empty() || имя == "." || имя == ".." || имя == ИМЯ_МЕТАДАННЫХ ||
                           имя.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
  if (!недопустимо) return успех();
  return Ошибка{подставить(
      "недопустимое имя пакета '{}': оно должно быть одним именем папки внутри 'пакеты/' — не пустым, не '.', "
      "'..' или '.метаданные', без '/', '\\' и ':'",
      {имя})};
}

}  // namespace плома
