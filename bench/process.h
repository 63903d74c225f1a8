// Child processes and files for the benchmarks that run compilers and generated programs: a command
// run without a shell, with its streams in files, timed in wall and processor time; the times of
// many runs of each side of a comparison, taken in turns, and what they say.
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
#include <functional>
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

// The processor times of one side's runs. The best counts: on a shared machine a run is only ever
// slowed down, and small programs fall in two modes (page faults, cache and frequency), the slower
// of which a median or a few runs can land on either side of a pair.
class Выборка {
public:
    void добавить(double время) { времена_.push_back(время); упорядочено_ = false; }
    std::size_t размер() const { return времена_.size(); }
    double лучшее() const { return упорядоченные().front(); }
    double медиана() const {
        const std::vector<double>& в = упорядоченные();
        return в.size() % 2 ? в[в.size() / 2] : (в[в.size() / 2 - 1] + в[в.size() / 2]) / 2;
    }
    double худшее() const { return упорядоченные().back(); }

    // Runs within `доля` of the best: those that agree with it.
    std::size_t близких_к_лучшему(double доля = 0.05) const {
        const std::vector<double>& в = упорядоченные();
        return static_cast<std::size_t>(std::upper_bound(в.begin(), в.end(), в.front() * (1 + доля)) - в.begin());
    }

    // Two modes when sorted neighbours lie more than a quarter apart: the runs below the widest such
    // gap; zero for one mode. A lone slowest run is a disturbed one, not a mode.
    std::size_t в_быстром_режиме() const {
        const std::vector<double>& в = упорядоченные();
        std::size_t граница = 0;
        double разрыв = 1.25;
        for (std::size_t i = 1; i + 1 < в.size(); ++i) {
            if (в[i - 1] > 0 && в[i] / в[i - 1] > разрыв) разрыв = в[i] / в[i - 1], граница = i;
        }
        return граница;
    }

    // "best s (median +x %, worst +y %; modes a + b)", to print beside the figure.
    std::string разброс() const {
        char текст[160];
        const double б = лучшее();
        std::snprintf(текст, sizeof текст, "%.3f с (медиана +%.0f %%, худшее +%.0f %%", б, (медиана() / б - 1) * 100,
                      (худшее() / б - 1) * 100);
        std::string итог = текст;
        if (const std::size_t быстрых = в_быстром_режиме()) {
            std::snprintf(текст, sizeof текст, "; режимы %zu + %zu", быстрых, размер() - быстрых);
            итог += текст;
        }
        return итог + ")";
    }

private:
    const std::vector<double>& упорядоченные() const {
        if (!упорядочено_) std::sort(времена_.begin(), времена_.end()), упорядочено_ = true;
        return времена_;
    }
    mutable std::vector<double> времена_;
    mutable bool упорядочено_ = true;
};

// How many runs a comparison takes: at least `наименьшее`, then more, up to `наибольшее`, until the
// best of every side has been met again by a few runs, so that one lucky run or the slower mode
// does not decide the ratio.
struct Повторы {
    int наименьшее = 10;
    int наибольшее = 30;
    std::size_t подтверждений = 3;  // runs within 5 % of the best, the best among them
};

// The sides of one comparison: their times, and whether a run failed.
struct Сравнение {
    Выборка стороны[2];
    Выборка стены[2];  // wall times, shown beside
    bool сломано = false;

    double отношение() const { return стороны[0].лучшее() / стороны[1].лучшее(); }

    bool устоялось(const Повторы& повторы) const {
        for (const Выборка& в : стороны) {
            if (в.размер() < static_cast<std::size_t>(повторы.наименьшее)) return false;
            if (в.близких_к_лучшему() < повторы.подтверждений) return false;
        }
        return true;
    }
};

// Runs every comparison's two sides in turns — one side, the other, the first again, the order
// swapped each round — so that a busy spell of the machine falls on both. `запустить_сторону`
// runs one side and says how it went (nullopt: failed, reported by it; the comparison is dropped).
// Returns the number of rounds the longest comparison took.
inline int чередовать(std::vector<Сравнение*> сравнения, const Повторы& повторы,
                      const std::function<std::optional<Исход>(std::size_t, int)>& запустить_сторону) {
    int кругов = 0;
    for (int круг = 0; круг < повторы.наибольшее; ++круг) {
        bool кто_то_шёл = false;
        for (std::size_t номер = 0; номер < сравнения.size(); ++номер) {
            Сравнение& с = *сравнения[номер];
            if (с.сломано || с.устоялось(повторы)) continue;
            кто_то_шёл = true;
            for (int шаг = 0; шаг < 2 && !с.сломано; ++шаг) {
                const int сторона = (шаг + круг) % 2;
                const std::optional<Исход> исход = запустить_сторону(номер, сторона);
                if (!исход) {
                    с.сломано = true;
                    break;
                }
                с.стороны[сторона].добавить(исход->процессора);
                с.стены[сторона].добавить(исход->секунд);
            }
        }
        if (!кто_то_шёл) break;
        кругов = круг + 1;
    }
    return кругов;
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
