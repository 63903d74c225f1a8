// Plain read(2): a regular file in one buffer of its size, anything else in large chunks; no stream
// state, EINTR retried.
#include "parser/source_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "parser/large_pages.h"
#include "parser/utf8.h"

namespace плома {

namespace {

std::string описание_ошибки(int номер) { return std::error_code(номер, std::generic_category()).message(); }

const char* const не_utf8 = "stream did not contain valid UTF-8";

Итог<std::string, std::string> прочитать_байты(const std::string& путь) {
    const int файл = ::open(путь.c_str(), O_RDONLY | O_CLOEXEC);
    if (файл < 0) return неудача(описание_ошибки(errno));
    // A regular file goes straight into a buffer of its size, backed by huge pages when it is big;
    // whatever comes past that size (a file that grew, a pipe) is appended from a chunk buffer.
    std::string байты;
    struct stat сведения {};
    if (::fstat(файл, &сведения) == 0 && S_ISREG(сведения.st_mode) && сведения.st_size > 0) {
        const auto размер = static_cast<std::size_t>(сведения.st_size);
        байты.reserve(размер);
        посоветовать_большие_страницы(байты.data(), размер);
        байты.resize(размер);
    }
    std::size_t прочитано = 0;
    char буфер[1 << 16];
    for (;;) {
        const bool в_своё = прочитано < байты.size();
        const ssize_t n = в_своё ? ::read(файл, байты.data() + прочитано, байты.size() - прочитано)
                                 : ::read(файл, буфер, sizeof буфер);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int номер = errno;
            ::close(файл);
            return неудача(описание_ошибки(номер));
        }
        if (!в_своё) байты.append(буфер, static_cast<std::size_t>(n));
        прочитано += static_cast<std::size_t>(n);
    }
    ::close(файл);
    байты.resize(прочитано);  // a file that shrank meanwhile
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
