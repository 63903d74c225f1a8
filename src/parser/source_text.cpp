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

const char* const не_utf8 = "stream did not contain valid UTF-8";

Итог<std::string, std::string> прочитать_байты(const std::string& путь) {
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
    return байты;
}

}  // namespace

Итог<std::string, std::string> прочитать_текст_файла(const std::string& путь) {
    auto байты = прочитать_байты(путь);
    if (байты && !это_верный_utf8(*байты)) return неудача(std::string(не_utf8));
    return байты;
}

Итог<std::u32string, std::string> прочитать_символы_файла(const std::string& путь) {
    auto байты = прочитать_байты(путь);
    if (!байты) return неудача(std::move(байты).ошибка());
    std::optional<std::u32string> символы = декодировать_utf8(*байты);
    if (!символы) return неудача(std::string(не_utf8));
    return std::move(*символы);
}

}  // namespace плома
