// Blocks and statements: branches, loops, returns, and the scopes and loop frames that drive the
// releases at scope exit.
#pragma once

#include "codegen/context.h"

#include <functional>
#include <optional>
#include <string>

namespace плома {

ИтогКода сгенерировать_блок(Кодогенератор& кг, const Блок& блок);
ИтогКода сгенерировать_оператор(Кодогенератор& кг, const Оператор& оператор);

// A loop body in a scope of its own, with a frame for прервать and продолжить; when it falls
// through, its scope is released and it branches to `шаг`. A loop variable that holds a reference
// is released with that scope, so each pass lets go of its element.
ИтогКода сгенерировать_тело_цикла(Кодогенератор& кг, const Блок& тело, llvm::BasicBlock* шаг, llvm::BasicBlock* выход,
                                  const Область::Переменная* переменная_цикла = nullptr);

// `для каждого` by an index from 0 while it is below `граница`, shared by arrays and lists. The loop
// variable lives in a scope around the loop (outer names of its spelling are back after it, and the
// scope keeps what the collection's expression made); a text variable holds a copy of each element,
// freed when its pass ends; a counted element comes from `элемент` already retained and is
// released with the pass. A named index (`имя_индекса` with `объявить_индекс`) is a variable too.
struct ОбходПоИндексу {
    std::string имя_индекса;
    bool объявить_индекс = false;
    std::string_view префикс_блоков;  // of "…_условие", "…_тело", "…_продолжить", "…_после"
    llvm::Value* граница = nullptr;
    llvm::Type* тип_элемента = nullptr;
    ВидХранения вид{ВидХранения::Простой{}};
    std::optional<Тип> счётный;  // a structure or contract element type
    bool тексты = false;
    std::function<ИтогЗначения(llvm::Value* индекс)> элемент;
};
ИтогКода сгенерировать_обход_по_индексу(Кодогенератор& кг, const Оператор::ЦиклДляКаждого& цикл,
                                        const ОбходПоИндексу& обход);

}  // namespace плома
