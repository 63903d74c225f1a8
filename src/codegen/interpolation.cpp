// Interpolated texts. The accumulator starts as the empty constant; each piece (a constant, a number
// or truth value made text, or a text) is concatenated onto it, and what is no longer needed is
// freed at once, so an interpolation holds at most the accumulator and one piece.
#include "codegen/interpolation.h"

#include "codegen/expressions.h"
#include "codegen/operators.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

struct Кусок {
    llvm::Value* текст = nullptr;
    bool свой = false;  // a buffer of this interpolation, freed once concatenated
};

// A number formatted into a new buffer of `размер` bytes.
ИтогЗначения формат_в_буфер(Кодогенератор& кг, llvm::Value* значение, std::uint64_t размер, std::string_view формат,
                            const char* имя_буфера, const char* имя_вызова) {
    auto malloc = функция_среды(кг, "malloc");
    if (!malloc) return неудача(std::move(malloc).ошибка());
    auto snprintf = функция_среды(кг, "snprintf");
    if (!snprintf) return неудача(std::move(snprintf).ошибка());
    ИтогЗначения строка_формата = создать_текстовую_константу(кг, формат);
    if (!строка_формата) return строка_формата;
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* длина = llvm::ConstantInt::get(кг.тип_размера, размер);
    llvm::Value* буфер = п.CreateCall(*malloc, {длина}, имя_буфера);
    п.CreateCall(*snprintf, {буфер, длина, *строка_формата, значение}, имя_вызова);
    return буфер;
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
        ИтогЗначения буфер = формат_в_буфер(кг, широкое, 32, без_знака && тип->isIntegerTy(64) ? "%llu" : "%lld",
                                            "интерполяция_текст_буфер_целого", "интерполяция_snprintf_целое");
        if (!буфер) return неудача(std::move(буфер).ошибка());
        return Кусок{*буфер, true};
    }
    if (тип->isFloatingPointTy()) {
        llvm::Value* двойное = *значение;
        if (!тип->isDoubleTy()) двойное = п.CreateFPExt(двойное, п.getDoubleTy(), "интерполяция_дробное_расширенное");
        ИтогЗначения буфер =
            формат_в_буфер(кг, двойное, 64, "%f", "интерполяция_текст_буфер_дробного", "интерполяция_snprintf_дробное");
        if (!буфер) return неудача(std::move(буфер).ошибка());
        return Кусок{*буфер, true};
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
    ИтогЗначения пусто = создать_текстовую_константу(кг, "");
    if (!пусто) return пусто;
    llvm::Value* накопленное = *пусто;
    bool накопленное_своё = false;
    for (const ЧастьИнтерполяции& часть : текст.части) {
        Кусок кусок;
        if (const auto* постоянная = std::get_if<ЧастьИнтерполяции::Текст>(&часть.вид)) {
            ИтогЗначения значение = создать_текстовую_константу(кг, постоянная->текст);
            if (!значение) return значение;
            кусок.текст = *значение;
        } else {
            // The accumulator is in use while the piece is generated: a failing '?' there frees it.
            if (накопленное_своё) кг.функция.временные_тексты.push_back(накопленное);
            auto итог = кусок_выражения(кг, *std::get<ЧастьИнтерполяции::Выражение>(часть.вид).выражение);
            if (накопленное_своё) снять_временные(кг, 1);
            if (!итог) return неудача(std::move(итог).ошибка());
            кусок = *итог;
        }
        ИтогЗначения склеенное = сгенерировать_текстовую_операцию(кг, накопленное, БинарныйОператор::Плюс, кусок.текст);
        if (!склеенное) return склеенное;
        if (накопленное_своё)
            if (ИтогКода итог = освободить_текст(кг, накопленное); !итог) return неудача(std::move(итог).ошибка());
        if (кусок.свой)
            if (ИтогКода итог = освободить_текст(кг, кусок.текст); !итог) return неудача(std::move(итог).ошибка());
        накопленное = *склеенное;
        накопленное_своё = true;
    }
    return накопленное;
}

}  // namespace плома
