// Trees as deep as the parser accepts are analysed without exhausting the stack (also under
// AddressSanitizer, whose frames are larger).
#include <gtest/gtest.h>

#include "semantic/expressions.h"
#include "semantic/statements.h"
#include "trees.h"

namespace плома {
namespace {

using namespace тест;

// Taken from the parser's own limit, so these trees follow it if it changes.
constexpr std::size_t глубина = наибольшая_глубина_вложенности;

TEST(Глубина, ЦепочкаОператоров) {
    Выражение в = целое(0);
    // The tree so far becomes the left operand each time, giving ((0 + 1) + 1) + 1 and so on.
    // Moving it avoids copying the whole subtree at every level.
    for (std::size_t i = 0; i < глубина; ++i) в = бинарное(std::move(в), БинарныйОператор::Плюс, целое(1));
    СемантическийАнализатор а = новый_анализатор();
    ИтогТипа тип = тип_выражения(а, в);
    ASSERT_TRUE(тип);
    EXPECT_EQ(*тип, типы::целое());

    // The same depth on the right, with an error at the bottom.
    Выражение п = имя("нет");
    // Here the growing tree is the right operand, so the undeclared name ends up at the very
    // bottom and its error has to pass up through every level.
    for (std::size_t i = 0; i < глубина; ++i) п = бинарное(целое(1), БинарныйОператор::Плюс, std::move(п));
    ИтогТипа ошибка = тип_выражения(а, п);
    ASSERT_FALSE(ошибка);
    EXPECT_EQ(ошибка.ошибка().сообщение, "переменная 'нет' не объявлена");
}

TEST(Глубина, ВложенныеВыраженияВсехВидов) {
    Выражение в = целое(1);
    for (std::size_t i = 0; i < глубина; ++i) {
        // The five wrappers form a cycle that keeps the tree well typed: minus keeps an integer,
        // the array literal holds it, index 0 takes it out, успех wraps it in a result and the
        // field "значение" unwraps it again.
        switch (i % 5) {
            case 0: в = унарное(УнарныйОператор::Минус, std::move(в)); break;
            case 1: {
                Выражение::МассивЛит м;
                м.элементы.push_back(std::move(в));
                в = Выражение{std::move(м)};
                break;
            }
            case 2: в = индекс(std::move(в), целое(0)); break;
            case 3: в = успех(std::move(в)); break;
            default: в = поле(std::move(в), "значение"); break;
        }
    }
    СемантическийАнализатор а = новый_анализатор();
    ИтогТипа тип = тип_выражения(а, в);
    ASSERT_TRUE(тип) << тип.ошибка().сообщение;
}

TEST(Глубина, ВложенныеБлокиИЦелиПрисваивания) {
    Блок б = блок({на(глубина, присвоить("x", целое(1)))});
    for (std::size_t i = 0; i < глубина; ++i) {
        // The block moves into an if, a while or a parallel statement in turn, so all three kinds
        // of body are nested in one another.
        Оператор о = i % 3 == 0   ? если(верно(true), std::move(б))
                     : i % 3 == 1 ? пока(верно(true), std::move(б))
                                  : параллельно(std::move(б));
        // A moved-from block has unspecified contents, so it is replaced by an empty one before
        // the wrapping statement goes in.
        б = Блок{};
        // Lines decrease outwards: the innermost assignment has line глубина, its first wrapper
        // глубина - 1 and the outermost 0.
        б.операторы.push_back(на(глубина - i - 1, std::move(о)));
    }
    СемантическийАнализатор а = новый_анализатор();
    ASSERT_TRUE(проверить_блок(а, б));
    // One entry shows that the innermost assignment was reached and declared x.
    EXPECT_EQ(кратко(а.решения), "+Целое");

    // A field chain of the same depth as a target.
    Место м = место_имя("т");
    // The field's type is the structure itself, so т.сам.сам… has type Узел at any depth and
    // accepts т as its value.
    for (std::size_t i = 0; i < глубина; ++i) м = место_поле(std::move(м), "сам");
    а.поля_структур.положить("Узел", {{"сам", типы::структура("Узел")}});
    ASSERT_TRUE(объявить_переменную(а.области_видимости, "т", типы::структура("Узел"), false));
    Блок присваивание;
    присваивание.операторы.push_back(на(1, присвоить(std::move(м), имя("т"))));
    ASSERT_TRUE(проверить_блок(а, присваивание));
}

}  // namespace
}  // namespace плома
