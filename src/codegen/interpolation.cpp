// Interpolated texts. The pieces (constants, numbers and truth values made text, texts) are
// generated left to right, then made into one buffer: one allocation per interpolation. With several
// numbers the whole text is formatted by one snprintf; otherwise the pieces are copied one after
// another, a number formatted into a stack buffer of its own. A fresh text piece is freed once copied.
#include "codegen/interpolation.h"

#include "codegen/expressions.h"
#include "codegen/operators.h"
#include "codegen/runtime.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

// Stack room for an interpolation formatted by one call; a longer text is formatted again into its
// own buffer.
constexpr std::uint64_t размер_буфера_интерполяции = 128;

struct Кусок {
    llvm::Value* значение = nullptr;  // the text, or the number not yet formatted
    bool свой = false;                // a text of this interpolation, freed once copied
    std::string_view формат;          // a number's conversion; empty for a text
    llvm::Value* длина = nullptr;     // a text's length when known without measuring
};

// A number formatted into a stack buffer of its own, one per place in the program: its text is copied
// out before the same interpolation can run again. snprintf tells the length of a whole number, which
// never fills the buffer; a floating one may, and is measured.
Итог<Кусок, std::string> в_свой_буфер(Кодогенератор& кг, const Кусок& число) {
    llvm::IRBuilder<>& п = кг.построитель;
    const bool целое = число.значение->getType()->isIntegerTy();
    const std::uint64_t размер = целое ? 32 : 64;
    ИтогЗначения строка_формата = создать_текстовую_константу(кг, число.формат);
    if (!строка_формата) return неудача(std::move(строка_формата).ошибка());
    auto буфер = создать_alloca_во_входе(кг, llvm::ArrayType::get(п.getInt8Ty(), размер),
                                         целое ? "интерполяция_текст_буфер_целого" : "интерполяция_текст_буфер_дробного");
    if (!буфер) return неудача(std::move(буфер).ошибка());
    llvm::Value* написано = п.CreateCall(кг.модуль->getFunction("snprintf"),
                                         {*буфер, llvm::ConstantInt::get(кг.тип_размера, размер), *строка_формата,
                                          число.значение},
                                         "интерполяция_snprintf");
    if (!целое) return Кусок{*буфер, false, {}, nullptr};
    return Кусок{*буфер, false, {}, п.CreateZExtOrTrunc(написано, кг.тип_размера, "длина_числа")};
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
        return Кусок{п.CreateSelect(*значение, *да, *нет, "интерполяция_верно_в_текст"), false, {}, nullptr};
    }
    if (тип->isIntegerTy()) {
        // Widened by its signedness; беззнак64 prints as unsigned.
        const bool без_знака = беззнаковое(выражение);
        llvm::Value* широкое = *значение;
        if (!тип->isIntegerTy(64))
            широкое = п.CreateIntCast(широкое, п.getInt64Ty(), !без_знака, "интерполяция_целое_расширенное");
        return Кусок{широкое, false, без_знака && тип->isIntegerTy(64) ? "%llu" : "%lld", nullptr};
    }
    if (тип->isFloatingPointTy()) {
        llvm::Value* двойное = *значение;
        if (!тип->isDoubleTy()) двойное = п.CreateFPExt(двойное, п.getDoubleTy(), "интерполяция_дробное_расширенное");
        return Кусок{двойное, false, "%f", nullptr};
    }
    if (тип->isPointerTy()) return Кусок{*значение, даёт_новый_текст(кг, выражение), {}, nullptr};
    std::string название;
    llvm::raw_string_ostream поток(название);
    тип->print(поток);
    return неудача(
        сообщение("внутренняя ошибка: неожиданный тип {} внутри интерполяции строки — семантика "
                  "(является_форматируемым) должна была это отклонить раньше",
                  {поток.str()}));
}

// Pieces copied one after another into a buffer of their summed length; each number is formatted
// into a stack buffer of its own first.
ИтогЗначения склеить_куски(Кодогенератор& кг, std::vector<Кусок> куски) {
    llvm::IRBuilder<>& п = кг.построитель;
    for (Кусок& кусок : куски) {
        if (кусок.формат.empty()) continue;
        auto текст = в_свой_буфер(кг, кусок);
        if (!текст) return неудача(std::move(текст).ошибка());
        кусок = *текст;
    }
    llvm::Value* длина = llvm::ConstantInt::get(кг.тип_размера, 0);
    for (Кусок& кусок : куски) {
        if (!кусок.длина) кусок.длина = измерить_текст(кг, кусок.значение, "длина_куска");
        длина = п.CreateAdd(длина, кусок.длина, "длина_интерполяции");
    }
    llvm::Value* размер = п.CreateAdd(длина, llvm::ConstantInt::get(кг.тип_размера, 1), "размер_интерполяции");
    ИтогЗначения буфер = выделить_память(кг, "malloc", {размер}, "интерполяция");
    if (!буфер) return буфер;
    запомнить_длину_текста(кг, *буфер, длина);
    llvm::Value* адрес = *буфер;
    for (const Кусок& кусок : куски) {
        п.CreateCall(кг.модуль->getFunction("memcpy"), {адрес, кусок.значение, кусок.длина});
        адрес = п.CreateGEP(п.getInt8Ty(), адрес, кусок.длина, "после_куска");
    }
    п.CreateStore(п.getInt8(0), адрес);
    return буфер;
}

