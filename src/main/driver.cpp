// Phase order of `запустить`. Each phase returns its result or an error text; the driver prints the
// first error (with the phase's prefix already in the text) and ends with exit code 1. Phases that
// are not part of the toolchain yet end the run with an internal error instead of pretending success.
#include "main/driver.h"

#include <filesystem>
#include <iostream>
#include <vector>

#include "common/result.h"
#include "main/command_line.h"
#include "main/source_file.h"
#include "parser/tokens.h"

namespace плома {

namespace {

int сообщить_об_ошибке(const std::string& текст) {
    std::cerr << текст << '\n' << std::flush;
    return 1;
}

// Converter mode is decided from the first argument alone and runs nothing of compile mode.
int выполнить_режим_конвертера(std::span<const std::string> аргументы) {
    (void)аргументы;
    return сообщить_об_ошибке("внутренняя ошибка: режим --в-русский ещё не собран");
}

struct ЗагруженнаяПрограмма {
    std::filesystem::path папка_проекта;
    std::vector<ТокенСПозицией> токены_главного_файла;
};

// Loading: the main file made canonical, its folder as the project folder, the file read and lexed.
// Parsing and the imported modules join here.
Итог<ЗагруженнаяПрограмма, std::string> загрузить_программу(const ПараметрыКоманднойСтроки& параметры) {
    auto канонический = канонический_путь(параметры.путь_к_исходнику);
    if (!канонический) return неудача(std::move(канонический).ошибка());
    ЗагруженнаяПрограмма программа;
    программа.папка_проекта = папка_файла(*канонический);
    auto токены = прочитать_токены_файла(параметры.путь_к_исходнику);
    if (!токены) return неудача(std::move(токены).ошибка());
    программа.токены_главного_файла = std::move(токены).значение();
    return программа;
}

int скомпилировать(const ПараметрыКоманднойСтроки& параметры) {
    auto программа = загрузить_программу(параметры);
    if (!программа) return сообщить_об_ошибке(программа.ошибка());

    // Next: semantic analysis, code generation, ".ll" and ".o", library mode, link, run.
    return сообщить_об_ошибке("внутренняя ошибка: разбор и следующие этапы компиляции ещё не собраны");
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

}  // namespace плома
