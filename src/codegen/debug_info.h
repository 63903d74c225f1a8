// DWARF debug information of `-g` builds: the compile unit of the main file, one subprogram per
// generated function in the file it was written in, a line location per statement and a description of every variable kept in a
// stack slot, so that a debugger breaks at a `.код` line and prints locals. Without `-g` the context
// carries no `ОтладочнаяИнформация` and every operation here does nothing.
#pragma once

#include <llvm/IR/DIBuilder.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace плома {

struct Кодогенератор;
struct ЗаписьПеременной;

struct ОтладочнаяИнформация {
    llvm::DISubprogram* текущая_подпрограмма = nullptr;
    std::unique_ptr<llvm::DIBuilder> построитель_отладки;
    llvm::DICompileUnit* единица_компиляции = nullptr;
    llvm::DIFile* файл_отладки = nullptr;
    // The loaded files by their number in a declaration's position; the first is `файл_отладки`.
    std::vector<llvm::DIFile*> файлы;
    // Types of described variables, by LLVM size in bits and DWARF encoding.
    std::map<std::pair<std::uint64_t, unsigned>, llvm::DIType*> типы;
    llvm::DIType* тип_текста = nullptr;
    bool завершена = false;

    ОтладочнаяИнформация() = default;
    ОтладочнаяИнформация(const ОтладочнаяИнформация&) = delete;
    ОтладочнаяИнформация& operator=(const ОтладочнаяИнформация&) = delete;
    // The builder is finalised before it goes, also when code generation ended with an error.
    ~ОтладочнаяИнформация();
};

// The module flag "Debug Info Version", the compile unit and the file of the main source file.
void включить_отладку(Кодогенератор& кг, std::string_view путь_к_исходнику);

// The files of the imported modules, numbered from 1 in loading order: a relative path is taken from
// the main file's folder, and names the file as a debugger shows it.
void указать_файлы_модулей(Кодогенератор& кг, const std::vector<std::string>& пути);

// Attaches a subprogram to `функция`, described in the file numbered `файл` (0 the main file), makes it current and puts the builder's location at its line.
// Every generated function passes here before its first instruction; without debug information the
// builder's location is only cleared, so nothing of the previous function is carried over.
void создать_подпрограмму_отладки(Кодогенератор& кг, std::string_view имя, std::uint64_t строка,
                                  std::size_t число_параметров, llvm::Function* функция, std::uint32_t файл = 0);

// The builder's location moves to a statement's line inside the current subprogram.
void отметить_строку_отладки(Кодогенератор& кг, std::uint64_t строка);

// Describes a variable whose record has just been entered; parameters are numbered from 1, other
// variables carry 0. Only values a debugger can show by themselves are described: numbers, верно
// and texts.
void описать_переменную_отладки(Кодогенератор& кг, const std::string& имя, const ЗаписьПеременной& запись,
                                unsigned номер_параметра);

// Finalises the DWARF builder, once: later calls do nothing. Before that, an instruction that
// carries the location of another function's subprogram loses it (a function without a subprogram
// keeps none), so the module verifies whatever generator left a location behind.
void завершить_отладку(Кодогенератор& кг);

}  // namespace плома
