// Binary operators. Integer operators on беззнак operands use the unsigned instructions; division
// and remainder check the divisor at run time, and the smallest integer divided by −1 wraps instead
// of trapping; shift counts are taken modulo the width, as the hardware does.
#include "codegen/operators.h"

#include "codegen/contracts.h"
#include "codegen/expressions.h"
#include "codegen/runtime.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

using О = БинарныйОператор;

// Division and remainder: the divisor −1 is replaced by 1 for the instruction and the result fixed
// up, so INT_MIN / −1 gives INT_MIN and INT_MIN % −1 gives 0.
llvm::Value* знаковое_деление(llvm::IRBuilder<>& п, llvm::Value* делимое, llvm::Value* делитель, bool остаток) {
    // Operands share one type, so the divisor's type also serves for the constants and the result.
    llvm::Type* тип = делитель->getType();
    // A constant divisor other than −1 (the common `% 1000`) needs no fix-up.
    if (const auto* постоянный = llvm::dyn_cast<llvm::ConstantInt>(делитель); постоянный && !постоянный->isMinusOne())
        return остаток ? п.CreateSRem(делимое, делитель, "остаток") : п.CreateSDiv(делимое, делитель, "частное");
    // Made at run time for a divisor that is not constant, and also for the constant −1, which the
    // shortcut above leaves out.
    llvm::Value* минус_один = п.CreateICmpEQ(делитель, llvm::ConstantInt::getSigned(тип, -1), "делитель_минус_один");
    // The divisor must be replaced before the instruction, not the result after it: in LLVM the
    // signed division of the smallest integer by −1 is undefined, even if its result is then
    // discarded.
    llvm::Value* безопасный = п.CreateSelect(минус_один, llvm::ConstantInt::get(тип, 1), делитель);
    if (остаток) {
        llvm::Value* значение = п.CreateSRem(делимое, безопасный);
        // Every integer is divisible by −1, so the remainder is 0 whatever the dividend.
        return п.CreateSelect(минус_один, llvm::ConstantInt::get(тип, 0), значение, "остаток");
    }
    llvm::Value* значение = п.CreateSDiv(делимое, безопасный);
    // For 7 / −1 the instruction computes 7 / 1 = 7, which is dropped, and the negation −7 is
    // chosen. In 8 bits, −128 negated wraps to −128. The negation carries no overflow flag, which
    // keeps that wrap defined.
    return п.CreateSelect(минус_один, п.CreateNeg(делимое), значение, "частное");
}

// Both operands must have the same integer type. LLVM integers have no sign of their own, so
// `беззнаковые` chooses the instruction wherever the sign matters: division, remainder, ordering
// and right shift. Addition, subtraction, multiplication and equality give the same bits either
// way.
ИтогЗначения целая_операция(Кодогенератор& кг, llvm::Value* л, О оператор, llvm::Value* пр, bool беззнаковые) {
    llvm::IRBuilder<>& п = кг.построитель;
    switch (оператор) {
        // No overflow flags are set on the sum, difference or product, so overflow wraps: in 8
        // bits, 127 + 1 gives −128 when read as signed.
        case О::Плюс: return п.CreateAdd(л, пр, "сумма");
        case О::Минус: return п.CreateSub(л, пр, "разность");
        case О::Умножить: return п.CreateMul(л, пр, "произведение");
        case О::Разделить:
        case О::Остаток: {
            // The check must be emitted before the instruction, as a zero divisor is undefined in
            // LLVM for both signed and unsigned division.
            if (ИтогКода проверка = проверить_делитель(кг, пр); !проверка) return неудача(std::move(проверка).ошибка());
            const bool остаток = оператор == О::Остаток;
            // Unsigned division has no overflowing case, so once the divisor has been checked the
            // plain instruction is enough.
            if (беззнаковые) return остаток ? п.CreateURem(л, пр, "остаток") : п.CreateUDiv(л, пр, "частное");
            return знаковое_деление(п, л, пр, остаток);
        }
        case О::Равно: return п.CreateICmpEQ(л, пр, "равно");
        case О::НеРавно: return п.CreateICmpNE(л, пр, "неравно");
        // The same bits order differently: 8-bit 255 and 1 compare as 255 > 1 without a sign and
        // as −1 < 1 with one.
        case О::Меньше: return беззнаковые ? п.CreateICmpULT(л, пр, "меньше") : п.CreateICmpSLT(л, пр, "меньше");
        case О::Больше: return беззнаковые ? п.CreateICmpUGT(л, пр, "больше") : п.CreateICmpSGT(л, пр, "больше");
        case О::МеньшеРавно:
            return беззнаковые ? п.CreateICmpULE(л, пр, "меньше_равно") : п.CreateICmpSLE(л, пр, "меньше_равно");
        case О::БольшеРавно:
            return беззнаковые ? п.CreateICmpUGE(л, пр, "больше_равно") : п.CreateICmpSGE(л, пр, "больше_равно");
        case О::И: return п.CreateAnd(л, пр, "и");
        case О::Или: return п.CreateOr(л, пр, "или");
        case О::БитИ: return п.CreateAnd(л, пр, "бит_и");
        case О::БитИли: return п.CreateOr(л, пр, "бит_или");
        case О::БитИскл: return п.CreateXor(л, пр, "бит_искл");
        case О::СдвигВлево:
        case О::СдвигВправо: {
            const unsigned ширина = л->getType()->getIntegerBitWidth();
            // An LLVM shift by the width or more gives no usable value, so the count is masked
            // first. For 32 bits the mask is 31: a count of 33 shifts by 1, and −1 shifts by 31.
            // Masking equals the modulo only while the width is a power of two.
            llvm::Value* сдвиг = п.CreateAnd(пр, llvm::ConstantInt::get(пр->getType(), ширина - 1), "величина_сдвига");
            if (оператор == О::СдвигВлево) return п.CreateShl(л, сдвиг, "сдвиг_влево");
            // The unsigned shift fills with zeros, the signed one with the sign bit: 8-bit −8
            // shifted right by 1 gives −4, whereas the same bits taken as 248 give 124.
            return беззнаковые ? п.CreateLShr(л, сдвиг, "сдвиг_вправо") : п.CreateAShr(л, сдвиг, "сдвиг_вправо");
        }
    }
    return неудача(std::string("ошибка генерации бинарной операции: неизвестный оператор"));
}

