// Reading the main source file: the canonical path and its folder, the read errors (missing file,
// folder, invalid UTF-8) and the lexer error wrapped with the file's path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "main/source_file.h"

namespace плома {
namespace {

namespace фс = std::filesystem;

// Tests write raw bytes into a folder named after the process id and compare complete error texts,
// in which the path appears just as it was passed in.
class ИсходныйФайл : public ::testing::Test {
protected:
    void SetUp() override {
        папка_ = фс::temp_directory_path() / ("плома-исходник-" + std::to_string(::getpid()));
        фс::create_directories(папка_);
    }
    void TearDown() override { фс::remove_all(папка_); }

    std::string записать(const std::string& имя, const std::string& байты) {
        const фс::path путь = папка_ / имя;
        // Binary mode and raw bytes let a test store text that is not valid UTF-8.
        std::ofstream(путь, std::ios::binary) << байты;
        return путь.string();
    }

    фс::path папка_;
};

TEST_F(ИсходныйФайл, КаноническийПутьИПапка) {
    const std::string путь = записать("главный.код", "");
    // The extra "." component gives the canonical form something to remove.
    auto канонический = канонический_путь((папка_ / "." / "главный.код").string());
    ASSERT_TRUE(канонический);
    EXPECT_EQ(*канонический, фс::canonical(путь));
    // The temporary folder may itself be reached through a symbolic link, so the expected side is
    // made canonical as well.
    EXPECT_EQ(папка_файла(*канонический), фс::canonical(папка_));
    // A bare file name has no parent part. The result is "." and not an empty path, so it can
    // still be used as a folder.
    EXPECT_EQ(папка_файла("файл"), фс::path("."));

    auto нет = канонический_путь("нет/такого.код");
    ASSERT_FALSE(нет);
    EXPECT_EQ(нет.ошибка(),
              "Не удалось найти файл 'нет/такого.код': No such file or directory\n"
              "Проверь, что путь указан верно и файл существует.");
}

TEST_F(ИсходныйФайл, ОшибкиЧтения) {
    // C3 opens a two-byte sequence, but 28 is an ordinary "(" and not a continuation byte, so
    // decoding must fail.
    const std::string плохой = записать("плохой.код", "х = \"\xC3\x28\"");
    auto итог = прочитать_исходник(плохой);
    ASSERT_FALSE(итог);
    EXPECT_EQ(итог.ошибка(), "Не удалось прочитать файл '" + плохой + "': stream did not contain valid UTF-8");

    // A folder exists and can be named like a file. The failure must carry the system's reason,
    // not pass as an empty source.
    auto папка = прочитать_исходник(папка_.string());
    ASSERT_FALSE(папка);
    EXPECT_EQ(папка.ошибка(), "Не удалось прочитать файл '" + папка_.string() + "': Is a directory");

    auto нет = прочитать_исходник("нет.код");
    ASSERT_FALSE(нет);
    EXPECT_EQ(нет.ошибка(), "Не удалось прочитать файл 'нет.код': No such file or directory");
}

TEST_F(ИсходныйФайл, ТокеныИОшибкаЛексера) {
    const std::string хороший = записать("хороший.код", "функция главная()\n");
    auto токены = прочитать_токены_файла(хороший);
    ASSERT_TRUE(токены);
    // Four written tokens, the word функция, the name and two brackets, plus the end of file. The
    // line break yields no token.
    EXPECT_EQ(токены->size(), 5u);

    const std::string путь = записать("ошибка.код", "// строка\n\tх = 1 # 2\n");
    auto итог = прочитать_токены_файла(путь);
    ASSERT_FALSE(итог);
    EXPECT_EQ(итог.ошибка(), "Ошибка лексера в файле '" + путь + "' на строке 2, столбец 8: неожиданный символ: '#'");
}

}  // namespace
}  // namespace плома
