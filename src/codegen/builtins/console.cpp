// Console built-ins: вывести.
#include "codegen/builtins/builtins.h"

#include <llvm/Support/raw_ostream.h>

#include "codegen/expressions.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

std::string описание_типа(llvm::Type* тип) {
    std::string текст;
    llvm::raw_string_ostream поток(текст);
    тип->print(поток);
    return поток.str();
}

}  // namespace

ИтогЗначения сгенерировать_вывод(Кодогенератор& кг, const std::vector<Выражение>& аргументы) {
    if (аргументы.size() != 1) return неудача(std::string("вывести(...) сейчас поддерживает ровно один аргумент"));
    auto printf = функция_среды(кг, "printf");
    if (!printf) return неудача(std::move(printf).ошибка());
    ИтогЗначения значение = сгенерировать_выражение(кг, аргументы.front());
    if (!значение) return значение;
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Type* тип = (*значение)->getType();
    const char* формат = nullptr;
    llvm::Value* напечатать = *значение;
    if (тип->isFloatingPointTy()) {
        формат = "%f\n";
        if (!тип->isDoubleTy()) напечатать = п.CreateFPExt(напечатать, п.getDoubleTy(), "дробное_расширенное_для_вывести");
    } else if (тип->isIntegerTy()) {
        // printf reads a 64-bit integer: narrower ones widen by their signedness (верно to 0 or 1).
        const bool беззнаковое_значение = беззнаковое(аргументы.front());
        формат = беззнаковое_значение && тип->isIntegerTy(64) ? "%llu\n" : "%lld\n";
        if (!тип->isIntegerTy(64))
            напечатать = п.CreateIntCast(напечатать, п.getInt64Ty(), !беззнаковое_значение && !тип->isIntegerTy(1),
                                         "целое_расширенное_для_вывести");
    } else if (тип->isPointerTy()) {
        формат = "%s\n";
    } else {
        return неудача(сообщение("вывести(...) пока поддерживает только текст, целое или дробное число, получен тип {}",
                                 {описание_типа(тип)}));
    }
    ИтогЗначения строка_формата = создать_текстовую_константу(кг, формат);
    if (!строка_формата) return строка_формата;
    п.CreateCall(*printf, {*строка_формата, напечатать}, "вывести_вызов");
    return static_cast<llvm::Value*>(п.getInt32(0));
}

}  // namespace плома
