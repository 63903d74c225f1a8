// git command lines and their execution with prompts disabled, so a repository that asks for a
// password fails at once instead of waiting on a terminal.
#include "git.h"

#include "text.h"

namespace плома {

std::vector<std::string> аргументы_клонирования(const std::string& источник,
                                                 const std::optional<std::string>& ссылка,
                                                 const std::filesystem::path& цель) {
  std::vector<std::string> аргументы{"clone", "--depth", "1"};
  if (ссылка) {
    аргументы.push_back("--branch");
    аргументы.push_back(*ссылка);
  }
  аргументы.push_back("--");
  аргументы.push_back(источник);
  аргументы.push_back(цель.string());
  return аргументы;
}

std::vector<std::string> аргументы_списка_тегов(const std::string& источник) {
  return {"ls-remote", "--tags", "--", источник};
}

std::vector<std::string> аргументы_подтягивания(const std::filesystem::path& рабочая_копия) {
  return {"-C", рабочая_копия.string(), "pull", "--ff-only"};
}

Результат<ЗавершённыйПроцесс> выполнить_git(const std::vector<std::string>& аргументы) {
  ЗапускПроцесса запуск;
  запуск.аргументы.push_back("git");
  запуск.аргументы.insert(запуск.аргументы.end(), аргументы.begin(), аргументы.end());
  запуск.окружение = окружение_процесса({"GIT_TERMINAL_PROMPT=0"});
  return выполнить_процесс(запуск);
}

std::string ошибки_git(const ЗавершённыйПроцесс& процесс) { return из_utf8_с_заменой(процесс.ошибки); }

}  // namespace плома
