// The runtime interface every generated module has: the C library and POSIX thread functions it
// declares, the globals it defines, the C entry around `главная`, and the one path by which a
// failed run-time check ends the program.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "codegen/context.h"

namespace плома {

// Every function and global that code generation makes on its own, and may later look up by name,
// bears this prefix; no function of the program may (the clash refusal checks it), so a helper made
// after the program's declarations never meets one of them.
inline constexpr std::string_view префикс_служебных_имён = "ploma_";

// Declares the C functions and defines the runtime globals, in a fixed order. The C types follow
// the target: size_t, long and time_t are 32-bit on 32-bit x86.
void объявить_интерфейс_среды(Кодогенератор& кг);

// "main" (or "SDL_main" for an Android shared library) storing argc and argv, initialising the
// scheduler's mutex and condition and returning what `главная` returns, cut to 32 bits.
ИтогКода сгенерировать_обёртку_main(Кодогенератор& кг, const std::vector<Объявление>& программа, bool android_so);

// Run-time checks. A failure flushes standard output, prints one line naming the source line of
// the statement being generated to the error stream and ends the program with exit code 1.
// `беззнаковый`: the index was an unsigned 64-bit value, and its message prints it so.
ИтогКода проверить_индекс(Кодогенератор& кг, llvm::Value* индекс, std::uint64_t длина, bool беззнаковый);
// The same for an index that can be computed once more: the failure block computes it again for
// the message, so at -O0 the checked value is not spilled to reach that block.
ИтогКода проверить_индекс(Кодогенератор& кг, llvm::Value* индекс, std::uint64_t длина, bool беззнаковый,
                          const std::function<ИтогЗначения()>& индекс_заново);
// Ends the current block with the failure of that check, as it reports it at line `строка`.
void отказать_по_индексу(Кодогенератор& кг, llvm::Value* индекс, std::uint64_t длина, bool беззнаковый,
                         std::uint64_t строка);
ИтогКода проверить_делитель(Кодогенератор& кг, llvm::Value* делитель);
// An i64 index of a list (or of a dictionary's entries) against its i64 size.
// `освобождён` emits, in the failure's cold block, the test that the container was freed (its size
// then reads 0), which is reported as such rather than as an index out of range.
ИтогКода проверить_индекс_контейнера(Кодогенератор& кг, llvm::Value* индекс, llvm::Value* размер, bool словарь,
                                     bool беззнаковый, const std::function<llvm::Value*()>& освобождён);
// A new object's memory: malloc gave null.
ИтогКода проверить_память(Кодогенератор& кг, llvm::Value* указатель);
// The object a weak field refers to, used as a value: its strong count is 0.
ИтогКода проверить_слабую_ссылку(Кодогенератор& кг, llvm::Value* сильный_счётчик);
// An object, contract or container about to be read: null is the value of a failed result.
ИтогКода проверить_значение_неудачи(Кодогенератор& кг, llvm::Value* ссылка);
// A list or dictionary used after its освободить: `освобождён` is its dead mark.
ИтогКода проверить_контейнер_жив(Кодогенератор& кг, llvm::Value* освобождён, bool словарь);
// An i64 byte index of a text, which may be its length (the terminating 0) but not beyond.
ИтогКода проверить_байт_текста(Кодогенератор& кг, llvm::Value* текст, llvm::Value* индекс);

// A call of an allocating C function of the runtime interface (malloc, realloc, strdup) whose null
// result stops the program with "не хватило памяти" at the current source line.
ИтогЗначения выделить_память(Кодогенератор& кг, std::string_view функция, std::vector<llvm::Value*> аргументы,
                             std::string_view имя);
// pthread_create's result code: a thread that could not start stops the program.
ИтогКода проверить_запуск_потока(Кодогенератор& кг, llvm::Value* код);

}  // namespace плома
