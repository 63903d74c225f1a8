// Child processes and files for the benchmarks that run compilers and generated programs: a command
// run without a shell, with its streams in files, timed in wall and processor time.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace плома::замеры {

namespace fs = std::filesystem;

inline bool записать(const fs::path& путь, std::string_view текст) {
    std::ofstream файл(путь, std::ios::binary);
    файл << текст;
    return static_cast<bool>(файл.flush());
}

inline std::string прочитать(const fs::path& путь) {
    std::ifstream файл(путь, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(файл), std::istreambuf_iterator<char>());
}

struct Исход {
    bool удался = false;        // started and ended with exit code 0
    std::string что_случилось;  // how it ended
    double секунд = 0;          // wall time
    double процессора = 0;      // user and system time of the child
};

// Runs a command in `папка` with standard input from `ввод` (or /dev/null) and its output streams
// into files; the wall time counts from the start of the child to the end of the wait.
inline Исход выполнить(const std::vector<std::string>& команда, const fs::path& папка, const fs::path& ввод,
                       const fs::path& вывод, const fs::path& ошибки) {
    std::vector<char*> аргументы;
    for (const std::string& аргумент : команда) аргументы.push_back(const_cast<char*>(аргумент.c_str()));
    аргументы.push_back(nullptr);
    Исход исход;
    const auto начало = std::chrono::steady_clock::now();
    const pid_t потомок = fork();
    if (потомок < 0) {
        исход.что_случилось = std::string("fork: ") + std::strerror(errno);
        return исход;
    }
    if (потомок == 0) {
        const int и = open(ввод.empty() ? "/dev/null" : ввод.c_str(), O_RDONLY);
        const int в = open(вывод.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int о = open(ошибки.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (и < 0 || в < 0 || о < 0 || dup2(и, 0) < 0 || dup2(в, 1) < 0 || dup2(о, 2) < 0 || chdir(папка.c_str()) != 0)
            _exit(126);
        execvp(аргументы[0], аргументы.data());
        std::fprintf(stderr, "не удалось запустить %s: %s\n", аргументы[0], std::strerror(errno));
        _exit(127);
    }
    int состояние = 0;
    rusage ресурсы{};
    while (wait4(потомок, &состояние, 0, &ресурсы) < 0 && errno == EINTR) {
    }
    исход.секунд = std::chrono::duration<double>(std::chrono::steady_clock::now() - начало).count();
    исход.процессора = static_cast<double>(ресурсы.ru_utime.tv_sec + ресурсы.ru_stime.tv_sec) +
                       static_cast<double>(ресурсы.ru_utime.tv_usec + ресурсы.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(состояние)) {
        исход.удался = WEXITSTATUS(состояние) == 0;
        исход.что_случилось = "код выхода " + std::to_string(WEXITSTATUS(состояние));
    } else if (WIFSIGNALED(состояние)) {
        исход.что_случилось = std::string("сигнал ") + strsignal(WTERMSIG(состояние));
    }
    return исход;
}

// The name padded to a column width in characters (printf pads bytes).
inline std::string столбец(std::string_view название, std::size_t ширина) {
    const std::size_t символов = static_cast<std::size_t>(std::count_if(
        название.begin(), название.end(), [](char б) { return (static_cast<unsigned char>(б) & 0xC0) != 0x80; }));
    return std::string(название) + std::string(ширина > символов ? ширина - символов : 1, ' ');
}

// A failed step of the pair `название`: how it ended and the start of its messages.
inline void сообщить_о_сбое(const char* название, const char* что, const Исход& исход, const fs::path& ошибки) {
    std::printf("%s: %s не удалось (%s)\n", название, что, исход.что_случилось.c_str());
    std::printf("%s", прочитать(ошибки).substr(0, 2000).c_str());
}

// Builds the pair in `папка`: программа.код by запустить, программа.c by clang -O0 (with
// `ключи_c` last); false, with a report, when either fails.
inline bool собрать_пару(const fs::path& папка, const char* название, const fs::path& запустить,
                         const std::vector<std::string>& ключи_c = {}) {
    const Исход плома = выполнить({запустить.string(), "--только-собрать", "программа.код"}, папка, {},
                                  папка / "сборка.txt", папка / "ошибки_сборки.txt");
    if (!плома.удался) {
        сообщить_о_сбое(название, "сборка Пломы", плома, папка / "ошибки_сборки.txt");
        return false;
    }
    std::vector<std::string> команда_c = {"clang", "-O0", "программа.c", "-o", "программа_си"};
    команда_c.insert(команда_c.end(), ключи_c.begin(), ключи_c.end());
    const Исход си = выполнить(команда_c, папка, {}, папка / "сборка.txt", папка / "ошибки_сборки.txt");
    if (!си.удался) {
        сообщить_о_сбое(название, "сборка C", си, папка / "ошибки_сборки.txt");
        return false;
    }
    return true;
}

// `запустить` beside the benchmark: <build>/bench/<benchmark> → <build>/bin/запустить.
inline std::optional<fs::path> запустить_по_умолчанию() {
    std::error_code ошибка;
    const fs::path себя = fs::read_symlink("/proc/self/exe", ошибка);
    if (ошибка) return std::nullopt;
    return себя.parent_path().parent_path() / "bin" / "запустить";
}

// The `запустить` the children run: the one given, else the one beside the benchmark; absolute,
// since the children run in folders of their own. None, said on stderr, when it is no file there;
// `назвать_путь` names the path looked at in that line.
inline std::optional<fs::path> найти_запустить(std::optional<fs::path> запустить, bool назвать_путь = false) {
    if (!запустить) запустить = запустить_по_умолчанию();
    std::error_code ошибка;
    if (!запустить || !fs::is_regular_file(*запустить, ошибка)) {
        const bool назвать = назвать_путь && запустить;
        std::fprintf(stderr, "не найден запустить%s%s; укажи путь: --запустить ПУТЬ\n", назвать ? ": " : "",
                     назвать ? запустить->c_str() : "");
        return std::nullopt;
    }
    return fs::absolute(*запустить);
}

// A new folder in the temporary one named `имя`.XXXXXX; none, said on stderr, when it cannot be made.
inline std::optional<fs::path> временная_папка(std::string_view имя) {
    std::string шаблон = (fs::temp_directory_path() / (std::string(имя) + ".XXXXXX")).string();
    if (!mkdtemp(шаблон.data())) {
        std::fprintf(stderr, "не удалось создать временную папку: %s\n", std::strerror(errno));
        return std::nullopt;
    }
    return fs::path(шаблон);
}

}  // namespace плома::замеры
