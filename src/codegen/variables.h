// Variables: declarations, assignments and the releases at scope exit.
#pragma once

#include "codegen/context.h"

namespace плома {

// `тип имя = значение;` and `неизменно тип имя = значение;`: the value is generated first (it may
// read an outer variable of the same name), then the new variable gets its own slot and record.
ИтогКода сгенерировать_объявление(Кодогенератор& кг, const АннотацияТипа& тип, const std::string& имя,
                                  const Выражение& значение, bool неизменно);

// `место = значение;` with the analyser's decision for it.
ИтогКода сгенерировать_присваивание(Кодогенератор& кг, const РешениеПрисваивания& решение, const Место& место,
                                    const Выражение& значение);

// Releases before leaving scopes: all open ones at a return (keeping the variable the returned
// expression names, if any), the innermost at a block's end, those from a depth on at прервать and
// продолжить. Each uses the records its scope holds, never what a name means at that point.
ИтогКода освободить_при_выходе_из_области(Кодогенератор& кг, const Выражение* возвращаемое);
ИтогКода отпустить_внутреннюю_область(Кодогенератор& кг);
ИтогКода отпустить_области_с_глубины(Кодогенератор& кг, std::size_t глубина);

}  // namespace плома
