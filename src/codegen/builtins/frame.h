// The frame every built-in handler shares: the argument count, the arguments generated left to
// right with their fresh texts freed after their last use, calls of the C functions the runtime
// interface declares (with size_t and long of the target), and the result-value pattern of the
// fallible built-ins.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/context.h"

namespace плома {

ИтогКода проверить_число_аргументов(const std::vector<Выражение>& аргументы, std::size_t число,
                                    std::string_view сообщение);

// The arguments of one call. A fresh text among them is in use until the handler has called
// `освободить_временные`, so a failing '?' in a later argument frees it too.
class АргументыВстроенной {
public:
    АргументыВстроенной(Кодогенератор& кг, const std::vector<Выражение>& выражения) : кг_(кг), выражения_(выражения) {}
    ~АргументыВстроенной();
    АргументыВстроенной(const АргументыВстроенной&) = delete;
    АргументыВстроенной& operator=(const АргументыВстроенной&) = delete;

    // Generates the next argument.
    ИтогЗначения следующий();
    // Argument i widened (or cut) to i64 by its signedness.
    ИтогЗначения следующий_как_i64(std::string_view имя);
    // Stops noting them as in use; the handler frees each once it is done with it.
    void все_сгенерированы();
    // Frees argument i when it is a fresh text (a call of free; the handler chooses where).
    ИтогКода освободить(std::size_t i);

private:
    Кодогенератор& кг_;
    const std::vector<Выражение>& выражения_;
    std::vector<llvm::Value*> значения_;
    std::size_t отмечено_ = 0;
};

// A call of a C function of the runtime interface, which must give a value.
ИтогЗначения вызвать_среду(Кодогенератор& кг, std::string_view функция, std::vector<llvm::Value*> аргументы,
                           std::string_view имя);

// A value of the target's size_t (or long) widened to i64, and an i64 made a size_t.
llvm::Value* в_i64(Кодогенератор& кг, llvm::Value* значение, bool со_знаком, std::string_view имя);
llvm::Value* в_размер(Кодогенератор& кг, llvm::Value* значение, std::string_view имя);

// A loop of an i64 index from 0 while it is below `предел`, over `тело`(index); the builder stands
// in the after block when it returns. The names are the slot's, the blocks' and the instructions'.
struct ИменаОбхода {
    std::string индекс;
    std::string условие;
    std::string тело;
    std::string после;
    std::string текущий;
    std::string есть_ещё;
    std::string следующий;
};
ИтогКода обойти_индексы(Кодогенератор& кг, llvm::Value* предел, const ИменаОбхода& имена,
                        const std::function<ИтогКода(llvm::Value*)>& тело);

// strlen as a 64-bit count.
ИтогЗначения длина_текста(Кодогенератор& кг, llvm::Value* текст, std::string_view имя);

// The result-value pattern: a slot of {i1, T, ptr} in the entry block, a success, a failure and an
// end block; `проверка` chooses success when `проверка_успеха`, failure otherwise. The success
// callback gives the value (the builder stands in the success block), the failure one may free
// what the failure leaves behind; the failure carries the constant message.
struct ИменаРезультата {
    const char* слот;
    const char* успех;
    const char* ошибка;
    const char* конец;
    const char* итог = "итоговый_результат";
};
ИтогЗначения построить_результат(Кодогенератор& кг, const ИменаРезультата& имена, llvm::Type* тип_значения,
                                 llvm::Value* проверка, bool проверка_успеха,
                                 const std::function<ИтогЗначения()>& при_успехе,
                                 const std::function<ИтогКода()>& при_ошибке, std::string_view сообщение);

}  // namespace плома
