// Long left-deep chains of operators through `запустить` itself: a chain is built by a loop, not
// nested, so a hundred thousand operands build (and every phase walks the tree they make), while real
// nesting past its limit, and chains past theirs, are still refused with the nesting message.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "main/process.h"

namespace плома {
namespace {

namespace фс = std::filesystem;

class ДлинныеЦепочки : public ::testing::Test {
protected:
    void SetUp() override {
        std::string шаблон = (фс::temp_directory_path() / "ploma_chains_XXXXXX").string();
        ASSERT_NE(::mkdtemp(шаблон.data()), nullptr);
        папка_ = шаблон;
    }
    void TearDown() override { фс::remove_all(папка_); }

    // `запустить` over a program whose главная holds `тело`, from the temporary folder.
    ЗавершённыйПроцесс запустить(const std::string& тело, bool только_собрать, const char* режим = nullptr) {
        const фс::path файл = папка_ / "цепочка.код";
        std::ofstream(файл) << "функция главная() {\n" << тело << "\n}\n";
        const фс::path прежняя = фс::current_path();
        фс::current_path(папка_);
        Команда команда{PLOMA_BINARY_DIR "/bin/запустить", {файл.string()}};
        if (только_собрать) команда.аргументы.insert(команда.аргументы.begin(), "--только-собрать");
        if (режим) команда.аргументы.insert(команда.аргументы.begin(), режим);
        auto итог = запустить_с_захватом(команда);
        фс::current_path(прежняя);
        EXPECT_TRUE(итог) << итог.ошибка().текст;
        return итог ? *итог : ЗавершённыйПроцесс{};
    }

    static std::string цепочка(const std::string& операнд, const std::string& оператор, std::size_t число) {
        std::string текст = операнд;
        for (std::size_t i = 1; i < число; ++i) текст += " " + оператор + " " + операнд;
        return текст;
    }

    фс::path папка_;
};

TEST_F(ДлинныеЦепочки, СтоТысячОперандовСобираются) {
    const ЗавершённыйПроцесс числа = запустить("вывести(" + цепочка("1", "+", 100000) + ");", false);
    EXPECT_EQ(числа.код_выхода, 0) << числа.ошибки;
    EXPECT_EQ(числа.вывод, "100000\n");
    // A text chain keeps every partial text until the statement ends, which the fast register
    // allocator pays for by the square of its length; so the whole build takes a shorter one, and
    // the full length goes through the converter (parse, rewrite, parse again, compare the trees).
    const ЗавершённыйПроцесс тексты = запустить("т = " + цепочка("\"ы\"", "+", 10000) + ";\nвывести(т);", false);
    EXPECT_EQ(тексты.код_выхода, 0) << тексты.ошибки;
    std::string ожидается;
    for (int i = 0; i < 10000; ++i) ожидается += "ы";
    EXPECT_EQ(тексты.вывод, ожидается + "\n");
    const ЗавершённыйПроцесс слова = запустить("т = " + цепочка("\"ы\"", "+", 100000) + ";", false, "--в-русский");
    EXPECT_EQ(слова.код_выхода, 0) << слова.ошибки;
    // Mixed levels and a chain nested in another one's operand.
    const ЗавершённыйПроцесс смесь =
        запустить("вывести(" + цепочка("2 * 3 - 1", "+", 20000) + " - (" + цепочка("1", "-", 20000) + "));", false);
    EXPECT_EQ(смесь.код_выхода, 0) << смесь.ошибки;
    EXPECT_EQ(смесь.вывод, "119998\n");
}

TEST_F(ДлинныеЦепочки, ВложенностьИСверхдлинныеЦепочкиОтклоняются) {
    const std::string вложенное = std::string(1001, '(') + "1" + std::string(1001, ')');
    const ЗавершённыйПроцесс скобки = запустить("вывести(" + вложенное + ");", true);
    EXPECT_EQ(скобки.код_выхода, 1);
    EXPECT_NE(скобки.ошибки.find("слишком глубокая вложенность (больше 1000 уровней)"), std::string::npos)
        << скобки.ошибки;
    const ЗавершённыйПроцесс цепь = запустить("вывести(" + цепочка("1", "+", 300000) + ");", true);
    EXPECT_EQ(цепь.код_выхода, 1);
    EXPECT_NE(цепь.ошибки.find("слишком глубокая вложенность (больше 1000 уровней)"), std::string::npos)
        << цепь.ошибки;
}

}  // namespace
}  // namespace плома
