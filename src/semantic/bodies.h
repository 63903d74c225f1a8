// Function and method bodies: the parameter scope, the current return type and structure, the body
// check and the syntactic rule that a body with a return type returns a value on every path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "semantic/analyser.h"

namespace плома {

// Checks a function body; on success the analyser's function-local state is as it was.
ИтогПроверки проверить_функцию(СемантическийАнализатор& анализатор, const ОбъявлениеФункции& функция);

// Checks the body of a method of structure `структура` (`это` is that structure; its private
// members are reachable).
ИтогПроверки проверить_метод(СемантическийАнализатор& анализатор, std::string_view структура,
                             const ОбъявлениеФункции& метод);

// The one type an array, optional, result or channel annotation wraps; null for any other.
const АннотацияТипа* обёрнутый_тип(const АннотацияТипа& аннотация);

// What is wrong with a written type, if anything: a name that is neither a structure, a contract nor
// a generic structure, or a contract where code generation cannot hold one (the value of a result,
// a dictionary or a channel).
std::optional<std::string> ошибка_написанного_типа(const СемантическийАнализатор& анализатор,
                                                   const АннотацияТипа& аннотация);

// Whether the statement returns a value on every path: `вернуть` with a value; `если` with `иначе`
// whose both branches hold such a statement; `пока да` whose body has no break leaving it.
bool всегда_возвращает(const Оператор& оператор);

// Whether the statement holds a `прервать` that leaves the loop around it (nested loops keep theirs).
bool содержит_прервать(const Оператор& оператор);

}  // namespace плома
