// The sandbox of the end-to-end tests. git never reads the developer's configuration: HOME
// points into the sandbox, the system file is switched off and the identity comes from
// variables, so the tests behave the same for any user, root in CI included.
#include "sandbox.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "process.h"

// Builds a closed environment for each test and runs programs inside it. SetUp creates the root
// folder, its subfolders and the list of environment variables; пакеты_в and git then start every
// child with that list, and the repository helpers write files, commit and tag through git. A
// repository has to be created by репозиторий before the commit and tag helpers can work in it.
// TearDown removes the whole root.
extern char** environ;

namespace плома::тесты {

namespace {

// Points into the build tree, so the tests run this build and not a program installed on PATH.
const fs::path ПРОГРАММА = fs::path(PLOMA_BINARY_DIR) / "bin" / "плома_пакеты";

}  // namespace

std::string описать(const Запуск& запуск) {
  return "код " + std::to_string(запуск.код) + "\n--- вывод:\n" + запуск.вывод + "--- ошибки:\n" + запуск.ошибки;
}

void Песочница::SetUp() {
  std::string шаблон = (fs::temp_directory_path() / "плома_тест_XXXXXX").string();
  // корень is assigned only after this succeeds; after a failure it stays empty, and TearDown
  // checks for that.
  ASSERT_NE(::mkdtemp(шаблон.data()), nullptr);
  корень = шаблон;
  дом = корень / "дом";
  временная = корень / "врем";
  проект = корень / "проект";
  for (const auto& п : {дом, временная, проект, корень / "репо"}) fs::create_directories(п);

  // This list is the child's environment, so a variable needed by a program under test must be
  // added here or in the loop below.
  окружение = {"HOME=" + дом.string(), "TMPDIR=" + временная.string(), "GIT_CONFIG_NOSYSTEM=1",
               "GIT_AUTHOR_NAME=Тест", "GIT_AUTHOR_EMAIL=test@example.invalid",
               "GIT_COMMITTER_NAME=Тест", "GIT_COMMITTER_EMAIL=test@example.invalid", "LC_ALL=C.UTF-8"};
  // The programs are looked up through PATH; sanitizer settings of the build pass through.
  for (char** запись = environ; *запись; ++запись) {
    // "PATH=" includes the equals sign to match that one variable, while the sanitizer prefixes
    // match whole families such as ASAN_OPTIONS.
    const std::string_view з = *запись;
    if (з.starts_with("PATH=") || з.starts_with("ASAN_") || з.starts_with("UBSAN_") || з.starts_with("LSAN_"))
      окружение.emplace_back(з);
  }
}

void Песочница::TearDown() {
  std::error_code код;
  // The error code overload reports a failed removal without throwing, so cleanup cannot break a
  // finished test.
  if (!корень.empty()) fs::remove_all(корень, код);
}

Запуск Песочница::пакеты(const std::vector<std::string>& аргументы) { return пакеты_в(проект, аргументы); }

Запуск Песочница::пакеты_в(const fs::path& папка, const std::vector<std::string>& аргументы) {
  ЗапускПроцесса запуск;
  запуск.аргументы.push_back(ПРОГРАММА.string());
  запуск.аргументы.insert(запуск.аргументы.end(), аргументы.begin(), аргументы.end());
  запуск.окружение = окружение;
  запуск.папка = папка;
  auto итог = выполнить_процесс(запуск);
  // Only a failure to start fails the test here; a nonzero exit code is returned for the caller to
  // judge.
  EXPECT_TRUE(итог.ок()) << (итог.ок() ? "" : итог.ошибка());
  // The default result has code -1, which no normal exit produces.
  if (!итог) return {};
  return {итог->код_выхода, итог->вывод, итог->ошибки};
}

std::string Песочница::git(const fs::path& папка, const std::vector<std::string>& аргументы) {
  ЗапускПроцесса запуск;
  запуск.аргументы = {"git"};
  запуск.аргументы.insert(запуск.аргументы.end(), аргументы.begin(), аргументы.end());
  запуск.окружение = окружение;
  запуск.папка = папка;
  auto итог = выполнить_процесс(запуск);
  // Here a nonzero exit also fails the test. EXPECT is used because ASSERT cannot return from a
  // function with a value.
  EXPECT_TRUE(итог.ок() && итог->код_выхода == 0)
      << "git " << аргументы.front() << ": " << (итог.ок() ? итог->ошибки : итог.ошибка());
  return итог.ок() ? итог->вывод : std::string();
}

fs::path Песочница::репозиторий(const std::string& имя, const std::map<std::string, std::string>& файлы) {
  const fs::path репо = корень / "репо" / имя;
  fs::create_directories(репо);
  // Naming the branch makes the result independent of git's default.
  git(репо, {"init", "-q", "-b", "main"});
  закоммитить(репо, файлы);
  return репо;
}

void Песочница::закоммитить(const fs::path& репо, const std::map<std::string, std::string>& файлы) {
  for (const auto& [имя, текст] : файлы) {
    // A text of exactly "-" deletes the file, so that text cannot be written as content through
    // this method.
    if (текст == "-") fs::remove(репо / имя);
    else записать(репо / имя, текст);
  }
  // -A stages deletions as well as new and changed files; --allow-empty below lets a commit
  // without changes succeed.
  git(репо, {"add", "-A"});
  git(репо, {"commit", "-q", "--allow-empty", "-m", "изменение"});
}

void Песочница::лёгкий_тег(const fs::path& репо, const std::string& тег) { git(репо, {"tag", тег}); }

void Песочница::аннотированный_тег(const fs::path& репо, const std::string& тег) {
  // -a creates a tag object, which a remote listing shows with an extra "^{}" entry, unlike a
  // lightweight tag. -m keeps git from opening an editor.
  git(репо, {"tag", "-a", "-m", "выпуск " + тег, тег});
}

void Песочница::выпуск(const fs::path& репо, const std::string& тег, bool аннотированный,
                       const std::map<std::string, std::string>& ещё) {
  auto файлы = ещё;
  // Replaces any "версия.код" given in ещё. For v1.2.0 the file holds "// v1.2.0", so releases
  // differ in content. The commit must come before the tag, which marks the current HEAD.
  файлы["версия.код"] = "// " + тег + "\n";
  закоммитить(репо, файлы);
  if (аннотированный) аннотированный_тег(репо, тег);
  else лёгкий_тег(репо, тег);
}

void Песочница::записать(const fs::path& путь, const std::string& текст) {
  fs::create_directories(путь.parent_path());
  std::ofstream(путь, std::ios::binary) << текст;
}

// A missing file reads as an empty string, so this cannot tell the two apart.
std::string Песочница::прочитать(const fs::path& путь) {
  std::ifstream файл(путь, std::ios::binary);
  std::ostringstream текст;
  текст << файл.rdbuf();
  return текст.str();
}

std::vector<std::string> Песочница::содержимое_папки(const fs::path& папка) {
  std::vector<std::string> имена;
  std::error_code код;
  // With the error code a missing folder gives an empty list instead of an exception.
  for (const auto& запись : fs::directory_iterator(папка, код)) имена.push_back(запись.path().filename().string());
  // Directory order is unspecified, hence the sort.
  std::sort(имена.begin(), имена.end());
  return имена;
}

}  // namespace плома::тесты

namespace плома::тесты {

std::vector<std::string> Песочница::снимок(const fs::path& папка) {
  std::vector<std::string> пути;
  for (const auto& запись : fs::recursive_directory_iterator(папка)) {
    std::string строка = fs::relative(запись.path(), папка).string();
    // Links are tested first because is_regular_file follows them and would record the target's
    // content instead. A folder contributes just its path.
    if (запись.is_symlink()) строка += " -> " + fs::read_symlink(запись.path()).string();
    else if (запись.is_regular_file()) строка += ": " + прочитать(запись.path());
    пути.push_back(строка);
  }
  std::sort(пути.begin(), пути.end());
  return пути;
}

}  // namespace плома::тесты
