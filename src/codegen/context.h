// The code-generation context `Кодогенератор`: the one object every generator of code generation and
// of the built-in library works through. It owns the LLVM module and the IR builder, holds the
// analyser's tables that generation still reads, the registries that grow while code is generated
// (structure types, method tables, contracts), and the state of the one function whose body is
// being generated. Generators receive it by reference and keep no state of their own.
#pragma once

#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "codegen/debug_info.h"
#include "codegen/target.h"
#include "common/result.h"
#include "semantic/handover.h"

namespace плома {

// Every generator returns its value or the error text that ends code generation.
using ИтогКода = Итог<void, std::string>;
using ИтогЗначения = Итог<llvm::Value*, std::string>;
using ИтогТипаLLVM = Итог<llvm::Type*, std::string>;

// Elements of a `Список` and entries of a `Словарь`, as storage kinds describe them.
struct ОписаниеСписка {
    llvm::Type* тип_элемента = nullptr;
    std::string имя_типа_элемента;
    std::optional<std::string> структура_элемента;
    std::optional<std::string> контракт_элемента;
    Тип элемент;
};
struct ОписаниеСловаря {
    llvm::Type* тип_ключа = nullptr;
    llvm::Type* тип_значения = nullptr;
    std::string имя_пары;
    std::optional<std::string> структура_значения;
    Тип ключ;
    Тип значение;
};

// How a variable's value is stored, and so how it is retained, copied and released.
struct ВидХранения {
    struct Простой {};
    struct Структура {
        std::string имя;
    };
    struct Массив {
        llvm::Type* тип_элемента = nullptr;
        std::optional<std::string> структура_элемента;
        std::uint32_t размер = 0;
    };
    struct Результат {
        std::optional<ОписаниеСписка> список;
        std::optional<ОписаниеСловаря> словарь;
        std::optional<std::string> имя_типа_значения;
        bool значение_текст = false;
    };
    struct Опциональный {};
    struct Список {
        ОписаниеСписка описание;
    };
    struct Словарь {
        ОписаниеСловаря описание;
    };
    struct Канал {
        llvm::Type* тип_элемента = nullptr;
        bool элемент_текст = false;
        Тип элемент;
    };
    struct Контракт {
        std::string имя;
    };

    std::variant<Простой, Структура, Массив, Результат, Опциональный, Список, Словарь, Канал, Контракт> вид;

