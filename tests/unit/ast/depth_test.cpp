// Trees as deep as the parser accepts: copy, equality, debug text and destruction must all survive
// them (CI runs this under AddressSanitizer, whose frames are larger).
#include <gtest/gtest.h>

#include <string>

#include "parser/ast.h"

namespace плома {
namespace {

using namespace узел;
// Each test grows its tree in a loop, moving what is built so far into a new outer node, so the
// chain is never copied on the way up. The first three wrap the result in a function and pass it
// to one shared check; the last compares types and places directly, since they are not
// declarations. Counting node names in the debug text shows that no level was lost.
constexpr std::size_t глубина = наибольшая_глубина_вложенности;

// Matches do not overlap, as the search resumes past the one just found. образец must not be
// empty, or it would resume at the same place forever.
std::size_t вхождения(const std::string& текст, const std::string& образец) {
    std::size_t число = 0;
    for (std::size_t i = текст.find(образец); i != std::string::npos; i = текст.find(образец, i + образец.size())) {
        ++число;
    }
    return число;
}

// A function whose body holds the given statement; the function adds two levels above it.
ОбъявлениеФункции функция_с(Оператор оператор) {
    ОбъявлениеФункции ф;
    ф.имя = "ф";
    ф.тело.операторы.push_back({std::move(оператор), 1});
    ф.позиция = Позиция{1, 1};
    return ф;
}

void проверить_глубокое(const Объявление& дерево, const std::string& узел_уровня, std::size_t уровней) {
    Объявление копия_дерева = копия(дерево);
    EXPECT_TRUE(равны(дерево, копия_дерева));
    const std::string текст = отладочный_текст(копия_дерева);
    // Counted in the copy's text, so a copy cut short fails here.
    EXPECT_EQ(вхождения(текст, узел_уровня), уровней);
    EXPECT_EQ(текст, отладочный_текст(дерево));
}

TEST(Глубина, ЛевоглубокаяЦепочкаОператоров) {
    Выражение цепочка = имя("а");
    for (std::size_t i = 2; i < глубина; ++i) {
        // With a limit of 5 this builds ((а + 2) + 3) + 4: three nodes, 5 - 2.
        цепочка = бинарное(std::move(цепочка), БинарныйОператор::Плюс, целое(static_cast<std::int64_t>(i)));
    }
    проверить_глубокое(Объявление{функция_с({Оператор::ВыражениеОператор{std::move(цепочка)}})}, "Бинарное {", глубина - 2);
}

TEST(Глубина, ВложенныеВызовыИМетоды) {
    Выражение вызовы = целое(0);
    for (std::size_t i = 2; i < глубина; ++i) {
        // Odd rounds nest through an argument, even ones through the receiver. "Вызов" is sought
        // without a brace so that both kinds count.
        if (i % 2) {
            std::vector<Выражение> аргументы;  // a braced list would copy the chain
            аргументы.push_back(std::move(вызовы));
            вызовы = вызов("г", std::move(аргументы));
        } else {
            вызовы = вызов_метода(std::move(вызовы), "", {целое(1)});
        }
    }
    проверить_глубокое(Объявление{функция_с({Оператор::Вернуть{std::move(вызовы)}})}, "Вызов", глубина - 2);
}

TEST(Глубина, ВложенныеБлоки) {
    Оператор оператор{Оператор::Прервать{}};
    // Each round adds an Если and its block, hence half the limit: 20 would give rounds 2 to 9, 8
    // nested Если.
    for (std::size_t i = 2; i < глубина / 2; ++i) {
        Оператор::Если если{верно(true), {}, std::nullopt};
        если.тогда.операторы.push_back({std::move(оператор), i});
        оператор = Оператор{std::move(если)};
    }
    проверить_глубокое(Объявление{функция_с(std::move(оператор))}, "Если {", глубина / 2 - 2);
}

TEST(Глубина, ВложенныеТипыИМеста) {
    АннотацияТипа тип_ = тип<АннотацияТипа::Целое>();
    Место место = место_имя("а");
    // Counting from 0 wraps each leaf глубина times, so the full limit is expected below.
    for (std::size_t i = 0; i < глубина; ++i) {
        тип_ = тип_массив(std::move(тип_), std::nullopt);
        место = место_поле(std::move(место), "п");
    }
    const АннотацияТипа копия_типа = копия(тип_);
    EXPECT_TRUE(равны(тип_, копия_типа));
    EXPECT_EQ(вхождения(отладочный_текст(копия_типа), "Массив {"), глубина);
    const Место копия_места = копия(место);
    EXPECT_TRUE(равны(место, копия_места));
    EXPECT_EQ(вхождения(отладочный_текст(копия_места), "Поле {"), глубина);
}

}  // namespace
}  // namespace плома
