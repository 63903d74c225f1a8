// The common frame of built-in handlers.
#include "codegen/builtins/frame.h"

#include "codegen/expressions.h"
#include "codegen/results.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

// Only an exact match passes; the error carries the caller's wording unchanged, and no instruction
// is emitted either way.
ИтогКода проверить_число_аргументов(const std::vector<Выражение>& аргументы, std::size_t число,
                                    std::string_view сообщение) {
    if (аргументы.size() != число) return неудача(std::string(сообщение));
    return {};
}

// Covers handlers that return early on an error: their marks are still taken back. After an
// explicit call the count is already 0.
АргументыВстроенной::~АргументыВстроенной() { все_сгенерированы(); }

// The number of values generated so far is the index of the next argument, so a handler must not
// call this more often than there are arguments. A failed argument is not recorded.
ИтогЗначения АргументыВстроенной::следующий() {
    const Выражение& выражение = выражения_[значения_.size()];
    ИтогЗначения значение = сгенерировать_выражение(кг_, выражение);
    if (!значение) return значение;
    значения_.push_back(*значение);
    отмечено_ += отметить_временное(кг_, выражение, *значение);
    return значение;
}

ИтогЗначения АргументыВстроенной::следующий_как_i64(std::string_view имя) {
    // The expression has to be picked before `следующий` runs, because that call moves the index
    // on: for the first argument the size is 0 here and 1 afterwards.
    const Выражение& выражение = выражения_[значения_.size()];
    ИтогЗначения значение = следующий();
    if (!значение) return значение;
    return в_i64(кг_, *значение, !беззнаковое(выражение), имя);
}

void АргументыВстроенной::все_сгенерированы() {
    снять_временные(кг_, отмечено_);
    отмечено_ = 0;
}

// Argument i must already have been generated, since its value is looked up by the same index as
// its expression.
ИтогКода АргументыВстроенной::освободить(std::size_t i) {
    return освободить_временный_текст(кг_, выражения_[i], значения_[i]);
}

ИтогЗначения вызвать_среду(Кодогенератор& кг, std::string_view функция, std::vector<llvm::Value*> аргументы,
                           std::string_view имя) {
    auto вызываемая = функция_среды(кг, функция);
    if (!вызываемая) return неудача(std::move(вызываемая).ошибка());
    // A void call has no result to name or hand back, so this is refused before the call is
    // emitted.
    if ((*вызываемая)->getReturnType()->isVoidTy())
        return неудача(сообщение("{} неожиданно не вернул значение", {функция}));
    return static_cast<llvm::Value*>(
        кг.построитель.CreateCall(*вызываемая, аргументы, llvm::StringRef(имя.data(), имя.size())));
}

// The sign matters only when widening: an i32 of all ones becomes -1 when signed and 4294967295
// when not.
llvm::Value* в_i64(Кодогенератор& кг, llvm::Value* значение, bool со_знаком, std::string_view имя) {
    return кг.построитель.CreateIntCast(значение, кг.построитель.getInt64Ty(), со_знаком,
                                        llvm::StringRef(имя.data(), имя.size()));
}

// With a 64-bit size_t the i64 passes unchanged; with a 32-bit one the upper half is dropped, so
// 4294967301 would become 5.
llvm::Value* в_размер(Кодогенератор& кг, llvm::Value* значение, std::string_view имя) {
    return кг.построитель.CreateZExtOrTrunc(значение, кг.тип_размера, llvm::StringRef(имя.data(), имя.size()));
}

