// Numeric conversions and values made for their place.
#include "codegen/casts.h"

#include <llvm/IR/Intrinsics.h>

#include <cmath>

#include "codegen/expressions.h"
#include "codegen/results.h"
#include "codegen/types.h"

namespace плома {

namespace {

// The saturating conversion to a signed integer in plain instructions: its intrinsic sends the call
// through the slow instruction selector at -O0, these go through the fast one. Where fptosi gives
// poison (NaN, a value beyond the range), a select takes a constant in its place.
llvm::Value* в_знаковое_с_насыщением(llvm::IRBuilder<>& п, llvm::Value* значение, llvm::Type* цель) {
    // For an 8-bit target the bounds are 128.0 and -128.0. The upper one is the first value past
    // the range rather than the maximum itself: a power of two is exact in floating point, while a
    // 64-bit maximum would be rounded.
    const unsigned ширина = цель->getIntegerBitWidth();
    llvm::Type* тип = значение->getType();
    llvm::Constant* верх = llvm::ConstantFP::get(тип, std::ldexp(1.0, static_cast<int>(ширина) - 1));
    llvm::Constant* низ = llvm::ConstantFP::get(тип, -std::ldexp(1.0, static_cast<int>(ширина) - 1));
    llvm::Value* усечённое = п.CreateFPToSI(значение, цель, "приведение_float_в_целое");
    // An ordered comparison is false for NaN, so NaN passes this select and the next one still
    // carrying the poison of fptosi.
    llvm::Value* итог = п.CreateSelect(п.CreateFCmpOGE(значение, верх),
                                       llvm::ConstantInt::get(цель, llvm::APInt::getSignedMaxValue(ширина)), усечённое);
    итог = п.CreateSelect(п.CreateFCmpOLT(значение, низ),
                          llvm::ConstantInt::get(цель, llvm::APInt::getSignedMinValue(ширина)), итог);
    // Comparing the value with itself as unordered is true just for NaN. This select has to come
    // last, because it drops whatever the two earlier ones passed on; a select is not poisoned by
    // the arm it does not choose.
    return п.CreateSelect(п.CreateFCmpUNO(значение, значение), llvm::ConstantInt::get(цель, 0), итог);
}

}  // namespace

// The branch is chosen by the LLVM type of the value. LLVM integers carry no sign, so the source's
// signedness has to come from the caller; it plays no part when the source is floating.
ИтогЗначения сгенерировать_приведение(Кодогенератор& кг, llvm::Value* значение, const ЦельПриведения& цель,
                                      bool беззнаковый_источник) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Type* источник = значение->getType();
    if (источник->isIntegerTy()) {
        if (цель.дробное) {
            // The same eight bits give 200.0 when read as unsigned and -56.0 when read as signed.
            return беззнаковый_источник ? п.CreateUIToFP(значение, цель.тип, "приведение_int_в_float")
                                        : п.CreateSIToFP(значение, цель.тип, "приведение_int_в_float");
        }
        // верно is one bit with no sign: it widens to 0 or 1.
        const bool расширить_нулями = беззнаковый_источник || источник->isIntegerTy(1);
        // The flag matters just for widening: a byte of all ones becomes 255 with zero extension
        // and -1 with sign extension. Equal widths return the value itself, and narrowing drops
        // the high bits.
        return п.CreateIntCast(значение, цель.тип, !расширить_нулями, "приведение_int");
    }
    if (источник->isFloatingPointTy()) {
        if (цель.дробное) return п.CreateFPCast(значение, цель.тип, "приведение_float");
        // Saturating: a value beyond the target's range gives its nearest end and NaN gives 0, where
        // plain fptosi/fptoui would give poison.
        if (!цель.беззнаковое) return в_знаковое_с_насыщением(п, значение, цель.тип);
        // The intrinsic is overloaded on both the result and the source type, so both are listed.
        // For an 8-bit target 300.0 gives 255 and -3.7 gives 0.
        return п.CreateIntrinsic(llvm::Intrinsic::fptoui_sat, {цель.тип, источник}, {значение}, nullptr,
                                 "приведение_float_в_беззнаковое");
    }
    return неудача(std::string("приведение типа применимо только к числовым значениям"));
}

