// Console built-ins: вывести and прочитать_строку.
#include "codegen/builtins/builtins.h"

#include <llvm/Support/raw_ostream.h>

#include "codegen/builtins/frame.h"
#include "codegen/expressions.h"
#include "codegen/runtime.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

// Gives LLVM's own spelling of a type, such as i32 or ptr, for use in an error message.
std::string описание_типа(llvm::Type* тип) {
    std::string текст;
    llvm::raw_string_ostream поток(текст);
    тип->print(поток);
    return поток.str();
}

}  // namespace

ИтогЗначения сгенерировать_вывод(Кодогенератор& кг, const std::vector<Выражение>& аргументы) {
    // Checked before anything is generated; the front() below also relies on there being an
    // argument.
    if (аргументы.size() != 1) return неудача(std::string("вывести(...) сейчас поддерживает ровно один аргумент"));
    auto printf = функция_среды(кг, "printf");
    if (!printf) return неудача(std::move(printf).ошибка());
    АргументыВстроенной а(кг, аргументы);
    ИтогЗначения значение = а.следующий();
    if (!значение) return значение;
    а.все_сгенерированы();
    llvm::IRBuilder<>& п = кг.построитель;
    // The LLVM type picks the format, not the type of the language, so every pointer is printed as
    // a zero-terminated text.
    llvm::Type* тип = (*значение)->getType();
    const char* формат = nullptr;
    llvm::Value* напечатать = *значение;
    if (тип->isFloatingPointTy()) {
        формат = "%f\n";
        // LLVM does not apply C's promotion of variadic arguments, so a narrower float has to be
        // widened to double by hand, or printf would read the wrong bits.
        if (!тип->isDoubleTy())
            напечатать = п.CreateFPExt(напечатать, п.getDoubleTy(), "дробное_расширенное_для_вывести");
    } else if (тип->isIntegerTy()) {
        // printf reads a 64-bit integer: narrower ones widen by their signedness (верно to 0 or 1).
        const bool беззнаковое_значение = беззнаковое(аргументы.front());
        // Only a full 64-bit unsigned value needs %llu. A narrower one is zero-extended and fits
        // the signed range: an unsigned 32-bit 4294967295 prints the same with %lld.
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
    // The argument is released only after printf has read it, since it may be a text.
    if (ИтогКода освобождение = а.освободить(0); !освобождение) return неудача(std::move(освобождение).ошибка());
    return static_cast<llvm::Value*>(п.getInt32(0));
}

// One line of standard input, at most 1023 bytes, without its line feed. The stream is opened on
// first use and kept for the rest of the program.
ИтогЗначения сгенерировать_прочитать_строку(Кодогенератор& кг) {
    llvm::IRBuilder<>& п = кг.построитель;
    // The size includes the zero byte fgets writes, hence 1023 bytes of input. A longer line is
    // not lost: 1500 characters come as 1023 and then, on the next call, 477.
    const std::uint64_t размер = 1024;
    // Allocated before the branch, so the pointer is available in every block that follows.
    ИтогЗначения буфер = выделить_память(кг, "malloc", {llvm::ConstantInt::get(кг.тип_размера, размер)}, "строка_буфер");
    if (!буфер) return буфер;
    auto поток = глобальная_среды(кг, "глобальный_поток_ввода");
    if (!поток) return неудача(std::move(поток).ошибка());
    llvm::Value* текущий = п.CreateLoad(п.getPtrTy(), *поток, "текущий_поток_ввода");
    llvm::Value* не_создан = п.CreateIsNull(текущий, "поток_не_создан");
    llvm::Function* функция = кг.функция.текущая_функция;
    if (!функция) return неудача(std::string("внутренняя ошибка: 'прочитать_строку' вызван вне тела функции"));
    llvm::BasicBlock* создать = llvm::BasicBlock::Create(кг.контекст, "создать_поток_ввода", функция);
    llvm::BasicBlock* готов = llvm::BasicBlock::Create(кг.контекст, "поток_ввода_готов", функция);
    // The test runs in the finished program at each call; only a null global leads through the
    // creating block.
    п.CreateCondBr(не_создан, создать, готов);

    п.SetInsertPoint(создать);
    ИтогЗначения режим = создать_текстовую_константу(кг, "r");
    if (!режим) return режим;
    ИтогЗначения новый = вызвать_среду(кг, "fdopen", {п.getInt32(0), *режим}, "новый_поток_ввода");
    if (!новый) return новый;
    // Kept in the global because the stream buffers ahead: a new one for each call would lose
    // input already taken from the descriptor.
    п.CreateStore(*новый, *поток);
    п.CreateBr(готов);

    п.SetInsertPoint(готов);
    // Loaded again because the earlier load is null on the path that has just created the stream.
    // Both paths leave the stream in the global, so no phi is needed.
    llvm::Value* итоговый = п.CreateLoad(п.getPtrTy(), *поток, "поток_ввода_итоговый");
    ИтогЗначения прочитано =
        вызвать_среду(кг, "fgets", {*буфер, п.getInt32(static_cast<std::uint32_t>(размер)), итоговый}, "fgets_вызов");
    if (!прочитано) return прочитано;
    return построить_результат(
        кг,
        {"прочитать_строку_результат", "прочитать_строку_успех", "прочитать_строку_ошибка", "прочитать_строку_конец"},
        п.getPtrTy(), п.CreateIsNull(*прочитано, "не_удалось"), false,
        [&]() -> ИтогЗначения {
            // The length is measured in the success callback, because after a failed fgets the
            // buffer may hold no terminated text.
            ИтогЗначения длина = длина_текста(кг, *буфер, "длина_прочитанной_строки");
            if (!длина) return длина;
            llvm::Value* есть_символы = п.CreateICmpUGT(*длина, п.getInt64(0), "есть_символы");
            llvm::Value* минус_один = п.CreateSub(*длина, п.getInt64(1), "длина_минус_один");
            // A zero byte at the start of the input gives length 0; index 0 then keeps the load
            // inside the buffer where -1 would not.
            llvm::Value* индекс = п.CreateSelect(есть_символы, минус_один, п.getInt64(0), "индекс_последнего_байта");
            llvm::Value* адрес = п.CreateGEP(п.getInt8Ty(), *буфер, индекс, "адрес_последнего_байта");
            llvm::Value* последний = п.CreateLoad(п.getInt8Ty(), адрес, "последний_байт");
            llvm::Value* перевод = п.CreateICmpEQ(последний, п.getInt8(10), "это_перевод_строки");
            llvm::Value* обрезать = п.CreateAnd(есть_символы, перевод, "нужно_обрезать");
            // The store is unconditional and writes the same byte back when there is nothing to
            // cut, as for a last line without a line feed. For "ab\n" the length is 3, byte 2 is
            // 10 and becomes 0, leaving "ab"; a carriage return before it would stay.
            п.CreateStore(п.CreateSelect(обрезать, п.getInt8(0), последний, "новое_значение_последнего_байта"), адрес);
            // The buffer itself becomes the value of the result, so it is not freed on this path.
            return буфер;
        },
        // At the end of the input the buffer holds nothing anybody reads.
        [&] { return освободить_текст(кг, *буфер); }, "не удалось прочитать строку (конец ввода)");
}

}  // namespace плома
