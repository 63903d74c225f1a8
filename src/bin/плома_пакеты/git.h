// The git command lines of the package manager. git is a real outside program: every address or
// path from a dependency line stands after the end-of-options marker, credential prompts are off
// and both outputs are captured.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "result.h"

namespace плома {

// Shallow clone, at a branch or tag when one is given.
std::vector<std::string> аргументы_клонирования(const std::string& источник,
                                                 const std::optional<std::string>& ссылка,
                                                 const std::filesystem::path& цель);
std::vector<std::string> аргументы_списка_тегов(const std::string& источник);
std::vector<std::string> аргументы_подтягивания(const std::filesystem::path& рабочая_копия);

// Runs git with these arguments; the error is the system's text when git cannot be started.
Результат<ЗавершённыйПроцесс> выполнить_git(const std::vector<std::string>& аргументы);

// git's captured error output, decoded as UTF-8 with invalid bytes replaced.
std::string ошибки_git(const ЗавершённыйПроцесс& процесс);

}  // namespace плома
