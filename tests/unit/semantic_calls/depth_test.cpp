// Calls and method calls nested as deep as the parser allows are typed without exhausting the stack
// (also under AddressSanitizer) and in linear time: arguments and receivers are never typed twice
// in a way that doubles at every level.
#include <gtest/gtest.h>

#include "fixture.h"
#include "semantic/calls.h"

namespace плома {
namespace {

using namespace тест;

constexpr std::size_t глубина = наибольшая_глубина_вложенности;

// Arguments moved in: a braced list would copy the whole subtree at every level.
std::vector<Выражение> аргументы(Выражение первый) {
    std::vector<Выражение> список;
    список.push_back(std::move(первый));
    return список;
}
std::vector<Выражение> аргументы(Выражение первый, Выражение второй) {
    std::vector<Выражение> список = аргументы(std::move(первый));
    список.push_back(std::move(второй));
    return список;
}

TEST(ГлубинаВызовов, ВложенныеВызовыФункций) {
    СемантическийАнализатор а = новый_мир();
    структура(а, "Обёртка", {{"x", типы::целое()}});
    а.функции.положить("f", СигнатураФункции{{типы::целое()}, типы::целое()});
    Выражение в = целое(1);
    for (std::size_t i = 0; i < глубина; ++i) {
        switch (i % 4) {
            case 0: в = вызов("абс", аргументы(std::move(в))); break;
            case 1: в = вызов("f", аргументы(std::move(в))); break;
            case 2: в = поле(вызов("Обёртка", аргументы(std::move(в))), "x"); break;
            default: в = вызов("целое", аргументы(std::move(в))); break;
        }
    }
    EXPECT_EQ(типизировать(а, в), "Целое");

    // An error at the bottom comes up unchanged.
    Выражение о = имя("нет");
    for (std::size_t i = 0; i < глубина; ++i) о = вызов("вывести", аргументы(целое(1), std::move(о)));
    EXPECT_EQ(типизировать(а, о), "! переменная 'нет' не объявлена");
}

TEST(ГлубинаВызовов, ЦепочкиМетодов) {
    СемантическийАнализатор а = новый_мир();
    объявить(а, "сп", типы::список(типы::целое()));
    структура(а, "Узел", {{"f", типы::структура("Узел")}});
    а.методы_структур.положить(ПараИмён{"Узел", "сам"},
                               СигнатураМетода{типы::структура("Узел"), {}, Видимость::Публично});
    // A method named like the liveness test on a field that is not weak: the receiver's object is
    // typed once per level, not twice.
    а.методы_структур.положить(ПараИмён{"Узел", "жива"},
                               СигнатураМетода{типы::структура("Узел"), {}, Видимость::Публично});
    объявить(а, "у", типы::структура("Узел"));

    Выражение индексы = целое(0);
    for (std::size_t i = 0; i < глубина; ++i)
        индексы = вызов_метода(имя("сп"), "получить", аргументы(std::move(индексы)));
    EXPECT_EQ(типизировать(а, индексы), "Целое");

    Выражение цепочка = имя("у");
    for (std::size_t i = 0; i < глубина / 2; ++i) {
        цепочка = i % 2 ? вызов_метода(std::move(цепочка), "сам", {})
                        : вызов_метода(поле(std::move(цепочка), "f"), "жива", {});
    }
    EXPECT_EQ(типизировать(а, цепочка), "Структура(\"Узел\")");

    объявить(а, "сл", типы::словарь(типы::текст(), типы::целое()));
    Выражение словари = имя("нет");
    for (std::size_t i = 0; i < глубина; ++i)
        словари = вызов_метода(имя("сл"), "положить", аргументы(текст("к"), std::move(словари)));
    EXPECT_EQ(типизировать(а, словари), "! переменная 'нет' не объявлена");
}

}  // namespace
}  // namespace плома
