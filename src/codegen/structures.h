// Structure objects and their reference counts: construction, strong and weak retain and release,
// the function per structure that finishes an object, and the ownership of counted values as they
// move between temporaries, variables, fields, elements and returns.
//
// A counted value (a structure object, a contract value, a fixed array of them or of texts, a result
// holding one of these, counted only while it succeeded) is either owned
// (+1: what a constructor or a call gives) or borrowed (a variable, a parameter, `это`, a field or
// element read). An owned value is entered into the statement's temporaries when it is made; a
// place that owns values (variable, field, element, returned value, array literal) takes a
// temporary over and retains anything else; what is left is released when the statement ends.
// An array of texts owns every text in it: its retain is a copy of each text, its release frees
// them, so an element never points into a text that another holder may free or replace.
#pragma once

#include <string>

#include "codegen/context.h"

namespace плома {

// Whether values of this type hold counted references.
bool считается(const Тип& тип);

// A reference that is never null: an object a constructor has just made. Any other may be the value
// of a failed result, which is null.
bool известно_не_пусто(const llvm::Value* значение);

// One object's counts; every object starts with {i64 strong, i64 weak}. The release of the last
// strong reference calls the structure's finishing function. A null reference is left alone.
void удержать_объект(const Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* объект);
void удержать_слабую(const Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* объект);
// A count at `адрес` changed by `на` (atomically in programs that start threads); the new count.
llvm::Value* изменить_счётчик(const Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* адрес, std::int64_t на,
                              const char* имя_текущего, const char* имя_нового);
llvm::Value* прочитать_счётчик(const Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* адрес, const char* имя);
// `не_пусто`: the object is known not to be the null of a failed result, and is not tested.
ИтогКода отпустить_объект(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* объект, const std::string& структура,
                          bool не_пусто = false);
ИтогКода отпустить_слабую(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* объект);

// The function that finishes an object of the structure (made on first use).
Итог<llvm::Function*, std::string> функция_освобождения(Кодогенератор& кг, const std::string& структура);

// Any counted value by its semantic type, arrays element by element.
// A retained array of texts is a new value (copies of the texts): the retained value is given back.
ИтогЗначения удержать_значение(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* значение, const Тип& тип);
ИтогКода отпустить_значение(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* значение, const Тип& тип);
ИтогКода отпустить_по_адресу(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* адрес, const Тип& тип);

// Temporaries of the statement being generated.
void запомнить_временное(Кодогенератор& кг, llvm::Value* значение, const Тип& тип);
// Releases them, keeping the list: a path that leaves the function early ('?') releases what the
// statement made so far, and the path that goes on still releases them at the statement's end.
ИтогКода отпустить_временные(Кодогенератор& кг);
// At a statement's end, or before its control flow branches: releases them and empties the list.
ИтогКода завершить_временные(Кодогенератор& кг);
// Temporaries that must live through a loop (its collection) move into the innermost scope.
ИтогКода перенести_временные_в_область(Кодогенератор& кг);

// A value read from an object or an array (a field, an element) that a call borrows: retained for
// the statement, since the call may replace what it was read from; a borrowed text (also an element
// of a container, `р.значение`) is copied for it. The call passes the value given back.
ИтогЗначения закрепить_для_вызова(Кодогенератор& кг, const Выражение& выражение, llvm::Value* значение);

// Takes a temporary off the statement's list (it is not released at the statement's end); false
// when the value is no temporary.
bool снять_временное(Кодогенератор& кг, llvm::Value* значение);
// A generated counted value stored into a place that owns it: a temporary is handed over, anything
// else retained; the value to store is given back.
ИтогЗначения взять_во_владение(Кодогенератор& кг, llvm::Value* значение, const Тип& тип);
// The expression generated for an owning place of type `цель` (a structure becomes a contract value
// where a contract is expected), with ownership taken.
ИтогЗначения значение_во_владение(Кодогенератор& кг, const Выражение& выражение, const Тип& цель,
                                  llvm::Type* тип_llvm);

// The text a text field will hold: a copy of the expression's text, since a field owns its text.
ИтогЗначения текст_для_поля(Кодогенератор& кг, const Выражение& выражение);

// Structure name (a generic instance's name) and the fields' values in order → the new object, a
// temporary of the statement.
ИтогЗначения сгенерировать_конструктор_структуры(Кодогенератор& кг, const std::string& структура,
                                                 const std::vector<Выражение>& аргументы);

// Declarations and assignments of counted values.
ИтогКода объявить_счётную(Кодогенератор& кг, const std::string& имя, const Тип& тип, const Выражение& значение,
                          bool неизменно);
// The value at `адрес` replaced: the new one owned first, stored, then the old one released, so
// assigning a value to its own place leaves the counts as they were.
ИтогКода заменить_счётное(Кодогенератор& кг, llvm::Value* адрес, const Тип& тип, const Выражение& значение);
// The result at `адрес` (a result field) replaced the same way; the field owns the text it carries.
ИтогКода заменить_результат_поля(Кодогенератор& кг, llvm::Value* адрес, const Тип& тип, const Выражение& значение);
// The text at `адрес` (a text field, an element of an array of texts) replaced: the new one made the
// holder's own first (`текст_для_поля`), stored, then the old one freed, so `а[0] = а[0] + "x"` and
// `а[0] = а[0]` read the old text before it goes.
ИтогКода заменить_текст(Кодогенератор& кг, llvm::Value* адрес, const Выражение& значение);
// The value `вернуть` gives back: a local variable is handed over (the scope release skips it), an
// owned temporary too, anything else is retained. Other values as for any store.
ИтогЗначения значение_для_возврата(Кодогенератор& кг, const Выражение& выражение, llvm::Type* тип);

// Enters a counted variable into the scope that releases it when it closes.
void добавить_в_область(Область& область, const std::string& имя, const ЗаписьПеременной& запись);
// The slot of the variable a returned expression hands over to the caller, or null.
llvm::Value* ячейка_возвращаемой(const Кодогенератор& кг, const Выражение* возвращаемое);
// Scope releases: the structure part and the contract part of one scope, skipping `кроме`.
ИтогКода отпустить_структуры_области(Кодогенератор& кг, const Область& область, llvm::Value* кроме);
ИтогКода отпустить_контракты_области(Кодогенератор& кг, const Область& область, llvm::Value* кроме);

// Parameters (and `это`) are borrowed from the caller; one the body assigns to (or, for an array,
// whose elements it replaces) is retained at entry and released like a local, so the assignment
// releases only what the function owns.
ИтогКода взять_параметры_во_владение(Кодогенератор& кг, const ОбъявлениеФункции& объявление, bool метод);

}  // namespace плома
