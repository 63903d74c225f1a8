// Processes are started with posix_spawnp from an argument vector, so no shell ever sees a file
// name. Captured outputs are read from two pipes with poll, so a child that fills one pipe while
// we wait on the other cannot deadlock.
#include "main/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

// Runs child processes to completion and reports how they ended, as an exit code or as the
// system's error text. Both ways of starting build an argument vector, spawn and then wait; the
// capturing one also opens two pipes first and drains them before it waits. Pipe ends belong to
// small owning wrappers, so an early return releases whatever was opened. The environment object
// near the end is separate from this path: it holds no state and asks the running process on each
// call.
extern char** environ;

namespace плома {

namespace {

Неудача<СистемнаяОшибка> ошибка_из(int номер) {
    return неудача(СистемнаяОшибка{std::system_category().message(номер)});
}

// Owns one file descriptor.
class Дескриптор {
public:
    Дескриптор() = default;
    // With a copy, two owners would close the same number. Deleting copies also rules out moves,
    // so a channel stays where it was declared and is passed by reference.
    Дескриптор(const Дескриптор&) = delete;
    Дескриптор& operator=(const Дескриптор&) = delete;
    ~Дескриптор() { закрыть(); }
    int get() const { return fd_; }
    void принять(int fd) {
        закрыть();
        fd_ = fd;
    }
    // May be called repeatedly: resetting to -1 makes a later call, or the destructor, do nothing
    // instead of closing a number the system has since given to something else. Zero is a valid
    // descriptor, hence `>= 0`.
    void закрыть() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Канал {
    Дескриптор чтение;
    Дескриптор запись;
};

// The result is the error number, so an empty optional means success. On failure the channel is
// left untouched.
std::optional<int> открыть_канал(Канал& канал) {
    int fds[2];
    // Close-on-exec: the child gets only the copies placed on its descriptors 1 and 2.
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    канал.чтение.принять(fds[0]);
    канал.запись.принять(fds[1]);
    return std::nullopt;
}

class ДействияНадФайлами {
public:
    ДействияНадФайлами() { ::posix_spawn_file_actions_init(&действия_); }
    ДействияНадФайлами(const ДействияНадФайлами&) = delete;
    ДействияНадФайлами& operator=(const ДействияНадФайлами&) = delete;
    ~ДействияНадФайлами() { ::posix_spawn_file_actions_destroy(&действия_); }
    posix_spawn_file_actions_t* get() { return &действия_; }

private:
    posix_spawn_file_actions_t действия_;
};

// The argv array points into the command, which outlives the spawn call.
std::vector<char*> вектор_аргументов(const Команда& команда) {
    std::vector<char*> argv;
    // Two extra places: the program name in front and the null pointer that ends the vector. Two
    // arguments give four entries.
    argv.reserve(команда.аргументы.size() + 2);
    argv.push_back(const_cast<char*>(команда.программа.c_str()));
    for (const std::string& аргумент : команда.аргументы) argv.push_back(const_cast<char*>(аргумент.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Blocks until the child ends and reaps it. A wait interrupted by a signal is restarted, since
// giving up there would leave the child unreaped.
ИтогЗапуска дождаться(pid_t pid) {
    int статус = 0;
    while (::waitpid(pid, &статус, 0) < 0) {
        if (errno != EINTR) return ошибка_из(errno);
    }
    if (WIFEXITED(статус)) return WEXITSTATUS(статус);
    // Signal 9, for example, gives 137. A child that itself exits with 137 looks the same to the
    // caller.
    if (WIFSIGNALED(статус)) return 128 + WTERMSIG(статус);
    return 1;
}

// Reads both pipes to their ends.
std::optional<int> прочитать_всё(Канал& вывод, Канал& ошибки, std::string& в_вывод, std::string& в_ошибки) {
    // Index 0 is standard output and index 1 the error stream in all three arrays, so their order
    // must stay the same.
    pollfd ожидание[2] = {{вывод.чтение.get(), POLLIN, 0}, {ошибки.чтение.get(), POLLIN, 0}};
    std::string* приёмники[2] = {&в_вывод, &в_ошибки};
    Дескриптор* дескрипторы[2] = {&вывод.чтение, &ошибки.чтение};
    int открыто = 2;
    char буфер[65536];
    while (открыто > 0) {
        if (::poll(ожидание, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a closed write end may be reported as a
            // hang-up alone, and only the read then shows the end.
            if (ожидание[i].fd < 0 || ожидание[i].revents == 0) continue;
            ssize_t прочитано = ::read(ожидание[i].fd, буфер, sizeof буфер);
            if (прочитано < 0 && errno == EINTR) continue;
            if (прочитано <= 0) {
                дескрипторы[i]->закрыть();
                // poll skips negative descriptors, so the finished pipe stays quiet while the
                // other is still read, and `открыто` drops once per pipe.
                ожидание[i].fd = -1;
                --открыто;
                continue;
            }
            приёмники[i]->append(буфер, static_cast<size_t>(прочитано));
        }
    }
    return std::nullopt;
}

}  // namespace

ИтогЗахвата запустить_с_захватом(const Команда& команда) {
    Канал вывод, ошибки;
    if (auto номер = открыть_канал(вывод)) return ошибка_из(*номер);
    if (auto номер = открыть_канал(ошибки)) return ошибка_из(*номер);

    ДействияНадФайлами действия;
    ::posix_spawn_file_actions_addopen(действия.get(), 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(действия.get(), вывод.запись.get(), 1);
    ::posix_spawn_file_actions_adddup2(действия.get(), ошибки.запись.get(), 2);

    std::vector<char*> argv = вектор_аргументов(команда);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, and `pid` is
    // meaningful only when it returns zero.
    if (int номер = ::posix_spawnp(&pid, команда.программа.c_str(), действия.get(), nullptr, argv.data(), environ))
        return ошибка_из(номер);
    // Our copies of the write ends must go, or the reads below never see the end.
    вывод.запись.закрыть();
    ошибки.запись.закрыть();

    ЗавершённыйПроцесс итог;
    // Draining comes before waiting: a child blocked on a full pipe would never exit.
    auto ошибка_чтения = прочитать_всё(вывод, ошибки, итог.вывод, итог.ошибки);
    auto код = дождаться(pid);  // reap the child even when reading failed
    if (ошибка_чтения) return ошибка_из(*ошибка_чтения);
    if (!код) return неудача(std::move(код).ошибка());
    // A nonzero exit code still counts as a successful capture; callers have to check this field
    // themselves.
    итог.код_выхода = *код;
    return итог;
}

ИтогЗапуска запустить_в_консоли(const Команда& команда) {
    std::vector<char*> argv = вектор_аргументов(команда);
    pid_t pid = 0;
    if (int номер = ::posix_spawnp(&pid, команда.программа.c_str(), nullptr, nullptr, argv.data(), environ))
        return ошибка_из(номер);
    return дождаться(pid);
}

namespace {

class СистемноеОкружение final : public Окружение {
public:
    // A variable set to an empty value gives an empty string, not an empty optional. The value is
    // copied because later changes to the environment may invalidate getenv's pointer.
    std::optional<std::string> переменная(const std::string& имя) const override {
        const char* значение = std::getenv(имя.c_str());
        if (значение == nullptr) return std::nullopt;
        return std::string(значение);
    }
    std::optional<std::filesystem::path> путь_к_программе() const override { return путь_к_запущенной_программе(); }
};

}  // namespace

const Окружение& системное_окружение() {
    // Built on first use and kept until the process ends, so the returned reference can safely be
    // held or used as a default argument.
    static const СистемноеОкружение окружение;
    return окружение;
}

std::optional<std::filesystem::path> путь_к_запущенной_программе() {
    std::error_code ошибка;
    std::filesystem::path путь = std::filesystem::read_symlink("/proc/self/exe", ошибка);
    if (ошибка || путь.empty()) return std::nullopt;
    return путь;
}

}  // namespace плома
