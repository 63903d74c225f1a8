// Module-qualified calls. The arguments are made for the callee's parameters exactly as for a call
// by bare name, so a module function with a целое32 or contract parameter receives what it declares.
#include "codegen/module_calls.h"

#include "codegen/expressions.h"
#include "semantic/messages.h"

namespace плома {

std::optional<ИтогЗначения> сгенерировать_вызов_модуля(Кодогенератор& кг, const Выражение::ВызовМетода& вызов) {
    const auto* модуль = std::get_if<Выражение::Идентификатор>(&вызов.объект->вид);
    // A variable named like a module hides the module.
    if (!модуль || найти_переменную(кг, модуль->имя)) return std::nullopt;
    // Modules declare no generic functions, so type arguments are ignored, as analysis does.
    const std::string* выходное = кг.имена_функций_модулей.найти(ВидПарыИмён{модуль->имя, вызов.метод});
    if (!выходное) return std::nullopt;
    llvm::Function* вызываемая = кг.модуль->getFunction(*выходное);
    if (!вызываемая)
        return ИтогЗначения(неудача(сообщение("внутренняя ошибка: функция '{}' не была объявлена заранее", {*выходное})));
    return вызвать_функцию(кг, вызываемая, вызов.аргументы, "вызов_квалифицированный");
}

}  // namespace плома
