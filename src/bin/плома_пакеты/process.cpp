// posix_spawnp with both outputs on pipes that are drained together through poll, so a child that
// fills one pipe while we wait on the other never deadlocks.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "files.h"

// Runs a child program to its end and returns its exit code with both captured outputs.
// выполнить_процесс creates the pipes, starts the child, closes its own write ends, drains the
// pipes and only then waits for the exit status. Waiting first could hang, with the child blocked
// on a full pipe. окружение_процесса prepares the environment list that a caller puts into the
// request.
extern char** environ;

namespace плома {

namespace {

// Owns the four pipe ends and closes those still open on any return. A value of -1 means there is
// nothing to close.
struct Трубы {
  int вывод[2] = {-1, -1};
  int ошибки[2] = {-1, -1};
  ~Трубы() {
    for (int д : {вывод[0], вывод[1], ошибки[0], ошибки[1]})
      if (д >= 0) ::close(д);
  }
};

void закрыть(int& дескриптор) {
  if (дескриптор >= 0) ::close(дескриптор);
  // The reset keeps the destructor from closing the same number again, which might by then belong
  // to another file.
  дескриптор = -1;
}

// Builds the null-terminated array that posix_spawnp expects. The pointers lead into the given
// strings, which must stay alive and unchanged while it is used.
std::vector<char*> вектор_указателей(const std::vector<std::string>& строки) {
  std::vector<char*> указатели;
  указатели.reserve(строки.size() + 1);
  for (const auto& с : строки) указатели.push_back(const_cast<char*>(с.c_str()));
  указатели.push_back(nullptr);
  return указатели;
}

// Reads both pipes until each reaches its end.
void прочитать_оба(int& вывод, int& ошибки, std::string& в_вывод, std::string& в_ошибки) {
  char буфер[65536];
  while (вывод >= 0 || ошибки >= 0) {
    // poll ignores a negative descriptor and reports no events for it, so a finished pipe can keep
    // its slot.
    pollfd ожидание[2] = {{вывод, POLLIN, 0}, {ошибки, POLLIN, 0}};
    if (::poll(ожидание, 2, -1) < 0) {
      if (errno == EINTR) continue;
      закрыть(вывод);
      закрыть(ошибки);
      return;
    }
    for (int i = 0; i < 2; ++i) {
      int& дескриптор = i == 0 ? вывод : ошибки;
      // Any event leads to a read, not just POLLIN: a hang-up may arrive alone, and the read then
      // returns 0 and closes this end.
      if (дескриптор < 0 || ожидание[i].revents == 0) continue;
      const ssize_t прочитано = ::read(дескриптор, буфер, sizeof буфер);
      if (прочитано > 0) (i == 0 ? в_вывод : в_ошибки).append(буфер, static_cast<std::size_t>(прочитано));
      else if (прочитано == 0 || errno != EINTR) закрыть(дескриптор);
    }
  }
}

}  // namespace

Результат<ЗавершённыйПроцесс> выполнить_процесс(const ЗапускПроцесса& запуск) {
  if (запуск.аргументы.empty()) return Ошибка{текст_системной_ошибки(EINVAL)};
  Трубы трубы;
  // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 on 1 and
  // 2 do not carry the flag.
  if (::pipe2(трубы.вывод, O_CLOEXEC) != 0 || ::pipe2(трубы.ошибки, O_CLOEXEC) != 0)
    return Ошибка{текст_системной_ошибки(errno)};

  posix_spawn_file_actions_t действия;
  posix_spawn_file_actions_init(&действия);
  // Standard input is empty, so a child that reads it gets end of file instead of waiting for the
  // user.
  posix_spawn_file_actions_addopen(&действия, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&действия, трубы.вывод[1], 1);
  posix_spawn_file_actions_adddup2(&действия, трубы.ошибки[1], 2);
  if (запуск.папка) posix_spawn_file_actions_addchdir_np(&действия, запуск.папка->c_str());

  auto аргументы = вектор_указателей(запуск.аргументы);
  // This list is the child's whole environment; an empty one does not fall back to the parent's.
  auto окружение = вектор_указателей(запуск.окружение);
  pid_t потомок = 0;
  const int сбой = ::posix_spawnp(&потомок, аргументы[0], &действия, nullptr, аргументы.data(), окружение.data());
  posix_spawn_file_actions_destroy(&действия);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (сбой != 0) return Ошибка{текст_системной_ошибки(сбой)};

  // While the parent holds a write end, its pipe never reaches end of file and the reading loop
  // would not finish.
  закрыть(трубы.вывод[1]);
  закрыть(трубы.ошибки[1]);
  ЗавершённыйПроцесс итог;
  прочитать_оба(трубы.вывод[0], трубы.ошибки[0], итог.вывод, итог.ошибки);

  int состояние = 0;
  while (::waitpid(потомок, &состояние, 0) < 0) {
    if (errno != EINTR) return Ошибка{текст_системной_ошибки(errno)};
  }
  // Death by signal follows the shell convention of 128 plus the number: signal 9 gives 137.
  if (WIFEXITED(состояние)) итог.код_выхода = WEXITSTATUS(состояние);
  else if (WIFSIGNALED(состояние)) итог.код_выхода = 128 + WTERMSIG(состояние);
  else итог.код_выхода = 1;
  return итог;
}

// Copies the current environment except for the names being replaced, then appends the
// replacements. With `GIT_TERMINAL_PROMPT=0` an inherited `GIT_TERMINAL_PROMPT=1` is dropped, so
// the child does not see two entries of one name.
std::vector<std::string> окружение_процесса(const std::vector<std::string>& замены) {
  auto имя = [](std::string_view запись) { return запись.substr(0, запись.find('=')); };
  std::vector<std::string> итог;
  for (char** запись = environ; запись && *запись; ++запись) {
    const std::string_view текущая = *запись;
    bool заменена = false;
    for (const auto& з : замены) заменена = заменена || имя(з) == имя(текущая);
    if (!заменена) итог.emplace_back(текущая);
  }
  итог.insert(итог.end(), замены.begin(), замены.end());
  return итог;
}

}  // namespace плома