ИтогЗначения привести_для_записи(Кодогенератор& кг, llvm::Value* значение, bool беззнаковое, llvm::Type* цель) {
    llvm::Type* тип = значение->getType();
    // Tested first so that a value which already is the expected optional is stored as it stands,
    // not wrapped a second time.
    if (тип == цель) return значение;
    const bool число = тип->isIntegerTy() || тип->isFloatingPointTy();
    if (число && (цель->isIntegerTy() || цель->isFloatingPointTy()))
        return сгенерировать_приведение(кг, значение, ЦельПриведения{цель, цель->isFloatingPointTy(), false}, беззнаковое);
    // A plain value where an optional is expected: present.
    auto* опциональный = llvm::dyn_cast<llvm::StructType>(цель);
    // An optional is recognised by shape: an unnamed structure of one bit and a value. Program
    // structures are created with names, so isLiteral keeps them out.
    if (опциональный && опциональный->isLiteral() && опциональный->getNumElements() == 2 &&
        опциональный->getElementType(0)->isIntegerTy(1)) {
        // The content is converted first, by the same rules. A 32-bit 5 for an optional 64-bit
        // place is widened to 64 bits and then stored as {true, 5}; a nested optional gets one
        // layer from each recursive call.
        ИтогЗначения содержимое = привести_для_записи(кг, значение, беззнаковое, опциональный->getElementType(1));
        if (!содержимое) return содержимое;
        llvm::IRBuilder<>& п = кг.построитель;
        llvm::Value* итог = п.CreateInsertValue(llvm::UndefValue::get(опциональный), п.getTrue(), 0, "опц_есть");
        return п.CreateInsertValue(итог, *содержимое, 1, "опц_значение");
    }
    return значение;
}

ИтогЗначения сгенерировать_значение_для(Кодогенератор& кг, const Выражение& выражение, llvm::Type* цель) {
    llvm::IRBuilder<>& п = кг.построитель;
    // Expressions whose form depends on the receiving type are handled before the general path,
    // which generates a value without knowing its place. When the target does not have the
    // matching shape, control falls through to that path.
    if (std::holds_alternative<Выражение::НеуказаноЛит>(выражение.вид)) {
        auto* опциональный = llvm::dyn_cast<llvm::StructType>(цель);
        if (опциональный && опциональный->getNumElements() == 2) {
            llvm::Value* итог = п.CreateInsertValue(llvm::UndefValue::get(опциональный), п.getFalse(), 0, "опц_есть");
            // The content stays undefined, so a reader must test the flag before using it.
            return п.CreateInsertValue(итог, llvm::UndefValue::get(опциональный->getElementType(1)), 1, "опц_значение");
        }
    }
    // успех and ошибка take the value type of the result that receives them.
    if (auto* результат = llvm::dyn_cast<llvm::StructType>(цель); результат && результат->getNumElements() == 3) {
        if (const auto* успех = std::get_if<Выражение::Успех>(&выражение.вид))
            return сгенерировать_выражение_успеха(кг, *успех, результат);
        if (const auto* ошибка = std::get_if<Выражение::Ошибка>(&выражение.вид))
            return сгенерировать_выражение_ошибки(кг, *ошибка, результат);
    }
    if (const auto* литерал = std::get_if<Выражение::МассивЛит>(&выражение.вид)) {
        // The literal is built directly with the target's element type when the lengths agree, so
        // the elements of [1, 2, 3] for a 64-bit array are made for 64 bits from the start.
        if (auto* массив = llvm::dyn_cast<llvm::ArrayType>(цель); массив && массив->getNumElements() == литерал->элементы.size())
            return сгенерировать_литерал_массива(кг, *литерал, массив->getElementType());
    }
    ИтогЗначения значение = сгенерировать_выражение(кг, выражение);
    if (!значение) return значение;
    // Signedness is taken from the expression, as the generated LLVM value no longer tells it.
    return привести_для_записи(кг, *значение, беззнаковое(выражение), цель);
}

ИтогЗначения сгенерировать_значение_для(Кодогенератор& кг, const Выражение& выражение, const Тип& тип_места,
                                       llvm::Type* цель) {
    const auto вид = static_cast<ВидТипа>(выражение.вид_типа);
    const ВидТипа место = вид_типа(тип_места);
    // Both this test and the next compare positions in ВидТипа, so the floating kinds and the
    // unsigned kinds must each stay contiguous and in order when the enumeration changes.
    const bool дробное = вид >= ВидТипа::Дробное && вид <= ВидТипа::Дробное64;
    if (!дробное || место < ВидТипа::Беззнак8 || место > ВидТипа::Беззнак64)
        return сгенерировать_значение_для(кг, выражение, цель);
    ИтогЗначения значение = сгенерировать_выражение(кг, выражение);
    if (!значение) return значение;
    // The third member of the target asks for the unsigned conversion. With an 8-bit place 200.0
    // stays 200 here, while the general path converts as signed and would stop at 127.
    return сгенерировать_приведение(кг, *значение, ЦельПриведения{цель, false, true}, false);
}

}  // namespace плома
