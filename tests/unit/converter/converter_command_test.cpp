// The converter command: its command line (usage lines and exit code 2, dropped "--" arguments),
// printing one file, and in-place conversion of several files where one fails: the others are
// still converted, keep their mode, the failing one is untouched and no temporary file stays.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/converter_command.h"

namespace плома {
namespace {

namespace фс = std::filesystem;

// The command must print exactly this text, final line break included. The test compares the whole
// error stream, so rewording the usage means changing both places.
constexpr std::string_view использование =
    "Использование: запустить --в-русский файл.код [--на-месте]\n"
    "Без --на-месте результат печатается на экран (один файл); с --на-месте файлы перезаписываются.\n";

// Each test writes sources into its own folder, runs the command through выполнить, then checks
// the exit code, both captured streams and the files left on disk. Nothing goes to the real
// standard output, because the command receives the streams as arguments.
class КомандаКонвертера : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv(переменная_отладки_конвертера);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        папка_ = фс::temp_directory_path() / ("плома-конвертер-" + std::to_string(::getpid()));
        // An earlier process with the same id may have died before TearDown. Its leftovers would
        // break the exact folder listing in the last test.
        фс::remove_all(папка_);
        фс::create_directories(папка_);
    }
    void TearDown() override { фс::remove_all(папка_); }

    std::string записать(const std::string& имя, const std::string& текст, фс::perms права = фс::perms(0644)) {
        const фс::path путь = папка_ / имя;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the mode is changed. Binary mode keeps them unaltered.
        std::ofstream(путь, std::ios::binary) << текст;
        // The mode is set explicitly because the one given at creation depends on the umask.
        фс::permissions(путь, права);
        return путь.string();
    }
    static std::string прочитать(const фс::path& путь) {
        std::ifstream файл(путь, std::ios::binary);
        std::ostringstream байты;
        байты << файл.rdbuf();
        return байты.str();
    }
    int выполнить(std::vector<std::string> аргументы) {
        // Both streams are emptied first, so a test that runs the command several times sees only
        // the latest run's output.
        вывод_.str("");
        ошибки_.str("");
        аргументы.insert(аргументы.begin(), "--в-русский");
        return выполнить_команду_конвертера(аргументы, вывод_, ошибки_);
    }

    фс::path папка_;
    std::ostringstream вывод_, ошибки_;
};

TEST_F(КомандаКонвертера, НеверныйСписокФайлов) {
    const std::string а = записать("а.код", "");
    const std::string б = записать("б.код", "");
    // Four ways to get the file count wrong: no arguments, an option and no file, in-place mode
    // with only a dropped "--", and two files without in-place mode.
    for (const auto& аргументы : std::vector<std::vector<std::string>>{{}, {"--help"}, {"--на-месте", "--"}, {а, б}}) {
        EXPECT_EQ(выполнить(аргументы), 2);
        EXPECT_EQ(ошибки_.str(), использование);
        EXPECT_EQ(вывод_.str(), "");
    }
}

TEST_F(КомандаКонвертера, ОдинФайлПечатаетсяБезДобавленногоПереводаСтроки) {
    const std::string путь = записать("а.код", "функция f() { вернуть a<b; }");
    // The unknown option is dropped and not counted as a second file, so one file remains and
    // printing is allowed.
    EXPECT_EQ(выполнить({путь, "--что-то"}), 0);
    EXPECT_EQ(вывод_.str(), "функция f() вернуть a меньше b; конец");
    EXPECT_EQ(ошибки_.str(), "");
    // Without in-place mode the source keeps its old text.
    EXPECT_EQ(прочитать(путь), "функция f() { вернуть a<b; }");
}

TEST_F(КомандаКонвертера, ОшибкиЧтенияИРазбора) {
    const std::string нет = (папка_ / "нет.код").string();
    // The byte FF cannot occur in UTF-8, so this file fails on reading, before any parsing.
    const std::string битый = записать("битый.код", "функция f() { \xff }");
    const std::string сломанный = записать("сломанный.код", "функция f() {\n");
    // The in-place flag works in last position too. Each failing file adds its own message in
    // argument order, and the exit code is 1, not the 2 of a usage error.
    EXPECT_EQ(выполнить({нет, битый, сломанный, "--на-месте"}), 1);
    EXPECT_EQ(ошибки_.str(), нет + ": не удалось прочитать: No such file or directory\n" + битый +
                                 ": не удалось прочитать: stream did not contain valid UTF-8\n" + сломанный +
                                 ": строка 2, столбец 1: ожидалось выражение, встретилось конец файла\n");
    EXPECT_EQ(вывод_.str(), "");
}

TEST_F(КомандаКонвертера, НаМестеНесколькоФайловОдинСОшибкой) {
    // Modes 0640 and 0755 differ from the helper's default 0644, so a rewrite that recreated the
    // files with ordinary rights would be noticed.
    const std::string первый = записать("первый.код", "функция f() {\n    вернуть a && b;\n}\n", фс::perms(0640));
    const std::string сломанный = записать("сломанный.код", "функция f() { # }\n");
    const std::string второй = записать("второй.код", "функция g() -> целое {\n    вернуть 1;\n}\n", фс::perms(0755));
    // The link target is relative to the link's own folder. Converting through the link must
    // rewrite второй.код and leave the link a link.
    фс::create_symlink("второй.код", папка_ / "ссылка.код");
    const std::string ссылка = (папка_ / "ссылка.код").string();

    // The broken file stands in the middle, so the link after it shows that a failure does not
    // stop the run.
    EXPECT_EQ(выполнить({"--на-месте", первый, сломанный, ссылка}), 1);
    EXPECT_EQ(вывод_.str(), первый + ": готово\n" + ссылка + ": готово\n");
    EXPECT_EQ(ошибки_.str(), сломанный + ": строка 1: неожиданный символ: '#'\n");

    EXPECT_EQ(прочитать(первый), "функция f()\n    вернуть a и b;\nконец\n");
    EXPECT_EQ(прочитать(сломанный), "функция f() { # }\n");
    EXPECT_EQ(прочитать(второй), "функция g(): целое\n    вернуть 1;\nконец\n");
    EXPECT_TRUE(фс::is_symlink(ссылка));
    EXPECT_EQ(фс::status(первый).permissions() & фс::perms::all, фс::perms(0640));
    EXPECT_EQ(фс::status(второй).permissions() & фс::perms::all, фс::perms(0755));

    std::vector<std::string> имена;
    // Listing order is unspecified, hence the sort. Exactly these four names means no temporary
    // file was left behind.
    for (const auto& запись : фс::directory_iterator(папка_)) имена.push_back(запись.path().filename().string());
    std::sort(имена.begin(), имена.end());
    EXPECT_EQ(имена, (std::vector<std::string>{"второй.код", "первый.код", "сломанный.код", "ссылка.код"}));
}

}  // namespace
}  // namespace плома
