// Declarations and bodies of functions and methods. Every function is declared before any body is
// generated, so a body finds what it calls by name whatever the order in the source.
#pragma once

#include "codegen/context.h"

namespace плома {

// Declares a non-generic function under its emitted name. An emitted name already taken in the
// module (a C function, a runtime global, another function or a method "Тип__метод") is refused:
// LLVM would otherwise rename one of them silently and attach a body to the wrong function.
ИтогКода объявить_функцию(Кодогенератор& кг, const ОбъявлениеФункции& объявление, const std::string& имя);
// "{Структура}__{метод}" with the receiver `это` first.
ИтогКода объявить_сигнатуру_метода(Кодогенератор& кг, const std::string& структура, const ОбъявлениеФункции& метод);
// An external C function under its link name; one declared exactly like a runtime declaration
// reuses it.
ИтогКода объявить_внешнюю_функцию(Кодогенератор& кг, const ОбъявлениеВнешнейФункции& объявление);

ИтогКода сгенерировать_тело_функции(Кодогенератор& кг, const ОбъявлениеФункции& объявление, const std::string& имя);
ИтогКода сгенерировать_тело_метода(Кодогенератор& кг, const std::string& структура, const ОбъявлениеФункции& метод);

// One slot of a method table: the address of "{Структура}__{метод}".
Итог<llvm::Constant*, std::string> элемент_таблицы_контракта(Кодогенератор& кг, const std::string& структура,
                                                              const std::string& контракт,
                                                              const СигнатураМетодаКонтракта& метод);

}  // namespace плома
