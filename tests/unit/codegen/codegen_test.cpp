// What generated output cannot show: the order of the runtime interface in every module, the C
// types of a 32-bit target, that no function of the program can take a helper's name, and that a
// shadowing declaration's record gives way to the outer one when its scope closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/context.h"
#include "codegen/emission.h"
#include "codegen/runtime.h"
#include "program_build.h"

namespace плома {
namespace {

// Builds small programs and inspects the generator's module and scope records directly instead of
// running anything. Most of the tests go through Сборка, which expects every stage to succeed; the
// reserved-name test spells the stages out for its second half, because there generation has to
// fail. The scope test borrows a finished generator only for its variable records and gives it a
// fresh function state before and after.
TEST(СредаВыполнения, ОбъявленаВПорядкеТаблицы) {
    Сборка сборка("функция главная() { }");
    std::vector<std::string> функции;
    // A module lists its functions in the order they were added, so this also records the order of
    // creation.
    for (const llvm::Function& ф : *сборка.кг->модуль) функции.push_back(ф.getName().str());
    const std::vector<std::string> ожидаемые = {
        "printf", "malloc", "free", "pthread_create", "pthread_join", "pthread_mutex_init", "pthread_cond_init",
        "pthread_mutex_lock", "pthread_mutex_unlock", "pthread_cond_signal", "pthread_cond_broadcast",
        "pthread_cond_wait", "pthread_mutex_destroy", "pthread_cond_destroy", "memcpy", "memmove", "strcmp",
        "strdup", "strlen", "strtol", "snprintf", "strstr", "fdopen", "fgets", "fopen", "rename", "fseek", "ftell",
        "fread", "fwrite", "fclose", "system", "time", "clock_gettime"};
    // Must stop the test on failure: the next line takes that many elements from the front and
    // would run past the end of a shorter list. Only the front is compared, since other functions
    // may follow the runtime interface.
    ASSERT_GE(функции.size(), ожидаемые.size());
    EXPECT_EQ(std::vector<std::string>(функции.begin(), функции.begin() + ожидаемые.size()), ожидаемые);
    EXPECT_EQ(функции.back(), "main");

    std::vector<std::string> глобальные;
    // Private globals, such as string constants, are skipped so that the rest can be compared as a
    // complete list, order included.
    for (const llvm::GlobalVariable& г : сборка.кг->модуль->globals())
        if (!г.hasPrivateLinkage()) глобальные.push_back(г.getName().str());
    EXPECT_EQ(глобальные, (std::vector<std::string>{"глобальный_argc", "глобальный_argv", "глобальный_поток_ввода",
                                                    "ploma_id_потоков", "ploma_ёмкость_потоков",
                                                    "ploma_количество_потоков", "ploma_детерм_мьютекс",
                                                    "ploma_детерм_cond", "ploma_детерм_активен",
                                                    "ploma_детерм_ёмкость", "ploma_детерм_счётчик",
                                                    "ploma_детерм_ход"}));
    EXPECT_TRUE(проверить_модуль(*сборка.кг));
}

// Sizes are the machine's from the module's creation: on 32-bit x86 size_t, long and time_t are
// 32 bits wide, while the language's integers stay 64-bit.
TEST(СредаВыполнения, ТипыCСледуютЦели) {
    Сборка сборка("функция главная(): целое { вернуть 1; }", "i686-linux-gnu");
    const llvm::Module& модуль = *сборка.кг->модуль;
    EXPECT_EQ(модуль.getTargetTriple(), "i686-linux-gnu");
    EXPECT_EQ(модуль.getDataLayout().getPointerSizeInBits(), 32u);
    // The parameter of malloc and the result of strlen are size_t, and the result of time is
    // time_t; the three together show that C types follow the target. главная returns the
    // language's own integer and must stay at 64 bits.
    EXPECT_TRUE(модуль.getFunction("malloc")->getArg(0)->getType()->isIntegerTy(32));
    EXPECT_TRUE(модуль.getFunction("strlen")->getReturnType()->isIntegerTy(32));
    EXPECT_TRUE(модуль.getFunction("time")->getReturnType()->isIntegerTy(32));
    EXPECT_TRUE(модуль.getFunction("главная")->getReturnType()->isIntegerTy(64));
    EXPECT_TRUE(проверить_модуль(*сборка.кг));
}

// Helpers made late are looked up by name: a function of the program named like one, declared
// first, would be taken for it. Every such name, found in a module that makes them all, is refused.
TEST(СлужебныеИмена, ПрограммаНеЗанимаетНиОдного) {
    // Used twice: alone, to collect the helper names, and then behind each clashing function, so
    // that the same helpers are wanted there too.
    const std::string потоки = R"(
функция главная() {
    канал из целое к = создать_канал();
    параллельно детерминировано { к.отправить(1); вывести("а"); }
    параллельно детерминировано { вывести(к.получить()); }
    параллельно { вывести("б"); }
    дождаться_все_потоки();
})";
    std::vector<std::string> служебные;
    {
        Сборка сборка(потоки);
        // Covers global variables as well as functions, so a function may not take the name of a
        // runtime variable either. The names are copied out as strings because the module goes
        // away with this block.
        for (const llvm::GlobalValue& значение : сборка.кг->модуль->global_values())
            if (значение.getName().starts_with(префикс_служебных_имён)) служебные.push_back(значение.getName().str());
    }
    // Guards against a hollow pass: if the program stopped making helpers, the list would be empty
    // and the loop below would check nothing.
    for (const char* нужное : {"ploma_расширить_таблицу", "ploma_детерм_войти", "ploma_детерм_ждать"})
        EXPECT_NE(std::find(служебные.begin(), служебные.end(), нужное), служебные.end()) << нужное;
    for (const std::string& имя : служебные) {
        SCOPED_TRACE(имя);
        // The clashing function comes first, so its name would already be in the module when the
        // helper is looked up.
        const std::string текст = "функция " + имя + "(): целое { вернуть 1; }\n" + потоки;
        auto токены = лексический_анализ_текста(текст);
        ASSERT_TRUE(токены);
        Парсер парсер(std::move(токены).значение(), false);
        auto программа = разобрать_программу(парсер);
        ASSERT_TRUE(программа);
        СемантическийАнализатор анализатор = новый_анализатор();
        const ПрефиксыМодулей префиксы(программа->size());
        // Parsing and analysis accept the name; the refusal is expected only from generation, so a
        // failure up to that point is a different error and stops the test.
        ASSERT_TRUE(анализировать_программу(анализатор, *программа, {}, префиксы));
        ПередачаКодогенерации передача = передать_кодогенерации(анализатор, *программа);
        // Declared before the generator so that it is destroyed after it: a module must not
        // outlive its context.
        llvm::LLVMContext контекст;
        auto кг = новый_кодогенератор(контекст, "главный_модуль", передача, выбрать_цель(std::nullopt));
        ASSERT_TRUE(кг);
        const ИтогКода итог = сгенерировать_программу(**кг, *программа, передача, префиксы, {});
        ASSERT_FALSE(итог);
        // The whole message is compared, so a refusal for some other reason does not count.
        EXPECT_EQ(итог.ошибка(), "имя '" + имя + "' зарезервировано: имена на 'ploma_' носят служебные функции, которые "
                                 "создаёт компилятор, — функцию '" + имя + "' нужно переименовать");
    }
}

TEST(Области, ВнутреннееОбъявлениеУступаетВнешнему) {
    Сборка сборка("функция главная() { }");
    Кодогенератор& кг = *сборка.кг;
    кг.функция = СостояниеФункции{};
    llvm::Type* i64 = llvm::Type::getInt64Ty(кг.контекст);
    // Made-up, distinct addresses that serve only as marks: the test compares them and never reads
    // through them.
    auto* внешняя_ячейка = reinterpret_cast<llvm::Value*>(1);
    auto* внутренняя_ячейка = reinterpret_cast<llvm::Value*>(2);

    открыть_область(кг);
    объявить_переменную(кг, "а", ЗаписьПеременной{i64, внешняя_ячейка, {}});
    открыть_область(кг);
    объявить_переменную(кг, "а", ЗаписьПеременной{i64, внутренняя_ячейка, {}});
    // Has no outer namesake, so closing the scope must remove it altogether, while "а" must return
    // to its outer record.
    объявить_переменную(кг, "б", ЗаписьПеременной{i64, внутренняя_ячейка, {}});
    EXPECT_EQ(найти_переменную(кг, "а")->ячейка, внутренняя_ячейка);
    удалить_область(кг);
    // Checked first because the next line dereferences the result.
    ASSERT_NE(найти_переменную(кг, "а"), nullptr);
    EXPECT_EQ(найти_переменную(кг, "а")->ячейка, внешняя_ячейка);
    EXPECT_EQ(найти_переменную(кг, "б"), nullptr);
    // Drops the outer scope, still open here, and with it the record holding a made-up address,
    // before the generator is destroyed.
    кг.функция = СостояниеФункции{};
}

}  // namespace
}  // namespace плома
