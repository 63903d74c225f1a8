// Interpolated texts. The pieces (constants, numbers and truth values made text, texts) are
// generated left to right, then copied into one buffer of their summed length: one allocation per
// interpolation. Numbers are formatted into stack buffers of their own; a fresh text piece is freed
// once copied.
#include "codegen/interpolation.h"

#include "codegen/expressions.h"
#include "codegen/operators.h"
#include "codegen/runtime.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

struct Кусок {
    llvm::Value* текст = nullptr;
    bool свой = false;           // a buffer of this interpolation, freed once concatenated
    llvm::Value* длина = nullptr;  // when known without measuring
};

// A number formatted into a stack buffer of `размер` bytes, one per place in the program: its text is
// copied out before the same interpolation can run again. snprintf tells the length it wanted, which
// is the length written unless the buffer cut it.
Итог<Кусок, std::string> формат_в_буфер(Кодогенератор& кг, llvm::Value* значение, std::uint64_t размер,
                                       std::string_view формат, const char* имя_буфера, const char* имя_вызова) {
    auto snprintf = функция_среды(кг, "snprintf");
    if (!snprintf) return неудача(std::move(snprintf).ошибка());
    ИтогЗначения строка_формата = создать_текстовую_константу(кг, формат);
    if (!строка_формата) return неудача(std::move(строка_формата).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    auto буфер = создать_alloca_во_входе(кг, llvm::ArrayType::get(п.getInt8Ty(), размер), имя_буфера);
    if (!буфер) return неудача(std::move(буфер).ошибка());
    llvm::Value* написано = п.CreateCall(
        *snprintf, {*буфер, llvm::ConstantInt::get(кг.тип_размера, размер), *строка_формата, значение}, имя_вызова);
    // A whole number never fills its buffer; a floating one may.
    if (!значение->getType()->isIntegerTy()) return Кусок{*буфер, false};
    return Кусок{*буфер, false, п.CreateZExtOrTrunc(написано, кг.тип_размера, "длина_числа")};
}

Итог<Кусок, std::string> кусок_выражения(Кодогенератор& кг, const Выражение& выражение) {
    ИтогЗначения значение = сгенерировать_выражение(кг, выражение);
    if (!значение) return неудача(std::move(значение).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Type* тип = (*значение)->getType();
    if (тип->isIntegerTy(1)) {
        ИтогЗначения да = создать_текстовую_константу(кг, "да");
        if (!да) return неудача(std::move(да).ошибка());
        ИтогЗначения нет = создать_текстовую_константу(кг, "нет");
        if (!нет) return неудача(std::move(нет).ошибка());
        return Кусок{п.CreateSelect(*значение, *да, *нет, "интерполяция_верно_в_текст"), false};
    }
    if (тип->isIntegerTy()) {
        // Widened by its signedness; беззнак64 prints as unsigned.
        const bool без_знака = беззнаковое(выражение);
        llvm::Value* широкое = *значение;
        if (!тип->isIntegerTy(64))
            широкое = п.CreateIntCast(широкое, п.getInt64Ty(), !без_знака, "интерполяция_целое_расширенное");
        return формат_в_буфер(кг, широкое, 32, без_знака && тип->isIntegerTy(64) ? "%llu" : "%lld",
                              "интерполяция_текст_буфер_целого", "интерполяция_snprintf_целое");
    }
    if (тип->isFloatingPointTy()) {
        llvm::Value* двойное = *значение;
        if (!тип->isDoubleTy()) двойное = п.CreateFPExt(двойное, п.getDoubleTy(), "интерполяция_дробное_расширенное");
        return формат_в_буфер(кг, двойное, 64, "%f", "интерполяция_текст_буфер_дробного",
                              "интерполяция_snprintf_дробное");
    }
    if (тип->isPointerTy()) return Кусок{*значение, даёт_новый_текст(кг, выражение)};
    std::string название;
    llvm::raw_string_ostream поток(название);
    тип->print(поток);
    return неудача(
        сообщение("внутренняя ошибка: неожиданный тип {} внутри интерполяции строки — семантика "
                  "(является_форматируемым) должна была это отклонить раньше",
                  {поток.str()}));
}

}  // namespace

ИтогЗначения сгенерировать_интерполяцию(Кодогенератор& кг, const Выражение::ИнтерполированныйТекст& текст) {
    auto strlen = функция_среды(кг, "strlen");
    if (!strlen) return неудача(std::move(strlen).ошибка());
    auto memcpy = функция_среды(кг, "memcpy");
    if (!memcpy) return неудача(std::move(memcpy).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    std::vector<Кусок> куски;
    std::vector<llvm::Value*> длины;
    std::size_t своих = 0;
    for (const ЧастьИнтерполяции& часть : текст.части) {
        if (const auto* постоянная = std::get_if<ЧастьИнтерполяции::Текст>(&часть.вид)) {
            ИтогЗначения значение = создать_текстовую_константу(кг, постоянная->текст);
            if (!значение) return значение;
            куски.push_back(Кусок{*значение, false});
            длины.push_back(llvm::ConstantInt::get(кг.тип_размера, постоянная->текст.size()));
            continue;
        }
        // The fresh pieces before it are held while a piece is generated: a failing '?' there frees them.
        auto итог = кусок_выражения(кг, *std::get<ЧастьИнтерполяции::Выражение>(часть.вид).выражение);
        if (!итог) {
            снять_временные(кг, своих);
            return неудача(std::move(итог).ошибка());
        }
        куски.push_back(*итог);
        длины.push_back(итог->длина ? итог->длина : п.CreateCall(*strlen, {итог->текст}, "длина_куска"));
        if (итог->свой) {
            кг.функция.временные_тексты.push_back(итог->текст);
            ++своих;
        }
    }
    снять_временные(кг, своих);
    llvm::Value* размер = llvm::ConstantInt::get(кг.тип_размера, 1);
    for (llvm::Value* длина : длины) размер = п.CreateAdd(размер, длина, "размер_интерполяции");
    ИтогЗначения буфер = выделить_память(кг, "malloc", {размер}, "интерполяция");
    if (!буфер) return буфер;
    llvm::Value* адрес = *буфер;
    for (std::size_t i = 0; i < куски.size(); ++i) {
        п.CreateCall(*memcpy, {адрес, куски[i].текст, длины[i]});
        адрес = п.CreateGEP(п.getInt8Ty(), адрес, длины[i], "после_куска");
    }
    п.CreateStore(п.getInt8(0), адрес);
    for (const Кусок& кусок : куски)
        if (кусок.свой)
            if (ИтогКода итог = освободить_текст(кг, кусок.текст); !итог) return неудача(std::move(итог).ошибка());
    return буфер;
}

}  // namespace плома
