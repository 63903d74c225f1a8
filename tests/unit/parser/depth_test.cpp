// The nesting limit: for every way of nesting (parentheses, blocks, else-if chains, prefix operators,
// left-deep operator chains, postfix and call chains, nested calls, type annotations) 1000 levels
// parse and 1001 end in the nesting error at the token that passes the limit. The accepted trees then
// go through copy, equality, debug text, the index-rewrite pass (run by the parse) and destruction.
// The parse runs on a thread of its own; the walks here run on a thread with no more stack than the
// driver's main thread has.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "parser/parser.h"
#include "support.h"

namespace плома {
namespace {

constexpr std::size_t предел = наибольшая_глубина_вложенности;

#if defined(__SANITIZE_ADDRESS__)
#define ПЛОМА_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ПЛОМА_ASAN 1
#endif
#endif
#ifdef ПЛОМА_ASAN
constexpr std::size_t стек_потока = 8u << 20;  // AddressSanitizer frames are several times larger
#else
constexpr std::size_t стек_потока = 2u << 20;
#endif

void выполнить_со_стеком(std::size_t стек, const std::function<void()>& работа) {
    pthread_attr_t атрибуты;
    pthread_attr_init(&атрибуты);
    pthread_attr_setstacksize(&атрибуты, стек);
    pthread_t поток;
    auto запуск = [](void* аргумент) -> void* {
        (*static_cast<const std::function<void()>*>(аргумент))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&поток, &атрибуты, запуск, const_cast<std::function<void()>*>(&работа)), 0);
    pthread_join(поток, nullptr);
    pthread_attr_destroy(&атрибуты);
}

void выполнить_с_малым_стеком(const std::function<void()>& работа) { выполнить_со_стеком(стек_потока, работа); }

std::string повтор(const std::string& часть, std::size_t раз) {
    std::string текст;
    текст.reserve(часть.size() * раз);
    for (std::size_t i = 0; i < раз; ++i) текст += часть;
    return текст;
}

struct Вложенность {
    const char* название;
    std::function<std::string(std::size_t)> программа;
    // Line and column of the token that passes the limit when the nesting is one too deep.
    std::function<std::pair<std::size_t, std::size_t>()> место_ошибки;
    const char* встретилось;
};

// Every program body begins on line 2 after "функция ф() {\n".
std::string в_функции(const std::string& тело) { return "функция ф() {\n" + тело + "\n}"; }

// `программа(n)` nests n levels: its deepest leaf has n enclosing nodes or parentheses.
const Вложенность вложенности[] = {
    {"скобки", [](std::size_t n) { return в_функции("вернуть " + повтор("(", n) + "а" + повтор(")", n) + ";"); },
     [] { return std::pair<std::size_t, std::size_t>{2, 9 + предел}; }, "«(»"},
    {"блоки", [](std::size_t n) { return в_функции(повтор("если (да) {\n", n) + повтор("}\n", n)); },
     [] { return std::pair<std::size_t, std::size_t>{2 + предел, 11}; }, "«{»"},
    // Each "иначе если" nests the next если one block deeper.
    {"иначе если", [](std::size_t n) { return в_функции("если (да) {}" + повтор(" иначе если (да) {}", n - 1)); },
     [] { return std::pair<std::size_t, std::size_t>{2, 12 + 19 * (предел - 1) + 18}; }, "«{»"},
    {"унарные", [](std::size_t n) { return в_функции("вернуть " + повтор("-", n) + "а;"); },
     [] { return std::pair<std::size_t, std::size_t>{2, 9 + предел}; }, "«-»"},
    {"остаток оператора", [](std::size_t n) { return в_функции("а" + повтор(".б", n - 1) + " + 1;"); },
     [] { return std::pair<std::size_t, std::size_t>{2, 3 + 2 * предел}; }, "«+»"},
    {"поля", [](std::size_t n) { return в_функции("вернуть а" + повтор(".б", n) + ";"); },
     [] { return std::pair<std::size_t, std::size_t>{2, 10 + 2 * предел}; }, "«.»"},
    {"вызовы выражений", [](std::size_t n) { return в_функции("вернуть ф" + повтор("(1)", n) + ";"); },
     [] { return std::pair<std::size_t, std::size_t>{2, 10 + 3 * предел}; }, "«(»"},
    {"вложенные вызовы",
     [](std::size_t n) { return в_функции("вернуть " + повтор("ф(", n) + "1" + повтор(")", n) + ";"); },
     [] { return std::pair<std::size_t, std::size_t>{2, 9 + 2 * (предел + 1)}; }, "число 1"},
    {"обобщённые типы",
     [](std::size_t n) { return "функция ф(" + повтор("Т<", n) + "целое" + повтор(">", n) + " а) {}"; },
     [] { return std::pair<std::size_t, std::size_t>{1, 11 + 2 * (предел + 1)}; }, "«целое»"},
    {"измерения массивов", [](std::size_t n) { return "функция ф(целое" + повтор("[1]", n) + " а) {}"; },
     [] { return std::pair<std::size_t, std::size_t>{1, 16 + 3 * предел}; }, "«[»"},
};

TEST(Глубина, ТысячаУровнейПринимаетсяАТысячаОдинНет) {
    for (const Вложенность& вложенность : вложенности) {
        выполнить_с_малым_стеком([&] {
            const std::string принятое = тест::разбор_программы(вложенность.программа(предел));
            EXPECT_EQ(принятое.rfind("ошибка", 0), std::string::npos) << вложенность.название << ": " << принятое.substr(0, 200);

            const auto [строка, столбец] = вложенность.место_ошибки();
            EXPECT_EQ(тест::разбор_программы(вложенность.программа(предел + 1)),
                      "ошибка " + std::to_string(строка) + ":" + std::to_string(столбец) +
                          ": слишком глубокая вложенность (больше 1000 уровней), встретилось " + вложенность.встретилось)
                << вложенность.название;
        });
    }
}

// What the parser accepts at the limit survives every walk over the tree.
TEST(Глубина, ПринятоеДеревоПереживаетОбходы) {
    for (const Вложенность& вложенность : вложенности) {
        выполнить_с_малым_стеком([&] {
            Парсер п(тест::токены(вложенность.программа(предел)));
            auto итог = разобрать_программу(п);
            ASSERT_TRUE(итог.успех()) << вложенность.название;
            std::vector<Объявление> копия_программы = копия(*итог);
            EXPECT_TRUE(равны(копия_программы, *итог)) << вложенность.название;
            EXPECT_EQ(отладочный_текст(копия_программы), отладочный_текст(*итог)) << вложенность.название;
        });
    }
}

// A left-deep chain of operators is built by a loop: it counts a level per `шаг_уровня` links, so
// a hundred thousand operands parse, and a tree deeper than any walk could take is still refused.
// The tree's own copy and destruction recurse, so this runs on the stack the driver gives them.
TEST(Глубина, ЦепочкаОператоровНеВложенность) {
    выполнить_со_стеком(256u << 20, [] {
        const std::string принятое = тест::разбор_программы(в_функции("вернуть а" + повтор(" + а", 100000) + ";"));
        EXPECT_EQ(принятое.rfind("ошибка", 0), std::string::npos) << принятое.substr(0, 200);
        const std::size_t звеньев = предел * шаг_уровня;
        EXPECT_NE(тест::разбор_программы(в_функции("вернуть а" + повтор(" + а", звеньев) + ";"))
                      .find("слишком глубокая вложенность (больше 1000 уровней), встретилось «+»"),
                  std::string::npos);
    });
}

// Far beyond the limit the parse still ends in the error, not in a stack overflow.
TEST(Глубина, ОченьГлубокийВход) {
    выполнить_с_малым_стеком([] {
        const std::string текст = в_функции("вернуть " + повтор("(-[ф(", 100000) + ";");
        EXPECT_NE(тест::разбор_программы(текст).find("слишком глубокая вложенность"), std::string::npos);
        const std::string интерполяции = в_функции("вернуть \"${\\\"${\\\\\\\"${а}\\\\\\\"}\\\"}\";");
        EXPECT_EQ(тест::разбор_программы(интерполяции).rfind("ошибка", 0), std::string::npos);
    });
}

// Comparisons among call arguments read, inside the type-call trial, like ever deeper type lists;
// with no ">" to close them they are no type lists, so a run longer than the limit is no nesting.
TEST(Глубина, СравненияВАргументахНеВложенность) {
    выполнить_с_малым_стеком([] {
        std::string аргументы = "а0 < б0";
        for (std::size_t i = 1; i < предел + 100; ++i) аргументы += ", а" + std::to_string(i) + " < б" + std::to_string(i);
        const std::string итог = тест::разбор_программы(в_функции("ф(" + аргументы + ");"));
        EXPECT_EQ(итог.rfind("ошибка", 0), std::string::npos) << итог.substr(0, 200);
    });
}

}  // namespace
}  // namespace плома
