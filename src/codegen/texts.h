// Text ownership. A text is a pointer to NUL-terminated bytes: a constant of the module, or a malloc
// buffer with exactly one owner that frees it once. Every text and result variable has an i1
// ownership flag; the variable owns what it holds while the flag is set, and a variable that holds
// a constant keeps the flag clear. A result owns its value text when it succeeded and its message
// when it failed, so one flag covers both: the other one is null.
//
// Storing copies what nobody hands over: a value that is neither fresh nor a constant is stored as a
// strdup copy, made before the old value is freed, so `а = а` and `а = б` with `б` changed later
// are safe. Functions of the program hand their caller texts and results they own.
#pragma once

#include <cstdint>

#include "codegen/context.h"

namespace плома {

// Who holds the text an expression gives: nobody (fresh, the receiver takes it over), nobody ever
// (a constant), or someone else (the receiver borrows it and copies it to keep it).
enum class Владение : std::uint8_t { Владеет, Вечный, Заимствован };

// The texts a result value carries: its value when the result holds a text, and its message.
struct ВладениеРезультата {
    Владение значение = Владение::Вечный;
    Владение сообщение = Владение::Вечный;
};

// Compile-time answers from the tree; nothing is emitted.
Владение владение_текста(const Кодогенератор& кг, const Выражение& выражение);
ВладениеРезультата владение_результата(const Кодогенератор& кг, const Выражение& выражение);
bool даёт_новый_текст(const Кодогенератор& кг, const Выражение& выражение);
// A result whose successful value is a fresh text.
bool вызов_дающий_новый_текст(const Кодогенератор& кг, const Выражение& выражение);
// The expression is a text, or a result of a text.
bool это_текст(const Выражение& выражение);
bool это_результат_текста(const Выражение& выражение);

// free of a text (a call of a void function: it carries no value name).
ИтогКода освободить_текст(Кодогенератор& кг, llvm::Value* текст);
// The length of a text as the target's size_t: known for a text this function built, measured
// (strlen) otherwise.
llvm::Value* измерить_текст(Кодогенератор& кг, llvm::Value* текст, std::string_view имя);
// A text just built with the given length, which stays known for the rest of the function.
void запомнить_длину_текста(Кодогенератор& кг, llvm::Value* текст, llvm::Value* длина);

// strdup of a text, or null for null (the value of a failed result of a text).
ИтогЗначения копия_текста(Кодогенератор& кг, llvm::Value* текст, std::string_view имя);

// The i1 slot "флаг_владения_{имя}" in the entry block, cleared there, so no path reads it unset.
Итог<llvm::AllocaInst*, std::string> создать_флаг_владения(Кодогенератор& кг, std::string_view имя);

// A text or result variable just entered with `объявить_переменную`: its flag (clear) and its place
// in the text list of the innermost scope. Anything else is left alone. A result of a text carries
// `значение_текст`.
ИтогКода завести_владение(Кодогенератор& кг, const std::string& имя);

// The value `значение` (generated from `выражение`) made ready for a text or result variable: a
// copy of what is borrowed (`р.значение` and another result variable included: they keep what they
// hold) and the flag it gets. Call before the old value is freed.
struct ЗначениеСФлагом {
    llvm::Value* значение = nullptr;
    llvm::Value* флаг = nullptr;
};
Итог<ЗначениеСФлагом, std::string> значение_для_переменной(Кодогенератор& кг, const Выражение& выражение,
                                                           llvm::Value* значение);

// Frees what a text or result variable owns (by its flag) and clears the flag; `для_присваивания`
// names the IR as the free of an old value before an assignment.
ИтогКода освободить_переменную(Кодогенератор& кг, const std::string& имя, const ЗаписьПеременной& запись,
                               bool для_присваивания);

// The texts of one scope, in order, but the variable whose slot is `кроме` (a returned variable).
ИтогКода освободить_тексты_по_флагам(Кодогенератор& кг, const std::vector<Область::Переменная>& тексты,
                                     const llvm::Value* кроме);

// A text for a holder without a flag (a field, an element of a container): fresh texts as they are,
// anything else copied.
ИтогЗначения передать_владение_текстом(Кодогенератор& кг, const Выражение& выражение, llvm::Value* значение);

// A result kept by a holder without a flag (a field, an element of a container) owns the one text
// it carries: the value of a successful result of a text, the message of a failed one. Storing
// takes over what `выражение` owns and copies the rest (constants too: nothing tells them apart
// when the holder frees them); the release frees that text, whatever the other part holds.
ИтогЗначения результат_для_хранения(Кодогенератор& кг, const Выражение& выражение, llvm::Value* результат);
ИтогКода освободить_текст_результата(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* результат, bool текст);

// A value that was only used (an argument, an operand, a discarded call result): frees what it owns.
ИтогКода освободить_временный_текст(Кодогенератор& кг, const Выражение& выражение, llvm::Value* значение);

// Texts owned by values still in use while the rest of an expression is generated: a failing '?'
// in that rest frees them on its way out. `отметить_временное` takes what `выражение` owns and
// returns how many pointers it noted; `снять_временные` forgets that many again.
std::size_t отметить_временное(Кодогенератор& кг, const Выражение& выражение, llvm::Value* значение);
void снять_временные(Кодогенератор& кг, std::size_t число);
ИтогКода освободить_все_временные(Кодогенератор& кг);

// `вернуть выражение` in a function returning `тип`: the value generated for it, made so the
// caller owns every text in it. A returned variable is handed over when it owns its text (and then
// kept out of the releases, see `исключённая_при_возврате`), copied when it does not.
ИтогЗначения сгенерировать_возвращаемое(Кодогенератор& кг, const Выражение& выражение, llvm::Type* тип);
const llvm::Value* исключённая_при_возврате(const Кодогенератор& кг, const Выражение* возвращаемое);

}  // namespace плома
