// Files are compared by device and inode, so a hard link or a symbolic link to a source counts as
// that source. Outputs that do not exist yet cannot collide, which keeps the usual case to a few
// stat calls; only when one exists are the sources looked at.
#include "main/output_guard.h"

#include <sys/stat.h>

#include <vector>

namespace плома {

namespace {

struct СуществующийВывод {
    const std::string* имя;
    dev_t устройство;
    ino_t узел;
};

}  // namespace

Итог<void, std::string> проверить_выходные_файлы(const ИменаВывода& имена, bool библиотека,
                                                  const ЗагруженныеФайлы& исходники) {
    std::vector<const std::string*> записываемые{&имена.ir, &имена.объектный};
    if (!библиотека) записываемые.push_back(&имена.исполняемый);

    std::vector<СуществующийВывод> существующие;
    for (const std::string* имя : записываемые) {
        struct stat сведения{};
        if (::stat(имя->c_str(), &сведения) == 0) существующие.push_back({имя, сведения.st_dev, сведения.st_ino});
    }
    if (существующие.empty()) return {};

    for (const std::filesystem::path& исходник : исходники) {
        struct stat сведения{};
        if (::stat(исходник.c_str(), &сведения) != 0) continue;
        for (const СуществующийВывод& вывод : существующие) {
            if (вывод.устройство == сведения.st_dev && вывод.узел == сведения.st_ino)
                return неудача("Выходной файл '" + *вывод.имя + "' перезаписал бы исходный файл '" +
                               исходник.string() + "' — переименуй исходный файл или собери программу из другой папки.");
        }
    }
    return {};
}

}  // namespace плома
