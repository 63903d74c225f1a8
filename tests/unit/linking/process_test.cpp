// Starting processes from argument vectors: captured outputs, exit codes (128 + signal for a
// killed child), failures to start, the running program's path and lossy UTF-8 decoding of
// captured output.
#include "main/process.h"
#include "parser/utf8.h"

#include <gtest/gtest.h>

namespace плома {
namespace {

// Runs real child processes through a capturing runner and a console runner, then compares exit
// codes, captured bytes and error texts. Most scripts pass through оболочка, which hands the text
// to the shell as the single argument after -c, while the tests of argument passing, empty input
// and missing programs build the command themselves. A runner returns either a result or a system
// error, so a result is asserted before it is read. The remaining tests cover environment lookup
// and UTF-8 replacement and start no process.
Команда оболочка(const std::string& сценарий) { return {"/bin/sh", {"-c", сценарий}}; }

// The child finishes all of stdout before it writes to stderr. A parent that read stderr to its
// end first would wait forever, because the child would be blocked on a full stdout pipe.
TEST(Процессы, ЗахватРазделяетПотокиИНеЗависаетНаБольшомВыводе) {
    // Both outputs far beyond a pipe's buffer, written one after the other.
    auto итог =
        запустить_с_захватом(оболочка("head -c 300000 /dev/zero | tr '\\0' o; "
                                      "head -c 300000 /dev/zero | tr '\\0' e >&2; exit 4"));
    ASSERT_TRUE(итог);
    EXPECT_EQ(итог->код_выхода, 4);
    EXPECT_EQ(итог->вывод, std::string(300000, 'o'));
    EXPECT_EQ(итог->ошибки, std::string(300000, 'e'));
}

// printf repeats its format while arguments remain, so each of the six gets its own brackets.
// Splitting at a space, expanding $( ) or dropping the empty argument would change the output.
TEST(Процессы, АргументыДоходятКакЕсть) {
    // Nothing here may be interpreted: no shell stands between us and printf.
    Команда команда{"printf", {"[%s]", "a b", "$(echo x)", "; rm -rf /", "", "-x", "кириллица"}};
    auto итог = запустить_с_захватом(команда);
    ASSERT_TRUE(итог);
    EXPECT_EQ(итог->код_выхода, 0);
    EXPECT_EQ(итог->вывод, "[a b][$(echo x)][; rm -rf /][][-x][кириллица]");
}

TEST(Процессы, ВводЗахваченногоПроцессаПуст) {
    // Without operands cat copies its input until end of file, so this returns only if the child's
    // input ends at once.
    auto итог = запустить_с_захватом({"cat", {}});
    ASSERT_TRUE(итог);
    EXPECT_EQ(итог->код_выхода, 0);
    EXPECT_EQ(итог->вывод, "");
}

// In the last two scripts $$ is the shell's own process id, so the shell kills itself and the
// expected codes are 143 and 139.
TEST(Процессы, КодыВыхода) {
    struct Случай {
        const char* сценарий;
        int код;
    } случаи[] = {
        {"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}, {"kill -TERM $$", 128 + 15}, {"kill -SEGV $$", 128 + 11},
    };
    for (const Случай& с : случаи) {
        SCOPED_TRACE(с.сценарий);
        auto захват = запустить_с_захватом(оболочка(с.сценарий));
        ASSERT_TRUE(захват);
        EXPECT_EQ(захват->код_выхода, с.код);
        auto консоль = запустить_в_консоли(оболочка(с.сценарий));
        ASSERT_TRUE(консоль);
        EXPECT_EQ(*консоль, с.код);
    }
}

TEST(Процессы, ОтсутствующаяПрограммаДаётСистемнуюОшибку) {
    // An absolute path, a bare name looked up through PATH and a relative path must each fail as a
    // start error, not as a result with some exit code.
    for (const char* программа : {"/нет/такой/программы", "нет_такой_программы_плома", "./нет_такой_программы"}) {
        SCOPED_TRACE(программа);
        auto захват = запустить_с_захватом({программа, {}});
        ASSERT_FALSE(захват);
        EXPECT_EQ(захват.ошибка().текст, "No such file or directory");
        auto консоль = запустить_в_консоли({программа, {}});
        ASSERT_FALSE(консоль);
        EXPECT_EQ(консоль.ошибка().текст, "No such file or directory");
    }
}

TEST(Процессы, ПутьКЗапущеннойПрограмме) {
    auto путь = системное_окружение().путь_к_программе();
    ASSERT_TRUE(путь);
    EXPECT_TRUE(путь->is_absolute());
    // Compares file identity rather than spelling, so a symbolic link in the build path does no
    // harm.
    EXPECT_TRUE(
        std::filesystem::equivalent(*путь, std::filesystem::path(PLOMA_BINARY_DIR) / "tests" / "ploma_linking_tests"));
}

TEST(Процессы, ПеременнаяОкружения) {
    ::setenv("PLOMA_ПРОВЕРКА_ОКРУЖЕНИЯ", "значение", 1);
    EXPECT_EQ(системное_окружение().переменная("PLOMA_ПРОВЕРКА_ОКРУЖЕНИЯ"), "значение");
    ::unsetenv("PLOMA_ПРОВЕРКА_ОКРУЖЕНИЯ");
    // A removed variable reads as absent, not as an empty string, and the lookup must notice the
    // change made since the previous one.
    EXPECT_EQ(системное_окружение().переменная("PLOMA_ПРОВЕРКА_ОКРУЖЕНИЯ"), std::nullopt);
}

// A cut but so far valid prefix becomes one replacement, while in E0 80 80 the second byte is
// already impossible after E0, so each of the three bytes is replaced. The literal with FF is
// split because the b would otherwise be read as another hex digit.
TEST(Utf8, ЗаменаНекорректныхПоследовательностей) {
    const std::string з = "\xEF\xBF\xBD";
    struct Случай {
        std::string байты;
        std::string текст;
    } случаи[] = {
        {"", ""},
        {"ошибка: ld 😀", "ошибка: ld 😀"},
        {"a\xFF"
         "b",
         "a" + з + "b"},
        {"\xD0", з},  // cut off at the end
        {"\xF0\x9F\x98"
         "x",
         з + "x"},                            // a cut four-byte sequence is one replacement
        {"\xE0\x80\x80", з + з + з},          // overlong
        {"\xED\xA0\x80", з + з + з},          // surrogate
        {"\xF4\x90\x80\x80", з + з + з + з},  // beyond U+10FFFF
        {"\xC0\xAF", з + з},
    };
    for (const Случай& с : случаи) {
        SCOPED_TRACE(с.байты);
        EXPECT_EQ(utf8_с_заменой(с.байты), с.текст);
        // No row contains a genuine U+FFFD, so a text is valid exactly when replacement leaves it
        // unchanged.
        EXPECT_EQ(это_верный_utf8(с.байты), с.байты == с.текст);
    }
}

}  // namespace
}  // namespace плома