    template <class В>
    const В* как() const {
        return std::get_if<В>(&вид);
    }
    template <class В>
    bool есть() const {
        return std::holds_alternative<В>(вид);
    }
};

// One variable of the function being generated. A declaration that shadows an outer name gets a
// record of its own; the outer record comes back when the inner scope closes.
struct ЗаписьПеременной {
    llvm::Type* тип_ячейки = nullptr;
    llvm::Value* ячейка = nullptr;  // an alloca in the entry block
    ВидХранения вид;
    bool неизменно = false;
    // Texts and results: the i1 slot saying whether the variable owns the text(s) it holds.
    llvm::Value* флаг_владения = nullptr;
    // Values holding counted references (structures, contracts, arrays of them): their semantic
    // type, which says how they are retained and released. Absent for other values.
    std::optional<Тип> тип = std::nullopt;
};

// Variables an open scope releases when it closes, and the outer records it hides.
struct Область {
    using Переменная = std::pair<std::string, ЗаписьПеременной>;
    std::vector<Переменная> структуры;
    std::vector<Переменная> тексты;
    std::vector<Переменная> контракты;
    // Names declared in this scope with what they meant before (none: they were unknown).
    std::vector<std::pair<std::string, std::optional<ЗаписьПеременной>>> скрытые;
};

// A counted value a statement made (+1) and so far only uses: released when the statement ends,
// unless a place that owns values takes it over first.
struct ВременноеЗначение {
    llvm::Value* значение = nullptr;
    Тип тип;
};

// A `детерминировано` statement's batch: its size and the statement's position in it, from 0.
struct МестоВПартии {
    std::uint64_t размер = 1;
    std::uint64_t номер = 0;
};

struct КадрЦикла {
    llvm::BasicBlock* блок_продолжения = nullptr;
    llvm::BasicBlock* блок_выхода = nullptr;
    std::size_t глубина_областей = 0;
};

// A decision list consumed front to back; each generic instance's body gets its own.
struct КурсорРешений {
    СписокРешений решения;
    std::size_t позиция = 0;
};

// What describes the function whose body is being generated; a thread function swaps it out whole.
struct СостояниеФункции {
    llvm::Function* текущая_функция = nullptr;
    Таблица<std::string, ЗаписьПеременной> переменные;
    std::vector<Область> области;
    std::vector<КадрЦикла> стек_циклов;
    llvm::Type* тип_значения_результата = nullptr;  // T while the function returns результат из T
    llvm::Value* детерм_индекс_потока = nullptr;
    // A `детерминировано` statement that is not the last of its batch was generated: every exit of
    // the function from here on closes the batch, whose rest may never be reached.
    bool партия_открыта = false;
    // Texts owned by values in use while the rest of an expression is generated; a failing '?'
    // frees them.
    std::vector<llvm::Value*> временные_тексты;
    std::vector<ВременноеЗначение> временные;
    // Fixed-array indices checked ahead of the statements that use them, with the array's length
    // (index_checks.cpp); compared by structure, so an equal index in a later statement matches.
    std::vector<std::pair<const Выражение*, std::uint64_t>> проверенные_индексы;
    // Structure variables found not null, on every path to the code being generated, since their last
    // assignment: their fields are read without testing again.
    std::vector<std::string> непустые_переменные;
    // Lengths of the texts this function has just built (concatenations, interpolations), by value:
    // such a text is never changed in place, so it is not measured again.
    std::unordered_map<const llvm::Value*, llvm::Value*> длины_новых_текстов;
    // An index a loop's condition has proven in bounds, for the body about to be generated.
    std::optional<std::pair<const Выражение*, std::uint64_t>> проверка_входа_в_тело;
};

struct ОписаниеСтруктуры {
    llvm::StructType* тип = nullptr;
    std::vector<std::string> поля;  // in declaration order; field i is at position i + 2
};

// What a generated function or method takes and gives, by its emitted name: call sites convert
// arguments and count results by the callee's own types.
struct СигнатураВыхода {
    std::vector<Тип> параметры;
    std::optional<Тип> возврат;
};

struct Кодогенератор {
    llvm::LLVMContext& контекст;
    std::unique_ptr<llvm::Module> модуль;
    llvm::IRBuilder<> построитель;
    // Present only in -g builds; declared after the builder so that it goes first.
    std::unique_ptr<ОтладочнаяИнформация> отладка;

    СостояниеФункции функция;
    std::optional<std::string> контракт_возврата;
    КурсорРешений курсор_решений;
    // The place of the `детерминировано` statement being generated in its batch.
    std::optional<МестоВПартии> место_в_партии;
    // Source line of the statement being generated: run-time checks report it.
    std::uint64_t текущая_строка = 0;

    Таблица<std::string, ОписаниеСтруктуры> типы_структур;
    Таблица<ПараИмён, llvm::GlobalVariable*> таблицы_контрактов;
    Таблица<std::string, std::vector<АннотацияТипа>> типы_параметров_функций;  // by emitted name
    Таблица<std::string, std::vector<СигнатураМетодаКонтракта>> методы_контрактов;
    Таблица<std::string, llvm::StructType*> типы_списков;
    Таблица<std::string, llvm::StructType*> типы_словарей;
    Таблица<std::string, СигнатураВыхода> сигнатуры_функций;
    // Per structure, the function that finishes an object whose strong count reached zero; made on
    // first use, after every function of the program is declared.
    Таблица<std::string, llvm::Function*> функции_освобождения;

