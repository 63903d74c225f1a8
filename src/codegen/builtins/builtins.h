// The built-in library: every call of a built-in function is expanded in place into IR that calls
// the C functions of the runtime interface. Built-in names take precedence over every other
// meaning of a called name.
#pragma once

#include <optional>

#include "codegen/context.h"

namespace плома {

// The call's value when its name is a built-in's (or the built-in's error); none for other names.
std::optional<ИтогЗначения> сгенерировать_встроенную(Кодогенератор& кг, const Выражение::ВызовФункции& вызов);

using АргументыВызова = std::vector<Выражение>;

// Console: вывести(значение) prints one value and a line feed; прочитать_строку() reads a line.
ИтогЗначения сгенерировать_вывод(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_прочитать_строку(Кодогенератор& кг);

// Texts. Lengths, positions and indices count bytes; the case conversions know two-byte Cyrillic.
ИтогЗначения сгенерировать_длину(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_найти(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_содержит(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_подстроку(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_смену_регистра(Кодогенератор& кг, const АргументыВызова& аргументы, bool в_верхний);
ИтогЗначения сгенерировать_байт_текста(Кодогенератор& кг, const АргументыВызова& аргументы);

// Numbers and conversions. Integer arguments narrower than 64 bits are widened by their signedness.
ИтогЗначения сгенерировать_абс(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_мин_макс(Кодогенератор& кг, const АргументыВызова& аргументы, bool минимум);
ИтогЗначения сгенерировать_текст_в_целое(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_целое_в_текст(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_дробное_в_текст(Кодогенератор& кг, const АргументыВызова& аргументы);
ИтогЗначения сгенерировать_верно_в_текст(Кодогенератор& кг, const АргументыВызова& аргументы);

// The yield point of the deterministic mode; nothing outside its thread functions.
ИтогКода сгенерировать_точку_уступки(Кодогенератор& кг);

}  // namespace плома
