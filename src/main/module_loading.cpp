// Loading a program file by file. Each opened file becomes a frame holding its parsed declarations
// and a cursor; the loop takes the top frame's next declaration, appends it, or opens the imported
// file as a new frame on top, so imported declarations land exactly where the import stood. A file
// is marked loaded before it is read, which is what ends import cycles.
//
// Windows link names of external functions are left as written: they name Windows symbols, and
// this host links against its own C library.
#include "main/module_loading.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "main/source_file.h"
#include "parser/large_pages.h"
#include "parser/parser.h"
#include "parser/utf8.h"

namespace плома {

namespace фс = std::filesystem;

namespace {

std::string текст_ошибки_парсера(std::string_view путь, const ОшибкаПарсера& ошибка) {
    return "Ошибка парсера в файле '" + std::string(путь) + "' на строке " + std::to_string(ошибка.строка) +
           ", столбец " + std::to_string(ошибка.столбец) + ": " + ошибка.сообщение;
}

bool существует(const фс::path& путь) {
    std::error_code ошибка;
    return фс::exists(путь, ошибка);
}

// The import name as a path below a search folder: "a.b.c" is a/b/c.код, "a" is a.код.
фс::path относительный_путь_модуля(std::string_view имя) {
    фс::path путь;
    for (;;) {
        const std::size_t точка = имя.find('.');
        if (точка == std::string_view::npos) break;
        путь /= фс::path(std::string(имя.substr(0, точка)));
        имя.remove_prefix(точка + 1);
    }
    return путь / фс::path(std::string(имя) + ".код");
}

// One file being loaded: its remaining declarations and what they are filed under.
struct ОткрытыйФайл {
    std::vector<Объявление> объявления;
    std::size_t следующее = 0;
    фс::path папка;  // where its imports are resolved
    std::optional<std::string> префикс;
    std::uint32_t номер = 0;  // in loading order
};

// Opens one file: nothing when it is already loaded, otherwise its parsed declarations.
Итог<std::optional<ОткрытыйФайл>, std::string> открыть_файл(std::string_view путь, const фс::path& папка_проекта,
                                                            ЗагруженныеФайлы& загруженные, bool главный) {
    auto канонический = канонический_путь(путь);
    if (!канонический) return неудача(std::move(канонический).ошибка());
    if (std::find(загруженные.begin(), загруженные.end(), *канонический) != загруженные.end())
        return std::optional<ОткрытыйФайл>();
    загруженные.push_back(*канонический);

    auto токены = прочитать_токены_файла(путь);
    if (!токены) return неудача(std::move(токены).ошибка());
    Парсер парсер(std::move(токены).значение(), false);
    auto объявления = разобрать_программу(парсер);
    if (!объявления) return неудача(текст_ошибки_парсера(путь, объявления.ошибка()));

    ОткрытыйФайл файл;
    файл.объявления = std::move(объявления).значение();
    файл.папка = папка_файла(*канонический);
    if (!главный) файл.префикс = префикс_модуля(фс::path(путь), папка_проекта);
    файл.номер = static_cast<std::uint32_t>(загруженные.size() - 1);
    return std::optional<ОткрытыйФайл>(std::move(файл));
}

// Debug information describes each function in the file it was written in.
void отметить_файл(Объявление& объявление, std::uint32_t номер) {
    if (auto* функция = std::get_if<ОбъявлениеФункции>(&объявление.вид)) {
        if (функция->позиция) функция->позиция->файл = номер;
    } else if (auto* структура = std::get_if<ОбъявлениеСтруктуры>(&объявление.вид)) {
        if (структура->позиция) структура->позиция->файл = номер;
        for (ОбъявлениеФункции& метод : структура->методы)
            if (метод.позиция) метод.позиция->файл = номер;
    }
}

void записать_объявление(Объявление объявление, const std::optional<std::string>& префикс, std::uint32_t номер,
                         std::vector<Объявление>& программа, ТаблицаИмёнМодулей& имена_модулей,
                         ПрефиксыМодулей& префиксы) {
    отметить_файл(объявление, номер);
    if (префикс) {
        if (const auto* структура = std::get_if<ОбъявлениеСтруктуры>(&объявление.вид))
            имена_модулей[*префикс].добавить(структура->имя);
        else if (const auto* функция = std::get_if<ОбъявлениеФункции>(&объявление.вид))
            имена_модулей[*префикс].добавить(функция->имя);
    }
    префиксы.push_back(префикс);
    программа.push_back(std::move(объявление));
}

}  // namespace

std::optional<std::string> префикс_модуля(const фс::path& путь, const фс::path& папка_проекта) {
    const фс::path имя_файла = путь.filename();
    if (имя_файла.empty() || имя_файла == "." || имя_файла == "..") return std::nullopt;
    std::string основа = имя_файла.stem().string();
    if (основа.empty() || !это_верный_utf8(основа)) return std::nullopt;

    const фс::path папка = путь.parent_path();
    if (папка.parent_path() == папка_проекта / "пакеты") {
        const std::string пакет = папка.filename().string();
        if (!пакет.empty() && это_верный_utf8(пакет) && пакет != основа) return пакет + "_" + основа;
    }
    return основа;
}

фс::path найти_файл_модуля(std::string_view имя, const фс::path& база, const фс::path& папка_проекта,
                           const Окружение& окружение) {
    if (имя.find('/') != std::string_view::npos || имя.ends_with(".код")) return база / фс::path(std::string(имя));

    const фс::path относительный = относительный_путь_модуля(имя);
    const фс::path первый = база / относительный;
    std::vector<фс::path> кандидаты{первый, папка_проекта / "пакеты" / относительный};
    if (имя.find('.') == std::string_view::npos)
        кандидаты.push_back(папка_проекта / "пакеты" / фс::path(std::string(имя)) / фс::path(std::string(имя) + ".код"));
    if (auto библиотека = окружение.переменная("PLOMA_STDLIB"); библиотека && это_верный_utf8(*библиотека))
        кандидаты.push_back(фс::path(*библиотека) / относительный);
    if (auto программа = окружение.путь_к_программе(); программа && программа->has_relative_path() &&
                                                        программа->has_parent_path()) {
        // ".." stays unnormalised: the file system resolves it from the program's real folder.
        const фс::path папка = программа->parent_path();
        кандидаты.push_back(папка / ".." / "lib" / "ploma" / "стандартная_библиотека" / относительный);
        кандидаты.push_back(папка / ".." / ".." / "стандартная_библиотека" / относительный);
    }
    for (const фс::path& кандидат : кандидаты)
        if (существует(кандидат)) return кандидат;
    return первый;
}

Итог<void, std::string> загрузить_модуль(std::string_view путь, const фс::path& папка_проекта,
                                         ЗагруженныеФайлы& загруженные, std::vector<Объявление>& программа,
                                         ТаблицаИмёнМодулей& имена_модулей, ПрефиксыМодулей& префиксы, bool главный,
                                         const Окружение& окружение) {
    // The trees of the whole program stay until the process ends and are most of its memory.
    посоветовать_большие_страницы_куче();
    std::vector<ОткрытыйФайл> стек;
    auto первый = открыть_файл(путь, папка_проекта, загруженные, главный);
    if (!первый) return неудача(std::move(первый).ошибка());
    if (!*первый) return {};
    стек.push_back(std::move(**первый));

    while (!стек.empty()) {
        ОткрытыйФайл& файл = стек.back();
        if (файл.следующее == файл.объявления.size()) {
            стек.pop_back();
            continue;
        }
        Объявление объявление = std::move(файл.объявления[файл.следующее++]);
        const auto* подключение = std::get_if<Объявление::Подключение>(&объявление.вид);
        if (подключение == nullptr) {
            записать_объявление(std::move(объявление), файл.префикс, файл.номер, программа, имена_модулей, префиксы);
            continue;
        }
        if (подключение->модуль.empty()) continue;
        const фс::path модуль = найти_файл_модуля(подключение->модуль, файл.папка, папка_проекта, окружение);
        auto открытый = открыть_файл(модуль.string(), папка_проекта, загруженные, false);
        if (!открытый) return неудача(std::move(открытый).ошибка());
        if (*открытый) стек.push_back(std::move(**открытый));  // `файл` is not used past this point
    }
    return {};
}

}  // namespace плома
