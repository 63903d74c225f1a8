// Header types of lists and dictionaries, which no program output shows: one named structure per
// element type or key and value pair, found again on the next request, an inner container's
// header created before the outer one's, and the field layout the methods address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/builtins/containers.h"
#include "codegen/context.h"
#include "program_build.h"

namespace плома {
namespace {

std::vector<std::string> имена(const Таблица<std::string, llvm::StructType*>& типы) {
    std::vector<std::string> итог;
    for (const auto& [имя, тип] : типы) итог.push_back(тип->getName().str());
    return итог;
}

TEST(ТипыКонтейнеров, ИзАнализаВнутреннийРаньшеВнешнего) {
    Сборка к(R"(функция главная() {
        Список из Список из целое т = Список из Список из целое();
        Словарь из текст и Список из верно с = Словарь из текст и Список из верно();
    })",
             std::nullopt, Этап::кодогенератор);
    EXPECT_EQ(имена(к.кг->типы_списков),
              (std::vector<std::string>{"Список__целое", "Список__список_целое", "Список__верно"}));
    EXPECT_EQ(имена(к.кг->типы_словарей), (std::vector<std::string>{"Словарь__текст__список_верно"}));
}

TEST(ТипыКонтейнеров, ОдинТипНаИмяИРаскладкаПолей) {
    Сборка к("функция главная() { }", std::nullopt, Этап::кодогенератор);
    Кодогенератор& кг = *к.кг;
    auto первый = зарегистрировать_тип_списка(кг, типы::целое());
    auto второй = зарегистрировать_тип_списка(кг, типы::целое());
    ASSERT_TRUE(первый && второй);
    EXPECT_EQ(*первый, *второй);
    EXPECT_EQ(кг.типы_списков.size(), 1u);
    llvm::Type* i64 = llvm::Type::getInt64Ty(кг.контекст);
    llvm::Type* ptr = llvm::PointerType::getUnqual(кг.контекст);
    EXPECT_EQ((*первый)->elements(), (llvm::ArrayRef<llvm::Type*>{i64, i64, i64, ptr}));
    EXPECT_FALSE((*первый)->isPacked());

    auto словарь = зарегистрировать_тип_словаря(кг, типы::текст(), типы::целое());
    ASSERT_TRUE(словарь);
    EXPECT_EQ((*словарь)->getName(), "Словарь__текст__целое");
    EXPECT_EQ((*словарь)->elements(), (llvm::ArrayRef<llvm::Type*>{i64, i64, i64, ptr, ptr}));
    auto снова = зарегистрировать_тип_словаря(кг, типы::текст(), типы::целое());
    ASSERT_TRUE(снова);
    EXPECT_EQ(*словарь, *снова);
}

}  // namespace
}  // namespace плома
