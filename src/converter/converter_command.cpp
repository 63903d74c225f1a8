// The converter command. Arguments after "--в-русский": "--на-месте" anywhere switches in-place mode,
// every other argument that begins with "--" is dropped, the rest (a single "-" prefix included) are
// files. System errors are shown as the C library describes them.
#include "converter/converter_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/result.h"
#include "converter/converter.h"
#include "parser/source_text.h"

namespace плома {

namespace {

std::string описание_ошибки(int номер) { return std::error_code(номер, std::generic_category()).message(); }

Итог<void, int> записать_всё(int файл, std::string_view текст) {
    while (!текст.empty()) {
        const ssize_t записано = ::write(файл, текст.data(), текст.size());
        if (записано < 0) {
            if (errno == EINTR) continue;
            return неудача(errno);
        }
        текст.remove_prefix(static_cast<std::size_t>(записано));
    }
    return {};
}

// Replaces the file's contents without ever truncating it: the text goes to a temporary file beside
// it (the link's target, so a symbolic link stays a link), which takes the file's mode and is then
// renamed over it.
Итог<void, std::string> записать_на_место(const std::string& путь, std::string_view текст) {
    std::error_code код;
    std::filesystem::path цель = std::filesystem::canonical(путь, код);
    if (код) цель = путь;
    struct stat сведения {};
    if (::stat(цель.c_str(), &сведения) != 0) return неудача(описание_ошибки(errno));

    std::filesystem::path папка = цель.parent_path();
    if (папка.empty()) папка = ".";
    // Appended piece by piece: "." + std::string trips a false -Wrestrict in GCC 12 at -O3.
    std::string имя = ".";
    имя += цель.filename().string();
    имя += ".в-русский-XXXXXX";
    std::string шаблон = (папка / имя).string();
    const int файл = ::mkstemp(шаблон.data());
    if (файл < 0) return неудача(описание_ошибки(errno));
    const auto отказ = [&](int номер) -> Итог<void, std::string> {
        ::close(файл);
        ::unlink(шаблон.c_str());
        return неудача(описание_ошибки(номер));
    };
    if (auto записано = записать_всё(файл, текст); !записано) return отказ(записано.ошибка());
    if (::fchmod(файл, сведения.st_mode & 07777) != 0) return отказ(errno);
    if (::fsync(файл) != 0) return отказ(errno);
    if (::close(файл) != 0) {
        const int номер = errno;
        ::unlink(шаблон.c_str());
        return неудача(описание_ошибки(номер));
    }
    if (::rename(шаблон.c_str(), цель.c_str()) != 0) {
        const int номер = errno;
        ::unlink(шаблон.c_str());
        return неудача(описание_ошибки(номер));
    }
    return {};
}

bool начинается_с_двух_дефисов(std::string_view а) { return а.size() >= 2 && а[0] == '-' && а[1] == '-'; }

}  // namespace

int выполнить_команду_конвертера(std::span<const std::string> аргументы, std::ostream& вывод, std::ostream& ошибки) {
    bool на_месте = false;
    std::vector<std::string> файлы;
    for (std::size_t и = 1; и < аргументы.size(); ++и) {
        if (аргументы[и] == "--на-месте") {
            на_месте = true;
        } else if (!начинается_с_двух_дефисов(аргументы[и])) {
            файлы.push_back(аргументы[и]);
        }
    }
    if (файлы.empty() || (файлы.size() > 1 && !на_месте)) {
        ошибки << "Использование: запустить --в-русский файл.код [--на-месте]\n"
                  "Без --на-месте результат печатается на экран (один файл); с --на-месте файлы "
                  "перезаписываются.\n"
               << std::flush;
        return 2;
    }

    bool были_ошибки = false;
    for (const std::string& путь : файлы) {
        auto текст = прочитать_текст_файла(путь);
        if (!текст) {
            ошибки << путь << ": не удалось прочитать: " << текст.ошибка() << '\n' << std::flush;
            были_ошибки = true;
            continue;
        }
        auto новый = конвертировать(*текст, ошибки);
        if (!новый) {
            ошибки << путь << ": " << новый.ошибка() << '\n' << std::flush;
            были_ошибки = true;
            continue;
        }
        if (!на_месте) {
            вывод << *новый << std::flush;
            continue;
        }
        if (auto записано = записать_на_место(путь, *новый); !записано) {
            ошибки << путь << ": не удалось записать: " << записано.ошибка() << '\n' << std::flush;
            были_ошибки = true;
            continue;
        }
        вывод << путь << ": готово\n" << std::flush;
    }
    return были_ошибки ? 1 : 0;
}

int выполнить_команду_конвертера(std::span<const std::string> аргументы) {
    return выполнить_команду_конвертера(аргументы, std::cout, std::cerr);
}

}  // namespace плома
