// Reading and lexing one source file. System errors are shown as the C library describes them.
#include "main/source_file.h"

#include <system_error>

#include "parser/source_text.h"
#include "parser/utf8.h"

namespace плома {

namespace {

// Turns a path into its canonical form, its text or its tokens, and words each failure as a
// complete message naming the file as the caller gave it. Tokens are made in two stages, reading
// characters and then lexing them, and the first stage to fail decides the message. Nothing is
// kept between calls.
std::string текст_ошибки_чтения(const std::string& путь, const std::string& причина) {
    return "Не удалось прочитать файл '" + путь + "': " + причина;
}

}  // namespace

// Resolves links, "." and "..", so different spellings of one file compare equal, which module
// loading relies on to load it once. The file must exist; the error-code overload reports a
// missing one without throwing.
Итог<std::filesystem::path, std::string> канонический_путь(std::string_view путь) {
    std::error_code код;
    std::filesystem::path результат = std::filesystem::canonical(std::filesystem::path(путь), код);
    if (код)
        return неудача("Не удалось найти файл '" + std::string(путь) + "': " + код.message() +
                       "\nПроверь, что путь указан верно и файл существует.");
    return результат;
}

// A bare name such as "a.код" has an empty parent and gives ".", while "/src/a.код" gives "/src".
std::filesystem::path папка_файла(const std::filesystem::path& канонический) {
    std::filesystem::path папка = канонический.parent_path();
    return папка.empty() ? std::filesystem::path(".") : папка;
}

Итог<std::string, std::string> прочитать_исходник(std::string_view путь) {
    const std::string путь_текстом(путь);
    auto текст = прочитать_текст_файла(путь_текстом);
    if (!текст) return неудача(текст_ошибки_чтения(путь_текстом, текст.ошибка()));
    return std::move(текст).значение();
}

std::string текст_ошибки_лексера(std::string_view путь, const ОшибкаЛексера& ошибка) {
    return "Ошибка лексера в файле '" + std::string(путь) + "' на строке " + std::to_string(ошибка.строка) +
           ", столбец " + std::to_string(ошибка.столбец) + ": " + ошибка.сообщение;
}

Итог<СписокТокенов, std::string> прочитать_токены_файла(std::string_view путь) {
    const std::string путь_текстом(путь);
    auto символы = прочитать_символы_файла(путь_текстом);
    if (!символы) return неудача(текст_ошибки_чтения(путь_текстом, символы.ошибка()));
    // The characters are moved into the lexer, so `символы` must not be used after this line.
    auto токены = лексический_анализ_символов(std::move(символы).значение());
    if (!токены) return неудача(текст_ошибки_лексера(путь, токены.ошибка()));
    return std::move(токены).значение();
}

}  // namespace плома