// A new buffer with both texts one after the other. Lengths are the target's size_t.
ИтогЗначения склеить_тексты(Кодогенератор& кг, llvm::Value* л, llvm::Value* пр) {
    auto strlen = функция_среды(кг, "strlen");
    if (!strlen) return неудача(std::move(strlen).ошибка());
    auto memcpy = функция_среды(кг, "memcpy");
    if (!memcpy) return неудача(std::move(memcpy).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    // Both lengths are measured before the allocation because its size depends on them. For "ab"
    // and "cde" they are 2 and 3, the sum is 5 and the buffer takes 6 bytes, one of them for the
    // final zero.
    llvm::Value* длина_л = измерить_текст(кг, л, "длина_л");
    llvm::Value* длина_п = измерить_текст(кг, пр, "длина_п");
    llvm::Value* сумма = п.CreateAdd(длина_л, длина_п, "сумма_длин");
    llvm::Value* размер = п.CreateAdd(сумма, llvm::ConstantInt::get(кг.тип_размера, 1), "размер_буфера");
    ИтогЗначения буфер = выделить_память(кг, "malloc", {размер}, "новый_текст");
    if (!буфер) return буфер;
    // The left text is copied without its zero, since the right text starts at exactly that place.
    п.CreateCall(*memcpy, {*буфер, л, длина_л}, "memcpy_л");
    llvm::Value* адрес = п.CreateGEP(п.getInt8Ty(), *буфер, длина_л, "адрес_после_л");
    // The right text brings its own zero along, which ends the joined text: in the example, 4
    // bytes are copied to offset 2 and fill the buffer exactly.
    llvm::Value* с_нулём = п.CreateAdd(длина_п, llvm::ConstantInt::get(кг.тип_размера, 1), "длина_п_с_нулём");
    п.CreateCall(*memcpy, {адрес, пр, с_нулём}, "memcpy_п");
    // The recorded length leaves out the final zero, 5 in the example and not the buffer's 6.
    запомнить_длину_текста(кг, *буфер, сумма);
    return буфер;
}

}  // namespace

// Operands must already have one common floating type, as nothing is converted here. Unlike the
// integer path there is no divisor check: floating division by zero is defined and gives an
// infinity or NaN.
ИтогЗначения сгенерировать_дробную_операцию(Кодогенератор& кг, llvm::Value* л, llvm::Value* пр, О оператор) {
    llvm::IRBuilder<>& п = кг.построитель;
    switch (оператор) {
        case О::Плюс: return п.CreateFAdd(л, пр, "дробная_сумма");
        case О::Минус: return п.CreateFSub(л, пр, "дробная_разность");
        case О::Умножить: return п.CreateFMul(л, пр, "дробное_произведение");
        case О::Разделить: return п.CreateFDiv(л, пр, "дробное_частное");
        case О::Остаток: return п.CreateFRem(л, пр, "дробный_остаток");
        case О::Равно: return п.CreateFCmpOEQ(л, пр, "дробное_равно");
        case О::НеРавно: return п.CreateFCmpONE(л, пр, "дробное_неравно");
        // The ordered comparison is false as soon as one operand is NaN, so neither x < NaN nor x
        // >= NaN holds.
        case О::Меньше: return п.CreateFCmpOLT(л, пр, "дробное_меньше");
        case О::Больше: return п.CreateFCmpOGT(л, пр, "дробное_больше");
        case О::МеньшеРавно: return п.CreateFCmpOLE(л, пр, "дробное_меньше_равно");
        case О::БольшеРавно: return п.CreateFCmpOGE(л, пр, "дробное_больше_равно");
        case О::И:
        case О::Или:
            return неудача(сообщение("оператор {} не применим к дробным числам (только к 'верно')",
                                     {отладочный_текст(оператор)}));
        // Bit operators and shifts end here, with a message that points to integers.
        default:
            return неудача(сообщение("оператор {} не применим к дробным числам (только к целым)",
                                     {отладочный_текст(оператор)}));
    }
}

