// Whole-file reads and atomic whole-file writes on POSIX descriptors, so that failures carry the
// system's own error text.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text.h"

namespace плома {

// Reads and replaces whole files, reporting failures as system error text. Reading gathers the
// bytes in chunks and checks the encoding once at the end. Writing prepares a complete temporary
// file in the target's folder, sets its permissions, closes it and then renames it over the
// target. Until that rename the old content stays in place, and a failure before it removes the
// temporary file.
std::string текст_системной_ошибки(int номер) { return std::generic_category().message(номер); }

std::string текст_системной_ошибки(const std::error_code& код) { return код.message(); }

Результат<std::string> прочитать_файл(const fs::path& путь) {
  const int дескриптор = ::open(путь.c_str(), O_RDONLY | O_CLOEXEC);
  if (дескриптор < 0) return Ошибка{текст_системной_ошибки(errno)};
  std::string содержимое;
  char буфер[65536];
  for (;;) {
    const ssize_t прочитано = ::read(дескриптор, буфер, sizeof буфер);
    if (прочитано < 0) {
      if (errno == EINTR) continue;
      // errno is saved first because close may overwrite it.
      const int номер = errno;
      ::close(дескриптор);
      return Ошибка{текст_системной_ошибки(номер)};
    }
    if (прочитано == 0) break;
    содержимое.append(буфер, static_cast<std::size_t>(прочитано));
  }
  ::close(дескриптор);
  // Checked on the joined text, since a chunk boundary may split a multi-byte character.
  if (!корректный_utf8(содержимое)) return Ошибка{"содержимое файла не является корректным текстом UTF-8"};
  return содержимое;
}

namespace {

// write may accept fewer bytes than asked, so the loop drops the written prefix and goes on with
// the rest. On false, errno still holds the cause for the caller.
bool записать_всё(int дескриптор, std::string_view данные) {
  while (!данные.empty()) {
    const ssize_t записано = ::write(дескриптор, данные.data(), данные.size());
    if (записано < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    данные.remove_prefix(static_cast<std::size_t>(записано));
  }
  return true;
}

// What a freshly created file would get: 0666 less the process's umask.
mode_t права_нового_файла() {
  // The umask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the result is 0644.
  const mode_t маска = ::umask(0);
  ::umask(маска);
  return 0666 & ~маска;
}

}  // namespace

Результат<void> записать_файл(const fs::path& ссылка_или_путь, std::string_view содержимое) {
  // A file reached through a symbolic link is replaced where it lies; the link stays a link.
  std::error_code код;
  fs::path путь = ссылка_или_путь;
  if (fs::is_symlink(путь, код)) {
    fs::path цель = fs::canonical(путь, код);
    if (!код) путь = std::move(цель);
  }
  const fs::path папка = путь.parent_path();
  // The temporary file lies beside the target because rename cannot cross file systems. mkstemp
  // replaces the X's inside this string, which afterwards holds the real name.
  std::string шаблон = (папка / ("." + путь.filename().string() + ".XXXXXX")).string();
  const int дескриптор = ::mkstemp(шаблон.data());
  if (дескриптор < 0) return Ошибка{текст_системной_ошибки(errno)};
  auto сбой = [&](int номер) {
    ::close(дескриптор);
    ::unlink(шаблон.c_str());
    return Ошибка{текст_системной_ошибки(номер)};
  };
  struct stat сведения {};
  // mkstemp creates the file for its owner only, so the mode has to be set explicitly.
  const mode_t права = ::stat(путь.c_str(), &сведения) == 0 ? (сведения.st_mode & 07777) : права_нового_файла();
  if (::fchmod(дескриптор, права) != 0) return сбой(errno);
  if (!записать_всё(дескриптор, содержимое)) return сбой(errno);
  // close can report a delayed write error, so it is checked before the rename. сбой is not used
  // here, as it would close the descriptor a second time.
  if (::close(дескриптор) != 0) {
    const int номер = errno;
    ::unlink(шаблон.c_str());
    return Ошибка{текст_системной_ошибки(номер)};
  }
  if (::rename(шаблон.c_str(), путь.c_str()) != 0) {
    const int номер = errno;
    ::unlink(шаблон.c_str());
    return Ошибка{текст_системной_ошибки(номер)};
  }
  return успех();
}

}  // namespace плома
