// The driver's steps after the object file, end to end: an object compiled from a C fixture stops
// in library mode with its two lines and nothing linked, links and stops with "Готово: ./{}" when
// only building, and otherwise runs with the program's exit code (a signal gives 128 + its number)
// coming back; a failing link ends with exit code 1.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>

#include "main/driver.h"
#include "main/process.h"

namespace плома {
namespace {

namespace фс = std::filesystem;

class ПослеОбъектногоФайла : public ::testing::Test {
protected:
    void SetUp() override {
        std::string шаблон = (фс::temp_directory_path() / "ploma_pipeline_XXXXXX").string();
        ASSERT_NE(::mkdtemp(шаблон.data()), nullptr);
        папка_ = шаблон;
        прежняя_ = фс::current_path();
        фс::current_path(папка_);
    }
    void TearDown() override {
        фс::current_path(прежняя_);
        фс::remove_all(папка_);
    }

    // Compiles the fixture in the given mode into "{основа}.o" in the current folder.
    ИменаВывода объект(const std::string& основа, const std::string& режим) {
        const фс::path исходник = фс::path(PLOMA_SOURCE_DIR) / "tests" / "unit" / "linking" / "fixtures" / "program.c";
        auto итог = запустить_с_захватом({"cc", {"-c", "-D" + режим, исходник.string(), "-o", основа + ".o"}});
        EXPECT_TRUE(итог && итог->код_выхода == 0) << (итог ? итог->ошибки : итог.ошибка().текст);
        return {основа + ".ll", основа + ".o", основа};
    }

    static ПараметрыКоманднойСтроки параметры(bool библиотека, bool только_собрать) {
        ПараметрыКоманднойСтроки п;
        п.путь_к_исходнику = "прог.код";
        п.библиотека = библиотека;
        п.только_собрать = только_собрать;
        return п;
    }

    фс::path папка_;
    фс::path прежняя_;
};

TEST_F(ПослеОбъектногоФайла, БиблиотекаНеЛинкуется) {
    const ИменаВывода имена = объект("прог", "MODE_EXIT3");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(слинковать_и_запустить(параметры(true, true), имена), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Готово: прог.o (объектный файл библиотеки)\n"
              "Эту библиотеку пока нужно линковать вручную в другой проект — настоящая система пакетов ещё не "
              "реализована.\n");
    EXPECT_FALSE(фс::exists("прог"));
}

TEST_F(ПослеОбъектногоФайла, ТолькоСобратьНеЗапускает) {
    const ИменаВывода имена = объект("прог", "MODE_EXIT3");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(слинковать_и_запустить(параметры(false, true), имена), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Готово: ./прог\n");
    EXPECT_TRUE(фс::exists("прог"));
}

TEST_F(ПослеОбъектногоФайла, ЗапускОтдаётКодПрограммы) {
    EXPECT_EQ(слинковать_и_запустить(параметры(false, false), объект("выход3", "MODE_EXIT3")), 3);
    EXPECT_EQ(слинковать_и_запустить(параметры(false, false), объект("сигнал", "MODE_SIGNAL")), 128 + SIGSEGV);
    EXPECT_EQ(слинковать_и_запустить(параметры(false, false), объект("рантайм", "MODE_RUNTIME")), 0);
}

TEST_F(ПослеОбъектногоФайла, ОшибкаЛинковки) {
    const ИменаВывода имена = объект("прог", "MODE_MISSING");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(слинковать_и_запустить(параметры(false, false), имена), 1);
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().starts_with("Ошибка при линковке:\n"));
    EXPECT_FALSE(фс::exists("прог"));
}

}  // namespace
}  // namespace плома
