// The refusal of output files that would overwrite a loaded source: the same file, a hard link and
// a symbolic link count; an output that does not exist or is another file does not; library mode
// writes no executable.
#include "main/output_guard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace плома {
namespace {

namespace фс = std::filesystem;

// Gives each test a temporary folder with two source files and asks проверить_выходные_файлы
// whether the planned outputs may be written. The tests plant files or links under output names,
// pass the library flag and the loaded sources, and read either success or an error text. SetUp
// fills папка_ first, since every path and expected message is built from it.
class ВыходныеФайлы : public ::testing::Test {
protected:
    void SetUp() override {
        std::string шаблон = (фс::temp_directory_path() / "ploma_outputs_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
        ASSERT_NE(::mkdtemp(шаблон.data()), nullptr);
        // Resolves symbolic links in the temporary path itself, so that later paths start from the
        // real folder.
        папка_ = фс::canonical(шаблон);
        создать("главный.код");
        создать("модуль.код");
        исходники_ = {папка_ / "главный.код", папка_ / "модуль.код"};
    }
    void TearDown() override { фс::remove_all(папка_); }

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next step.
    void создать(const std::string& имя) { std::ofstream(папка_ / имя) << "функция главная()\nконец\n"; }
    std::string путь(const std::string& имя) const { return (папка_ / имя).string(); }
    ИменаВывода имена() const { return {путь("главный.ll"), путь("главный.o"), путь("главный")}; }

    фс::path папка_;
    ЗагруженныеФайлы исходники_;
};

TEST_F(ВыходныеФайлы, ДругиеФайлыНеМешают) {
    // The first call sees no outputs at all, the second sees unrelated existing files; existence
    // alone is no conflict.
    EXPECT_TRUE(проверить_выходные_файлы(имена(), false, исходники_));
    создать("главный.ll");  // an earlier build's output
    создать("главный");
    EXPECT_TRUE(проверить_выходные_файлы(имена(), false, исходники_));
}

TEST_F(ВыходныеФайлы, ИсходникПодИменемВыводаОтвергается) {
    struct Случай {
        const char* вывод;
        bool библиотека;
        bool отвергнут;
    };
    // The object file is checked in library mode too, while the executable's name is free there:
    // the last row passes with the same file that the third row refuses.
    const Случай случаи[] = {
        {"главный.ll", false, true}, {"главный.o", true, true}, {"главный", false, true}, {"главный", true, false},
    };
    for (const Случай& с : случаи) {
        SCOPED_TRACE(std::string(с.вывод) + (с.библиотека ? " --библиотека" : ""));
        создать(с.вывод);  // a module whose file has the output's name
        // The second source is the very path of an output, so the message below names the same
        // path twice.
        ЗагруженныеФайлы исходники{папка_ / "главный.код", папка_ / с.вывод};
        auto итог = проверить_выходные_файлы(имена(), с.библиотека, исходники);
        EXPECT_EQ(!итог, с.отвергнут);
        if (!итог) {
            EXPECT_EQ(итог.ошибка(), "Выходной файл '" + путь(с.вывод) + "' перезаписал бы исходный файл '" +
                                         путь(с.вывод) +
                                         "' — переименуй исходный файл или собери программу из другой папки.");
        }
        // Leaves only the files from SetUp for the next row.
        фс::remove(папка_ / с.вывод);
    }
}

TEST_F(ВыходныеФайлы, СсылкиНаИсходникСчитаютсяИм) {
    // A hard link has a different path but the same file, so comparing names would miss it. The
    // error must name the source as it was loaded.
    фс::create_hard_link(папка_ / "модуль.код", папка_ / "главный.o");
    auto итог = проверить_выходные_файлы(имена(), true, исходники_);
    ASSERT_FALSE(итог);
    EXPECT_NE(итог.ошибка().find("'" + путь("модуль.код") + "'"), std::string::npos);
    // Only the link goes, the source keeps its data; the next refusal can then come only from the
    // symbolic link.
    фс::remove(папка_ / "главный.o");

    // The relative target is resolved from the link's own folder. The flag below is false because
    // the link stands in for the executable.
    фс::create_symlink("главный.код", папка_ / "главный");
    итог = проверить_выходные_файлы(имена(), false, исходники_);
    ASSERT_FALSE(итог);
    EXPECT_EQ(итог.ошибка(), "Выходной файл '" + путь("главный") + "' перезаписал бы исходный файл '" +
                                 путь("главный.код") +
                                 "' — переименуй исходный файл или собери программу из другой папки.");
}

}  // namespace
}  // namespace плома
