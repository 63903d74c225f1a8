// Dispatch of built-in calls by name to their generators.
#include "codegen/builtins/builtins.h"

#include "codegen/expressions.h"
#include "semantic/builtins.h"

namespace плома {

// An empty optional means the name is not a built-in at all, while a failure inside the optional
// means it is one that could not be generated. For `вывести` the yield point comes after the
// output has been emitted.
std::optional<ИтогЗначения> сгенерировать_встроенную(Кодогенератор& кг, const Выражение::ВызовФункции& вызов) {
    if (!это_встроенный_вызов(вызов.имя)) return std::nullopt;
    if (вызов.имя == "вывести") {
        ИтогЗначения значение = сгенерировать_вывод(кг, вызов.аргументы);
        if (!значение) return значение;
        if (ИтогКода уступка = сгенерировать_точку_уступки(кг); !уступка) return ИтогЗначения(неудача(std::move(уступка).ошибка()));
        return значение;
    }
    return ИтогЗначения(не_поддержано("встроенные функции (" + вызов.имя + ")"));
}

ИтогКода сгенерировать_точку_уступки(Кодогенератор& кг) { return {}; }

}  // namespace плома
