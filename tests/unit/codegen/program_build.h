// A whole program through parsing and analysis to a code generator for it, for tests that inspect
// what code generation made; the context stays for inspection.
#pragma once

#include <gtest/gtest.h>

#include <llvm/IR/LLVMContext.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/context.h"
#include "codegen/program.h"
#include "codegen/target.h"
#include "parser/lexer.h"
#include "parser/parser.h"
#include "semantic/handover.h"
#include "semantic/program.h"

namespace плома {

// How far a build goes: to the generator with the types the analysis hands over, or through the code.
enum class Этап { кодогенератор, программа };

struct Сборка {
    llvm::LLVMContext контекст;
    std::vector<Объявление> программа;
    СемантическийАнализатор анализатор = новый_анализатор();
    std::unique_ptr<Кодогенератор> кг;

    explicit Сборка(std::string_view исходник, const std::optional<std::string>& тройка = std::nullopt,
                    Этап этап = Этап::программа) {
        auto токены = лексический_анализ_текста(исходник);
        EXPECT_TRUE(токены);
        Парсер парсер(std::move(токены).значение(), false);
        auto разобранное = разобрать_программу(парсер);
        EXPECT_TRUE(разобранное);
        программа = std::move(*разобранное);
        const ПрефиксыМодулей префиксы(программа.size());
        EXPECT_TRUE(анализировать_программу(анализатор, программа, {}, префиксы));
        ПередачаКодогенерации передача = передать_кодогенерации(анализатор, программа);
        auto создан = новый_кодогенератор(контекст, "главный_модуль", передача, выбрать_цель(тройка));
        EXPECT_TRUE(создан);
        кг = std::move(*создан);
        if (этап == Этап::кодогенератор) return;
        const ИтогКода итог = сгенерировать_программу(*кг, программа, передача, префиксы, {});
        EXPECT_TRUE(итог) << итог.ошибка();
    }
};

}  // namespace плома
