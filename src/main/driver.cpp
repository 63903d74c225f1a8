// Phase order of `запустить`. Each phase returns its result or an error text; the driver prints the
// first error (with the phase's prefix already in the text) and ends with exit code 1.
#include "main/driver.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include <llvm/Support/BuryPointer.h>

#include "codegen/context.h"
#include "codegen/debug_info.h"
#include "codegen/emission.h"
#include "codegen/program.h"
#include "codegen/target.h"
#include "common/result.h"
#include "converter/converter_command.h"
#include "main/command_line.h"
#include "main/linking.h"
#include "main/module_loading.h"
#include "main/output_guard.h"
#include "main/source_file.h"
#include "semantic/handover.h"
#include "semantic/program.h"

namespace плома {

namespace {

int сообщить_об_ошибке(const std::string& текст) {
    std::cerr << текст << '\n' << std::flush;
    return 1;
}

// Converter mode is decided from the first argument alone and runs nothing of compile mode.
int выполнить_режим_конвертера(std::span<const std::string> аргументы) {
    return выполнить_команду_конвертера(аргументы);
}

// What loading leaves for the later phases; the driver keeps it until it ends, but for the module
// names, which analysis takes over.
struct ЗагруженнаяПрограмма {
    std::vector<Объявление> программа;
    ТаблицаИмёнМодулей имена_модулей;
    ПрефиксыМодулей префиксы;
    ЗагруженныеФайлы файлы;
};

// Loading: the main file made canonical, its folder the project folder, then the main file and every
// module it imports. The set of loaded files ends here, so outputs that would overwrite one of those
// files are refused now, before anything is written.
Итог<ЗагруженнаяПрограмма, std::string> загрузить_программу(const ПараметрыКоманднойСтроки& параметры,
                                                            const ИменаВывода& имена) {
    auto канонический = канонический_путь(параметры.путь_к_исходнику);
    if (!канонический) return неудача(std::move(канонический).ошибка());
    const std::filesystem::path папка_проекта = папка_файла(*канонический);

    ЗагруженнаяПрограмма итог;
    auto загрузка = загрузить_модуль(параметры.путь_к_исходнику, папка_проекта, итог.файлы, итог.программа,
                                     итог.имена_модулей, итог.префиксы, true);
    if (!загрузка) return неудача(std::move(загрузка).ошибка());
    auto вывод = проверить_выходные_файлы(имена, параметры.библиотека, итог.файлы);
    if (!вывод) return неудача(std::move(вывод).ошибка());
    return итог;
}

// Analysis of the loaded program, its tables then moved into the hand-over. The analyser ends here:
// code generation reads only the hand-over, so what analysis alone needed (scopes, signatures,
// instance caches) is not kept beside the module being built.
Итог<ПередачаКодогенерации, std::string> проанализировать(ЗагруженнаяПрограмма& программа) {
    СемантическийАнализатор анализатор = новый_анализатор();
    if (auto итог = анализировать_программу(анализатор, программа.программа, std::move(программа.имена_модулей),
                                            программа.префиксы);
        !итог)
        return неудача(текст_ошибки_семантики(std::move(итог).ошибка()));
    return передать_кодогенерации(std::move(анализатор), программа.программа);
}

// Target, code generator, program walk, host rename of fopen and rename, then "{}.ll" and "{}.o";
// each failure comes back as its phase's error line. The target is chosen first so that the module
// carries the machine's triple and data layout from its creation.
Итог<void, std::string> записать_код(const ПараметрыКоманднойСтроки& параметры, ЗагруженнаяПрограмма& программа,
                                     ПередачаКодогенерации передача, const ИменаВывода& имена) {
    const ЦельСборки цель = выбрать_цель(параметры.целевая_платформа);
    // Left to the end of the process, with the module in it: freeing them piece by piece would cost
    // a few hundredths of the build. Buried, they stay reachable for leak checkers.
    auto контекст_владелец = std::make_unique<llvm::LLVMContext>();
    llvm::LLVMContext& контекст = *контекст_владелец;
    // Names of local values and blocks serve only a reader of the IR text, and cost a third of the
    // build: storing them, making them unique, escaping them byte by byte into the text. A -g build
    // keeps them; functions, globals and types keep theirs always.
    if (!параметры.отладка) контекст.setDiscardValueNames(true);
    std::optional<std::string> путь_отладки;
    if (параметры.отладка) путь_отладки = параметры.путь_к_исходнику;
    auto кодогенератор = новый_кодогенератор(контекст, "главный_модуль", передача, цель, путь_отладки);
    if (!кодогенератор) return неудача(текст_ошибки_инициализации(std::move(кодогенератор).ошибка()));
    Кодогенератор& кг = **кодогенератор;
    // A module in the main file's folder or below it is named from there, as a debugger shows it.
    if (параметры.отладка && программа.файлы.size() > 1) {
        const std::filesystem::path папка = программа.файлы.front().parent_path();
        std::vector<std::string> модули;
        for (auto файл = программа.файлы.begin() + 1; файл != программа.файлы.end(); ++файл) {
            const std::filesystem::path изнутри = файл->lexically_relative(папка);
            const bool внутри = !изнутри.empty() && *изнутри.begin() != "..";
            модули.push_back(внутри ? изнутри.string() : файл->string());
        }
        указать_файлы_модулей(кг, модули);
    }
    if (auto итог = сгенерировать_программу(кг, программа.программа, передача, программа.префиксы,
                                            {параметры.библиотека, параметры.android_so});
        !итог)
        return неудача(текст_ошибки_кодогенерации(std::move(итог).ошибка()));
    // The syntax tree and the analysis tables are done with. Freed now, their memory serves the
    // object code, which would otherwise fault in fresh pages.
    std::vector<Объявление>().swap(программа.программа);
    передача = ПередачаКодогенерации{};
    if (режим_хоста()) {
        if (llvm::Function* f = кг.модуль->getFunction("fopen")) f->setName("ploma_win_fopen");
        if (llvm::Function* f = кг.модуль->getFunction("rename")) f->setName("ploma_win_rename");
    }
    // Finalised before the module is checked and printed, so both see the complete debug information.
    завершить_отладку(кг);
    if (auto итог = проверить_модуль(кг); !итог) return неудача(текст_ошибки_кодогенерации(std::move(итог).ошибка()));
    // The object file is made from this same module after the text: a copy for a second thread
    // would cost more processor time than the two steps side by side save.
    if (auto итог = записать_текст_ir(кг, имена.ir); !итог)
        return неудача("не удалось записать .ll файл: " + std::move(итог).ошибка());
    if (auto итог = записать_объектный_файл(кг, цель, имена.объектный); !итог)
        return неудача(текст_ошибки_машинного_кода(std::move(итог).ошибка()));
    llvm::BuryPointer(std::move(кг.модуль));
    llvm::BuryPointer(std::move(контекст_владелец));
    return {};
}

int скомпилировать(const ПараметрыКоманднойСтроки& параметры) {
    const ИменаВывода имена = имена_вывода(параметры);
    auto программа = загрузить_программу(параметры, имена);
    if (!программа) return сообщить_об_ошибке(программа.ошибка());

    auto передача = проанализировать(*программа);
    if (!передача) return сообщить_об_ошибке(передача.ошибка());
    if (auto итог = записать_код(параметры, *программа, std::move(передача).значение(), имена); !итог)
        return сообщить_об_ошибке(итог.ошибка());
    return слинковать_и_запустить(параметры, имена);
}

}  // namespace

int основная_функция(std::span<const std::string> аргументы, std::string_view имя_программы) {
    if (это_режим_конвертера(аргументы)) return выполнить_режим_конвертера(аргументы);

    auto параметры = разобрать_командную_строку(аргументы, имя_программы);
    if (!параметры) {
        std::cerr << параметры.ошибка().текст << std::flush;
        return параметры.ошибка().код_выхода;
    }
    установить_режим_хоста(*параметры);
    return скомпилировать(*параметры);
}

int слинковать_и_запустить(const ПараметрыКоманднойСтроки& параметры, const ИменаВывода& имена) {
    if (параметры.библиотека) {
        std::cout << "Готово: " << имена.объектный << " (объектный файл библиотеки)\n"
                  << "Эту библиотеку пока нужно линковать вручную в другой проект — настоящая система пакетов "
                     "ещё не реализована.\n"
                  << std::flush;
        return 0;
    }
    const ПараметрыЛинковки линковка{выбрать_компоновщик(параметры.целевая_платформа),
                                     имена.объектный,
                                     имена.исполняемый,
                                     параметры.целевая_платформа,
                                     параметры.android_sysroot,
                                     параметры.автономный_рантайм,
                                     параметры.библиотеки};
    if (auto итог = слинковать(линковка, параметры.android_so); !итог) return сообщить_об_ошибке(итог.ошибка().текст);
    if (параметры.только_собрать) {
        std::cout << "Готово: ./" << имена.исполняемый << '\n' << std::flush;
        return 0;
    }
    auto код = запустить_программу(имена.исполняемый);
    if (!код) return сообщить_об_ошибке(код.ошибка().текст);
    return *код;
}

std::string текст_ошибки_семантики(ОшибкаСемантики ошибка) {
    if (ошибка.строка)
        return "Ошибка семантического анализа на строке " + std::to_string(*ошибка.строка) + ": " + ошибка.сообщение;
    return "Ошибка семантического анализа: " + ошибка.сообщение;
}

std::string текст_ошибки_инициализации(std::string ошибка) { return "Ошибка инициализации кодогенератора: " + ошибка; }

std::string текст_ошибки_кодогенерации(std::string ошибка) { return "Ошибка кодогенерации: " + ошибка; }

std::string текст_ошибки_машинного_кода(std::string ошибка) { return "Ошибка компиляции в машинный код: " + ошибка; }

}  // namespace плома