// Several whole numbers: one snprintf of the whole text into a stack buffer, copied out, as C code
// would do it; a text too long for the buffer is formatted again into its own. A floating number goes
// through its own buffer first, which cuts it as everywhere else.
ИтогЗначения отформатировать_куски(Кодогенератор& кг, std::vector<Кусок> куски,
                                   const std::vector<std::optional<std::string_view>>& постоянные) {
    llvm::IRBuilder<>& п = кг.построитель;
    std::string формат;
    std::vector<llvm::Value*> значения;
    for (std::size_t i = 0; i < куски.size(); ++i) {
        if (!куски[i].формат.empty() && !куски[i].значение->getType()->isIntegerTy()) {
            auto текст = в_свой_буфер(кг, куски[i]);
            if (!текст) return неудача(std::move(текст).ошибка());
            куски[i] = *текст;
        }
        if (постоянные[i]) {
            for (char байт : *постоянные[i]) формат += байт == '%' ? std::string_view("%%") : std::string_view(&байт, 1);
            continue;
        }
        формат += куски[i].формат.empty() ? std::string_view("%s") : куски[i].формат;
        значения.push_back(куски[i].значение);
    }
    ИтогЗначения строка_формата = создать_текстовую_константу(кг, формат);
    if (!строка_формата) return строка_формата;
    auto стек = создать_alloca_во_входе(кг, llvm::ArrayType::get(п.getInt8Ty(), размер_буфера_интерполяции),
                                        "интерполяция_буфер");
    if (!стек) return неудача(std::move(стек).ошибка());
    auto вызвать = [&](llvm::Value* куда, llvm::Value* сколько, const char* имя) {
        std::vector<llvm::Value*> аргументы{куда, сколько, *строка_формата};
        аргументы.insert(аргументы.end(), значения.begin(), значения.end());
        return п.CreateCall(кг.модуль->getFunction("snprintf"), аргументы, имя);
    };
    llvm::Value* написано =
        вызвать(*стек, llvm::ConstantInt::get(кг.тип_размера, размер_буфера_интерполяции), "интерполяция_snprintf");
    llvm::Value* длина = п.CreateZExtOrTrunc(написано, кг.тип_размера, "длина_интерполяции");
    llvm::Value* размер = п.CreateAdd(длина, llvm::ConstantInt::get(кг.тип_размера, 1), "размер_интерполяции");
    ИтогЗначения буфер = выделить_память(кг, "malloc", {размер}, "интерполяция");
    if (!буфер) return буфер;
    запомнить_длину_текста(кг, *буфер, длина);
    auto копировать = новый_блок(кг, "интерполяция_копировать", "интерполяция");
    auto заново = новый_блок(кг, "интерполяция_заново", "интерполяция");
    auto готово = новый_блок(кг, "интерполяция_готова", "интерполяция");
    if (!копировать || !заново || !готово) return неудача(std::string("внутренняя ошибка: интерполяция вне тела функции"));
    п.CreateCondBr(п.CreateICmpULT(написано, п.getInt32(размер_буфера_интерполяции), "интерполяция_влезла"),
                   *копировать, *заново);
    п.SetInsertPoint(*копировать);
    п.CreateCall(кг.модуль->getFunction("memcpy"), {*буфер, *стек, размер});
    п.CreateBr(*готово);
    п.SetInsertPoint(*заново);
    вызвать(*буфер, размер, "интерполяция_snprintf_заново");
    п.CreateBr(*готово);
    п.SetInsertPoint(*готово);
    return буфер;
}

}  // namespace

ИтогЗначения сгенерировать_интерполяцию(Кодогенератор& кг, const Выражение::ИнтерполированныйТекст& текст) {
    for (const char* функция : {"strlen", "memcpy", "snprintf"})
        if (auto есть = функция_среды(кг, функция); !есть) return неудача(std::move(есть).ошибка());
    std::vector<Кусок> куски;
    std::vector<std::optional<std::string_view>> постоянные;
    std::size_t своих = 0, чисел = 0;
    for (const ЧастьИнтерполяции& часть : текст.части) {
        if (const auto* постоянная = std::get_if<ЧастьИнтерполяции::Текст>(&часть.вид)) {
            ИтогЗначения значение = создать_текстовую_константу(кг, постоянная->текст);
            if (!значение) return значение;
            куски.push_back(Кусок{*значение, false, {}, llvm::ConstantInt::get(кг.тип_размера, постоянная->текст.size())});
            постоянные.emplace_back(постоянная->текст);
            continue;
        }
        // The fresh pieces before it are held while a piece is generated: a failing '?' there frees them.
        auto итог = кусок_выражения(кг, *std::get<ЧастьИнтерполяции::Выражение>(часть.вид).выражение);
        if (!итог) {
            снять_временные(кг, своих);
            return неудача(std::move(итог).ошибка());
        }
        куски.push_back(*итог);
        постоянные.emplace_back();
        if (!итог->формат.empty() && итог->значение->getType()->isIntegerTy()) ++чисел;
        if (итог->свой) {
            кг.функция.временные_тексты.push_back(итог->значение);
            ++своих;
        }
    }
    снять_временные(кг, своих);
    ИтогЗначения буфер = чисел >= 2 ? отформатировать_куски(кг, куски, постоянные) : склеить_куски(кг, куски);
    if (!буфер) return буфер;
    for (const Кусок& кусок : куски)
        if (кусок.свой)
            if (ИтогКода итог = освободить_текст(кг, кусок.значение); !итог) return неудача(std::move(итог).ошибка());
    return буфер;
}

}  // namespace плома