ИтогКода обойти_индексы(Кодогенератор& кг, llvm::Value* предел, const ИменаОбхода& имена,
                        const std::function<ИтогКода(llvm::Value*)>& тело) {
    llvm::IRBuilder<>& п = кг.построитель;
    // The slot sits in the entry block, so a loop nested in another one does not take new stack
    // space on each outer pass.
    auto индекс = создать_alloca_во_входе(кг, п.getInt64Ty(), имена.индекс);
    if (!индекс) return неудача(std::move(индекс).ошибка());
    п.CreateStore(п.getInt64(0), *индекс);
    llvm::Function* функция = кг.функция.текущая_функция;
    llvm::BasicBlock* условие = llvm::BasicBlock::Create(кг.контекст, имена.условие, функция);
    llvm::BasicBlock* блок_тела = llvm::BasicBlock::Create(кг.контекст, имена.тело, функция);
    llvm::BasicBlock* после = llvm::BasicBlock::Create(кг.контекст, имена.после, функция);
    п.CreateBr(условие);
    п.SetInsertPoint(условие);
    llvm::Value* текущий = п.CreateLoad(п.getInt64Ty(), *индекс, имена.текущий);
    // The comparison is signed and comes before the body: a limit of 3 gives indices 0, 1 and 2,
    // and a zero or negative limit gives none.
    п.CreateCondBr(п.CreateICmpSLT(текущий, предел, имена.есть_ещё), блок_тела, после);
    п.SetInsertPoint(блок_тела);
    // The body may open blocks of its own but must leave the builder in an unterminated one, where
    // the increment and the jump back are then placed. Keeping the index in memory spares tracking
    // which block that is.
    if (ИтогКода итог = тело(текущий); !итог) return итог;
    п.CreateStore(п.CreateAdd(текущий, п.getInt64(1), имена.следующий), *индекс);
    п.CreateBr(условие);
    п.SetInsertPoint(после);
    return {};
}

ИтогЗначения длина_текста(Кодогенератор& кг, llvm::Value* текст, std::string_view имя) {
    // The lookup serves only to report a failure here, as the measuring call below returns a plain
    // value with no error to check.
    if (auto strlen = функция_среды(кг, "strlen"); !strlen) return неудача(std::move(strlen).ошибка());
    return в_i64(кг, измерить_текст(кг, текст, имя), false, std::string(имя) + "_i64");
}

ИтогЗначения построить_результат(Кодогенератор& кг, const ИменаРезультата& имена, llvm::Type* тип_значения,
                                 llvm::Value* проверка, bool проверка_успеха,
                                 const std::function<ИтогЗначения()>& при_успехе,
                                 const std::function<ИтогКода()>& при_ошибке, std::string_view сообщение_) {
    llvm::StructType* тип = тип_результата(кг, тип_значения);
    auto слот = создать_alloca_во_входе(кг, тип, имена.слот);
    if (!слот) return неудача(std::move(слот).ошибка());
    llvm::Function* функция = кг.функция.текущая_функция;
    llvm::BasicBlock* успех = llvm::BasicBlock::Create(кг.контекст, имена.успех, функция);
    llvm::BasicBlock* ошибка = llvm::BasicBlock::Create(кг.контекст, имена.ошибка, функция);
    llvm::BasicBlock* конец = llvm::BasicBlock::Create(кг.контекст, имена.конец, функция);
    llvm::IRBuilder<>& п = кг.построитель;
    // Lets a caller pass whichever test it has, such as "is null" for a failure, without emitting
    // a negation.
    if (проверка_успеха) {
        п.CreateCondBr(проверка, успех, ошибка);
    } else {
        п.CreateCondBr(проверка, ошибка, успех);
    }

    п.SetInsertPoint(успех);
    ИтогЗначения значение = при_успехе();
    if (!значение) return значение;
    ИтогЗначения удача = сгенерировать_успех(кг, *значение);
    if (!удача) return удача;
    // Both branches store into the same slot instead of meeting in a phi, so the callbacks are
    // free to end in a different block from the one they began in.
    п.CreateStore(*удача, *слот);
    п.CreateBr(конец);

    п.SetInsertPoint(ошибка);
    // Cleanup is emitted on the failure path alone, ahead of building the error value.
    if (ИтогКода итог = при_ошибке(); !итог) return неудача(std::move(итог).ошибка());
    ИтогЗначения текст = создать_текстовую_константу(кг, сообщение_);
    if (!текст) return текст;
    ИтогЗначения провал = сгенерировать_ошибку(кг, тип_значения, *текст);
    if (!провал) return провал;
    п.CreateStore(*провал, *слот);
    п.CreateBr(конец);

    п.SetInsertPoint(конец);
    return static_cast<llvm::Value*>(п.CreateLoad(тип, *слот, имена.итог));
}

}  // namespace плома