    // The analyser's tables, handed over by the driver.
    Таблица<std::string, std::vector<ТипПоля>> поля_структур;
    Таблица<ПараИмён, std::string> структуры_из_методов;
    Таблица<std::string, std::string> структуры_из_функций;
    Множество<std::string> функции_с_новым_текстом;
    Множество<ПараИмён> методы_с_новым_текстом;
    Множество<std::string> имена_обобщённых_структур;
    Множество<std::string> имена_обобщённых_функций;
    Таблица<ПараИмён, std::string> имена_функций_модулей;
    Таблица<std::string, std::string> единственный_модуль_функции;
    Таблица<std::string, std::string> реальные_имена;
    Множество<ПараИмён> слабые_поля;

    std::uint64_t счётчик_текстовых_констант = 0;
    std::uint32_t счётчик_параллельных_блоков = 0;
    // Reference counts change with atomic updates when the program starts threads.
    bool атомарные_счётчики = false;
    std::uint32_t счётчик_индексов_для_каждого = 0;

    // Emitted names of the program's own functions and methods; and the entry's name, unless a
    // library is built, so no function of the program takes it.
    Множество<std::string> имена_программы;
    std::optional<std::string> имя_входа;

    // The C type widths of the target: size_t, long and time_t follow it on 32-bit triples.
    llvm::IntegerType* тип_размера = nullptr;

    explicit Кодогенератор(llvm::LLVMContext& контекст);
};

// Creates the context: the module named `имя_модуля` carrying the target's triple and data layout,
// debug information when a source path is given (-g), the runtime interface, and the types of every
// structure. Takes over the hand-over's tables.
Итог<std::unique_ptr<Кодогенератор>, std::string> новый_кодогенератор(
    llvm::LLVMContext& контекст, std::string_view имя_модуля, ПередачаКодогенерации& передача, const ЦельСборки& цель,
    const std::optional<std::string>& путь_отладки = std::nullopt);

// Small services every generator uses.

// True while the builder stands in a block that has no terminator yet.
bool блок_открыт(const Кодогенератор& кг);

// A stack slot at the start of the current function's entry block, so a slot declared in a loop is
// allocated once per call; the builder returns to where it stood.
Итог<llvm::AllocaInst*, std::string> создать_alloca_во_входе(Кодогенератор& кг, llvm::Type* тип,
                                                             std::string_view имя);

// A private constant global "текст_{N}" holding the text and a NUL.
ИтогЗначения создать_текстовую_константу(Кодогенератор& кг, std::string_view текст);

// A C function or runtime global declared in the module, or "внутренняя ошибка: {} не была объявлена".
Итог<llvm::Function*, std::string> функция_среды(Кодогенератор& кг, std::string_view имя);
Итог<llvm::GlobalVariable*, std::string> глобальная_среды(Кодогенератор& кг, std::string_view имя);

// A new block at the end of the current function, or the internal error naming `кто`.
Итог<llvm::BasicBlock*, std::string> новый_блок(Кодогенератор& кг, std::string_view имя, std::string_view кто);

// The next decision of the body being generated.
Итог<РешениеПрисваивания, std::string> следующее_решение(Кодогенератор& кг);

// Scopes of the function being generated.
void открыть_область(Кодогенератор& кг);
// Drops the innermost scope without generating anything; the names it hid mean their outer records again.
void удалить_область(Кодогенератор& кг);
// Enters a variable into the current function, into the innermost scope's list of hidden names.
// Parameters carry their number from 1 for the debugger.
void объявить_переменную(Кодогенератор& кг, const std::string& имя, ЗаписьПеременной запись,
                         unsigned номер_параметра = 0);

// The variable a name means now, or null.
const ЗаписьПеременной* найти_переменную(const Кодогенератор& кг, std::string_view имя);

}  // namespace плома
