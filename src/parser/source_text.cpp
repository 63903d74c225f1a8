// Plain read(2) in large chunks: one pass, no stream state, EINTR retried.
#include "parser/source_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "parser/utf8.h"

namespace плома {

namespace {

std::string описание_ошибки(int номер) { return std::error_code(номер, std::generic_category()).message(); }

}  // namespace

Итог<std::string, std::string> прочитать_текст_файла(const std::string& путь) {
    const int файл = ::open(путь.c_str(), O_RDONLY | O_CLOEXEC);
    if (файл < 0) return неудача(описание_ошибки(errno));
    std::string байты;
    char буфер[1 << 16];
    for (;;) {
        const ssize_t прочитано = ::read(файл, буфер, sizeof буфер);
        if (прочитано == 0) break;
        if (прочитано < 0) {
            if (errno == EINTR) continue;
            const int номер = errno;
            ::close(файл);
            return неудача(описание_ошибки(номер));
        }
        байты.append(буфер, static_cast<std::size_t>(прочитано));
    }
    ::close(файл);
    if (!это_верный_utf8(байты)) return неудача(std::string("stream did not contain valid UTF-8"));
    return байты;
}

}  // namespace плома
