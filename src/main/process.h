// Operating-system services of `запустить`: environment variables and the path of the running
// program behind a small interface (so that callers can be tested with an injected one), and
// starting processes from an argument vector — never through a shell — either with both outputs
// captured or with the console inherited.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace плома {

// A program to start: the name (looked up through PATH unless it holds a "/") and its arguments,
// without the program name itself.
struct Команда {
    std::string программа;
    std::vector<std::string> аргументы;

    bool operator==(const Команда&) const = default;
};

// The system's description of why something could not be done (as strerror gives it).
struct СистемнаяОшибка {
    std::string текст;
};

// A finished child process. A child killed by a signal has exit code 128 + the signal number.
struct ЗавершённыйПроцесс {
    int код_выхода = 0;
    std::string вывод;   // captured standard output, raw bytes
    std::string ошибки;  // captured error output, raw bytes
};

using ИтогЗахвата = Итог<ЗавершённыйПроцесс, СистемнаяОшибка>;
using ИтогЗапуска = Итог<int, СистемнаяОшибка>;

// Starts the command with standard input from /dev/null, captures both outputs and waits.
ИтогЗахвата запустить_с_захватом(const Команда& команда);

// Starts the command sharing this process's standard input, output and error, waits, and gives
// its exit code.
ИтогЗапуска запустить_в_консоли(const Команда& команда);

// What the driver reads of its surroundings; tests inject their own.
class Окружение {
public:
    virtual ~Окружение() = default;
    // The raw value of an environment variable, or nothing when it is not set.
    virtual std::optional<std::string> переменная(const std::string& имя) const = 0;
    // The absolute path of the running program, or nothing when it cannot be determined.
    virtual std::optional<std::filesystem::path> путь_к_программе() const = 0;
};

// The real environment of this process.
const Окружение& системное_окружение();

// The running program from /proc/self/exe.
std::optional<std::filesystem::path> путь_к_запущенной_программе();

}  // namespace плома
