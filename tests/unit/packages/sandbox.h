// A fresh temporary root per test: HOME, TMPDIR and the project folder inside it, local git
// repositories built with a fixed identity, and runs of the built `плома_пакеты` binary.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace плома::тесты {

namespace fs = std::filesystem;

struct Запуск {
  int код = -1;
  std::string вывод;
  std::string ошибки;
};

// Exit code and both outputs, for failure messages.
std::string описать(const Запуск& запуск);

class Песочница : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `плома_пакеты` with these arguments in the project folder (or another folder).
  Запуск пакеты(const std::vector<std::string>& аргументы);
  Запуск пакеты_в(const fs::path& папка, const std::vector<std::string>& аргументы);

  // git in a folder; the test fails when it does.
  std::string git(const fs::path& папка, const std::vector<std::string>& аргументы);

  // A repository under репо/<имя> on branch "main" with one commit holding these files.
  fs::path репозиторий(const std::string& имя, const std::map<std::string, std::string>& файлы);
  // Writes (or, for an empty text after "-", removes) files and commits them.
  void закоммитить(const fs::path& репо, const std::map<std::string, std::string>& файлы);
  void лёгкий_тег(const fs::path& репо, const std::string& тег);
  void аннотированный_тег(const fs::path& репо, const std::string& тег);
  // A new release: commit "версия.код" with the tag in it, then tag it.
  void выпуск(const fs::path& репо, const std::string& тег, bool аннотированный = false,
              const std::map<std::string, std::string>& ещё = {});

  void записать(const fs::path& путь, const std::string& текст);
  std::string прочитать(const fs::path& путь);
  std::vector<std::string> содержимое_папки(const fs::path& папка);
  // Every path under a folder with the content of each file, for "nothing else was touched".
  std::vector<std::string> снимок(const fs::path& папка);

  fs::path корень;
  fs::path дом;
  fs::path временная;
  fs::path проект;
  std::vector<std::string> окружение;
};

}  // namespace плома::тесты
