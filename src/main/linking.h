// Linking the object file into an executable with an outside link driver, and running the result.
// Building a command is a pure function of the request and the injected environment (plus which
// runtime-object candidates exist on disk); the link step starts it through an injectable starter
// so its one "-no-pie" retry can be exercised without a failing linker.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main/process.h"

namespace плома {

struct ПараметрыЛинковки {
    std::string компоновщик;  // "clang" or "aarch64-linux-gnu-gcc"
    std::string объектный_файл;
    std::string выходной_файл;
    std::optional<std::string> целевая_платформа;
    std::optional<std::string> android_sysroot;
    std::optional<std::string> автономный_рантайм;
    std::vector<std::string> библиотеки;
};

// A message for the error stream (printed followed by a line break); the driver then ends with
// exit code 1.
struct ТекстОшибки {
    std::string текст;
};

using ЗапускСЗахватом = std::function<ИтогЗахвата(const Команда&)>;

// The link driver for a target triple (or for the host without one).
std::string выбрать_компоновщик(const std::optional<std::string>& целевая_платформа);

// Where the host runtime object is looked for, in order (none when nothing is known of the running
// program's folder beyond the environment variable).
std::vector<std::filesystem::path> кандидаты_рантайма(const Окружение& окружение);

Команда собрать_команду_линковки(const ПараметрыЛинковки& параметры, bool без_pie, const Окружение& окружение);

// The link for an Android triple; refused without a sysroot.
Итог<Команда, ТекстОшибки> собрать_команду_линковки_android(const ПараметрыЛинковки& параметры, bool android_so);

// The whole link step: the Android link for a triple with "android", otherwise the command above
// with at most one retry with "-no-pie".
Итог<void, ТекстОшибки> слинковать(const ПараметрыЛинковки& параметры, bool android_so,
                                   const Окружение& окружение = системное_окружение(),
                                   const ЗапускСЗахватом& запуск = запустить_с_захватом);

// Starts "./<executable>" with the console inherited and gives its exit code.
Итог<int, ТекстОшибки> запустить_программу(const std::string& выходной_файл);

}  // namespace плома
