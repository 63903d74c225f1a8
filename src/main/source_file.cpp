// Reading and lexing one source file. System errors are shown as the C library describes them.
#include "main/source_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "parser/utf8.h"

namespace плома {

namespace {

std::string описание_ошибки(int номер) { return std::error_code(номер, std::generic_category()).message(); }

// The whole file, or the errno of the failing call.
Итог<std::string, int> прочитать_байты(const std::string& путь) {
    const int файл = ::open(путь.c_str(), O_RDONLY | O_CLOEXEC);
    if (файл < 0) return неудача(errno);
    std::string байты;
    char буфер[1 << 16];
    for (;;) {
        const ssize_t прочитано = ::read(файл, буфер, sizeof буфер);
        if (прочитано == 0) break;
        if (прочитано < 0) {
            if (errno == EINTR) continue;
            const int номер = errno;
            ::close(файл);
            return неудача(номер);
        }
        байты.append(буфер, static_cast<std::size_t>(прочитано));
    }
    ::close(файл);
    return байты;
}

}  // namespace

Итог<std::filesystem::path, std::string> канонический_путь(std::string_view путь) {
    std::error_code код;
    std::filesystem::path результат = std::filesystem::canonical(std::filesystem::path(путь), код);
    if (код)
        return неудача("Не удалось найти файл '" + std::string(путь) + "': " + код.message() +
                       "\nПроверь, что путь указан верно и файл существует.");
    return результат;
}

std::filesystem::path папка_файла(const std::filesystem::path& канонический) {
    std::filesystem::path папка = канонический.parent_path();
    return папка.empty() ? std::filesystem::path(".") : папка;
}

Итог<std::string, std::string> прочитать_исходник(std::string_view путь) {
    const std::string путь_текстом(путь);
    auto байты = прочитать_байты(путь_текстом);
    if (!байты) return неудача("Не удалось прочитать файл '" + путь_текстом + "': " + описание_ошибки(байты.ошибка()));
    if (!это_верный_utf8(*байты))
        return неудача("Не удалось прочитать файл '" + путь_текстом + "': stream did not contain valid UTF-8");
    return std::move(байты).значение();
}

std::string текст_ошибки_лексера(std::string_view путь, const ОшибкаЛексера& ошибка) {
    return "Ошибка лексера в файле '" + std::string(путь) + "' на строке " + std::to_string(ошибка.строка) +
           ", столбец " + std::to_string(ошибка.столбец) + ": " + ошибка.сообщение;
}

Итог<std::vector<ТокенСПозицией>, std::string> прочитать_токены_файла(std::string_view путь) {
    auto текст = прочитать_исходник(путь);
    if (!текст) return неудача(std::move(текст).ошибка());
    const std::u32string символы = декодировать_utf8_с_заменой(*текст);  // already validated
    Лексер лексер(символы);
    auto токены = лексический_анализ(лексер);
    if (!токены) return неудача(текст_ошибки_лексера(путь, токены.ошибка()));
    return std::move(токены).значение();
}

}  // namespace плома