// Works on two pointers to zero-terminated texts and frees neither; сгенерировать_бинарное does
// that afterwards, as it knows which operands were temporary.
ИтогЗначения сгенерировать_текстовую_операцию(Кодогенератор& кг, llvm::Value* л, О оператор, llvm::Value* пр) {
    if (оператор == О::Равно || оператор == О::НеРавно) {
        auto strcmp = функция_среды(кг, "strcmp");
        if (!strcmp) return неудача(std::move(strcmp).ошибка());
        llvm::IRBuilder<>& п = кг.построитель;
        // Contents are compared, because equal texts may lie in different buffers. Only zero or
        // non-zero counts; the sign of the result is not used.
        llvm::Value* сравнение = п.CreateCall(*strcmp, {л, пр}, "strcmp_вызов");
        llvm::Value* ноль = п.getInt32(0);
        return оператор == О::Равно ? п.CreateICmpEQ(сравнение, ноль, "текст_сравнение")
                                    : п.CreateICmpNE(сравнение, ноль, "текст_сравнение");
    }
    // The joined text is a new buffer that shares nothing with the operands, so they can be freed
    // while the result lives on.
    if (оператор == О::Плюс) return склеить_тексты(кг, л, пр);
    return неудача(сообщение("оператор {} не применим к тексту — для текста поддержаны только '+' (склейка) и '==', "
                             "'!=' (сравнение содержимого)",
                             {отладочный_текст(оператор)}));
}

// Generates left before right, then lets the LLVM types of the two values choose between text,
// floating and integer code.
ИтогЗначения сгенерировать_бинарное(Кодогенератор& кг, const Выражение::Бинарное& бинарное) {
    const auto вид = static_cast<ВидТипа>(бинарное.левое->вид_типа);
    // This must come before any operand is generated: сравнить_объекты receives the whole
    // expression, and later object pointers could no longer be told from texts.
    if (вид == ВидТипа::Структура || вид == ВидТипа::Контракт) return сравнить_объекты(кг, бинарное);
    ИтогЗначения левое = сгенерировать_выражение(кг, *бинарное.левое);
    if (!левое) return левое;
    // A fresh left text is in use while the right operand is generated.
    const std::size_t отмечено = отметить_временное(кг, *бинарное.левое, *левое);
    ИтогЗначения правое = сгенерировать_выражение(кг, *бинарное.правое);
    // The mark is taken off before the error test, so it is gone on both paths. After success the
    // left text is freed explicitly below.
    снять_временные(кг, отмечено);
    if (!правое) return правое;
    llvm::Type* тип_л = (*левое)->getType();
    llvm::Type* тип_п = (*правое)->getType();
    // With structures and contracts gone, two pointers are treated as texts here.
    if (тип_л->isPointerTy() && тип_п->isPointerTy()) {
        ИтогЗначения итог = сгенерировать_текстовую_операцию(кг, *левое, бинарное.оператор, *правое);
        if (!итог) return итог;
        // Operands are freed only now, when the comparison has its number or the joined buffer its
        // copies. Freeing them earlier would let strcmp or memcpy read released memory.
        if (ИтогКода освобождение = освободить_временный_текст(кг, *бинарное.левое, *левое); !освобождение)
            return неудача(std::move(освобождение).ошибка());
        if (ИтогКода освобождение = освободить_временный_текст(кг, *бинарное.правое, *правое); !освобождение)
            return неудача(std::move(освобождение).ошибка());
        return итог;
    }
    if (тип_л->isFloatingPointTy() || тип_п->isFloatingPointTy())
        return сгенерировать_дробную_операцию(кг, *левое, *правое, бинарное.оператор);
    // LLVM keeps one object per integer width in a context, so comparing the type pointers
    // compares the widths. An i32 with an i64 is refused here, since the instructions below need
    // equal types.
    if (!тип_л->isIntegerTy() || тип_л != тип_п)
        return неудача(сообщение("внутренняя ошибка: операнды оператора {} разных или нечисловых типов — семантика должна "
                                 "была отклонить это раньше",
                                 {отладочный_текст(бинарное.оператор)}));
    // верно orders like its value, нет before да: one bit compared without a sign.
    const bool беззнаковые =
        беззнаковое(*бинарное.левое) || беззнаковое(*бинарное.правое) || тип_л->isIntegerTy(1);
    // One unsigned operand is enough to make the whole operation unsigned.
    return целая_операция(кг, *левое, бинарное.оператор, *правое, беззнаковые);
}

}  // namespace плома
