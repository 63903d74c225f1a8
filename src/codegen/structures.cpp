// Structure objects and their reference counts. An object is one malloc block: {i64 strong count,
// i64 weak count, the fields in declaration order}. The last strong release calls the finishing
// function of the object's structure, generated once per structure when first needed: it releases
// the fields that hold references (strong ones, arrays and contracts), lets go of the weak fields,
// frees the text fields, and frees the memory unless weak references remain, in which case the
// last weak release frees it. A function per structure, rather than the whole sequence at every
// release site, keeps release code small and handles any depth of nesting.
#include "codegen/structures.h"

#include "codegen/casts.h"
#include "codegen/contracts.h"
#include "codegen/expressions.h"
#include "codegen/fields.h"
#include "codegen/runtime.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "semantic/messages.h"

namespace плома {

namespace {

// The two counts as a literal struct, which matches the head of an object whatever its structure
// is. Retaining and weak counting can therefore work from a bare pointer, without the structure's
// name. This holds as long as the counts stay elements 0 and 1 of the object's type and the fields
// start at element 2.
llvm::StructType* тип_счётчиков(llvm::LLVMContext& к) {
    llvm::Type* i64 = llvm::Type::getInt64Ty(к);
    return llvm::StructType::get(к, {i64, i64});
}

// Appends to the function that `п` is in, not to the one `кг` is generating, because the finishing
// functions are built with a builder of their own. The builder does not move; the caller sets the
// insert point. `п` must already stand in a block.
llvm::BasicBlock* новый_блок_в(llvm::IRBuilder<>& п, const char* имя) {
    return llvm::BasicBlock::Create(п.getContext(), имя, п.GetInsertBlock()->getParent());
}

// The value of a failed result of a structure or contract is null, and storing, passing or dropping
// it is harmless: a count changes only behind this test. An object a constructor has just made is
// never null and needs none. Gives the block to go on in, or null when no test was made.
llvm::BasicBlock* если_не_пусто(llvm::IRBuilder<>& п, llvm::Value* объект) {
    if (известно_не_пусто(объект)) return nullptr;
    llvm::BasicBlock* считать = новый_блок_в(п, "ссылка_не_пуста");
    llvm::BasicBlock* после = новый_блок_в(п, "после_ссылки");
    п.CreateCondBr(п.CreateIsNull(объект, "ссылка_пуста"), после, считать);
    п.SetInsertPoint(считать);
    return после;
}

// Closes the test opened by если_не_пусто. The branch leaves from wherever the builder stands now,
// since the counting in between may have added blocks of its own. With null no test was made, and
// the code simply runs on in the same block.
void продолжить_после(llvm::IRBuilder<>& п, llvm::BasicBlock* после) {
    if (!после) return;
    п.CreateBr(после);
    п.SetInsertPoint(после);
}

// Weakness belongs to the pair of structure and field name, not to the field's type, so считается
// says nothing about it. Code that walks the fields of an object has to ask both questions.
bool слабое_поле(const Кодогенератор& кг, const std::string& структура, const std::string& поле) {
    return кг.слабые_поля.содержит(ВидПарыИмён{структура, поле});
}

// Each element of an array in memory: unrolled for short arrays, a loop for long ones.
template <class Действие>
ИтогКода для_элементов(llvm::IRBuilder<>& п, llvm::ArrayType* тип, llvm::Value* адрес, Действие&& действие) {
    const std::uint64_t длина = тип->getNumElements();
    // Eight elements give eight copies of the action and no branch; nine give the loop below. A
    // length of zero emits nothing, which the loop could not do, as it tests after its body.
    if (длина <= 8) {
        for (std::uint64_t i = 0; i < длина; ++i) {
            if (ИтогКода итог = действие(п.CreateConstInBoundsGEP2_64(тип, адрес, 0, i, "адрес_элемента_для_счёта"));
                !итог)
                return итог;
        }
        return {};
    }
    // Kept for the phi below, which must name the block that control comes from on the first pass.
    llvm::BasicBlock* до = п.GetInsertBlock();
    llvm::BasicBlock* цикл = новый_блок_в(п, "элементы_для_счёта");
    п.CreateBr(цикл);
    п.SetInsertPoint(цикл);
    llvm::PHINode* индекс = п.CreatePHI(п.getInt64Ty(), 2, "индекс_для_счёта");
    индекс->addIncoming(п.getInt64(0), до);
    llvm::Value* элемент = п.CreateInBoundsGEP(тип, адрес, {п.getInt64(0), индекс}, "адрес_элемента_для_счёта");
    if (ИтогКода итог = действие(элемент); !итог) return итог;
    llvm::Value* следующий = п.CreateAdd(индекс, п.getInt64(1), "следующий_для_счёта");
    // The back edge starts in the block the builder is in now, not necessarily in `цикл`: the
    // action may have split the body with null tests or nested loops. Naming `цикл` here would
    // then give the phi a predecessor that does not exist.
    индекс->addIncoming(следующий, п.GetInsertBlock());
    llvm::BasicBlock* после = новый_блок_в(п, "элементы_для_счёта_после");
    // The test is on the next index. For nine elements the pass with index 8 computes 9, 9 < 9
    // fails, and the loop ends after indices 0 to 8.
    п.CreateCondBr(п.CreateICmpULT(следующий, п.getInt64(длина)), цикл, после);
    п.SetInsertPoint(после);
    return {};
}

// A text owned by an array: "retained" as a copy of its own, "released" by free. Copies are made
// only while code is generated at the builder's position (`кг.построитель`); the finishing
// function of an object, which has a builder of its own, only frees.
ИтогЗначения счёт_текста(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* текст, bool удержать) {
    if (удержать) return копия_текста(кг, текст, "копия_элемента_массива");
    auto free = функция_среды(кг, "free");
    if (!free) return неудача(std::move(free).ошибка());
    // No null test is built as for objects, because free does nothing when given null.
    п.CreateCall(*free, {текст});
    return текст;
}

// Declared ahead because the three counting functions call one another: a result may hold an
// array, an array may hold results, and long arrays are walked through memory by счёт_по_адресу.
ИтогЗначения счёт_результата(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* результат, const Тип& тип,
                            bool удержать);

// Retains or releases the counted value stored at `адрес`.
ИтогКода счёт_по_адресу(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* адрес, const Тип& тип, bool удержать) {
    llvm::Type* указатель = п.getPtrTy();
    if (const auto* результат = тип.как<Тип::Результат>()) {
        ИтогТипаLLVM тип_результата = тип_llvm(кг, тип);
        if (!тип_результата) return неудача(std::move(тип_результата).ошибка());
        ИтогЗначения посчитанный = счёт_результата(
            кг, п, п.CreateLoad(*тип_результата, адрес, "результат_для_счёта"), *результат->тип, удержать);
        if (!посчитанный) return неудача(std::move(посчитанный).ошибка());
        // Counting may have replaced the value inside, as it does for a result that holds an array
        // of texts, so the new result goes back to the slot. A release changes nothing in the
        // slot.
        if (удержать) п.CreateStore(*посчитанный, адрес);
        return {};
    }
    if (тип.есть<Тип::Текст>()) {
        ИтогЗначения текст = счёт_текста(кг, п, п.CreateLoad(указатель, адрес, "текст_элемента"), удержать);
        if (!текст) return неудача(std::move(текст).ошибка());
        // The slot must switch to the copy. If it kept the old pointer, two holders would own one
        // buffer and both would free it, while the copy would be lost.
        if (удержать) п.CreateStore(*текст, адрес);
        return {};
    }
    if (const auto* структура = тип.как<Тип::Структура>()) {
        llvm::Value* объект = п.CreateLoad(указатель, адрес, "загрузка_для_освобождения");
        if (удержать) {
            // The count lives in the object and the pointer stays the same, so nothing is stored
            // back here, unlike for texts and results.
            удержать_объект(кг, п, объект);
            return {};
        }
        return отпустить_объект(кг, п, объект, структура->имя);
    }
    if (const auto* контракт = тип.как<Тип::Контракт>()) {
        llvm::Value* значение = п.CreateLoad(тип_ссылки_на_контракт(кг), адрес, "загрузка_контракта_для_освобождения");
        if (удержать) {
            // Element 0 of a contract value is the pointer to the object, and the count raised is
            // that object's own. Raising it needs no structure name; the release does more and
            // goes by the contract's name.
            удержать_объект(кг, п, п.CreateExtractValue(значение, 0, "данные_копируемого_контракта"));
            return {};
        }
        return отпустить_значение_контракта(кг, п, значение, контракт->имя);
    }
    const auto* массив = тип.как<Тип::Массив>();
    // Types with nothing to count succeed without emitting code, so callers may pass a value of
    // such a type without checking it first.
    if (!массив || !считается(тип)) return {};
    ИтогТипаLLVM тип_массива = тип_llvm(кг, тип);
    if (!тип_массива) return неудача(std::move(тип_массива).ошибка());
    // The recursion follows nested arrays down to what is counted: an array of 3 arrays of 2 texts
    // ends in 3 * 2 = 6 copies or frees. `п` is shared, so the blocks an element adds become part
    // of the walk.
    return для_элементов(п, llvm::cast<llvm::ArrayType>(*тип_массива), адрес, [&](llvm::Value* элемент) {
        return счёт_по_адресу(кг, п, элемент, *массив->элемент, удержать);
    });
}

ИтогЗначения счёт_значения(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* значение, const Тип& тип,
                          bool удержать);

// A result holds its value only when it succeeded; a failed one carries the zero of T, nothing to count.
ИтогЗначения счёт_результата(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* результат, const Тип& тип,
                            bool удержать) {
    // Remembered before the branch: on the failed path the phi at the end takes the untouched
    // result from this block.
    llvm::BasicBlock* до = п.GetInsertBlock();
    llvm::BasicBlock* считать = новый_блок_в(п, "результат_для_счёта");
    llvm::BasicBlock* после = новый_блок_в(п, "результат_для_счёта_после");
    п.CreateCondBr(п.CreateExtractValue(результат, 0, "успешно_для_счёта"), считать, после);
    п.SetInsertPoint(считать);
    llvm::Value* значение = п.CreateExtractValue(результат, 1, "значение_для_счёта");
    ИтогЗначения итог = счёт_значения(кг, п, значение, тип, удержать);
    if (!итог) return итог;
    // Object pointers come back unchanged and the result is reused as it is. A new aggregate is
    // built when the counting gave another value, for instance an array whose texts were copied.
    llvm::Value* посчитанный = *итог == значение ? результат : п.CreateInsertValue(результат, *итог, 1, "значение");
    // Taken after the counting, which may have moved the builder to a later block than `считать`;
    // the phi needs the block that really branches to `после`.
    llvm::BasicBlock* после_счёта = п.GetInsertBlock();
    п.CreateBr(после);
    п.SetInsertPoint(после);
    // With the same value on both paths no phi is needed, as the result was made before the branch
    // and is valid after it.
    if (посчитанный == результат) return результат;
    llvm::PHINode* выбор = п.CreatePHI(результат->getType(), 2, "результат_после_счёта");
    выбор->addIncoming(результат, до);
    выбор->addIncoming(посчитанный, после_счёта);
    return static_cast<llvm::Value*>(выбор);
}

// A retained value may be a new one (an array of texts holds copies), so the value is given back.
ИтогЗначения счёт_значения(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* значение, const Тип& тип,
                          bool удержать) {
    if (const auto* результат = тип.как<Тип::Результат>()) return счёт_результата(кг, п, значение, *результат->тип, удержать);
    if (тип.есть<Тип::Текст>()) return счёт_текста(кг, п, значение, удержать);
    if (const auto* структура = тип.как<Тип::Структура>()) {
        if (удержать) {
            удержать_объект(кг, п, значение);
            return значение;
        }
        if (ИтогКода итог = отпустить_объект(кг, п, значение, структура->имя); !итог)
            return неудача(std::move(итог).ошибка());
        return значение;
    }
    if (const auto* контракт = тип.как<Тип::Контракт>()) {
        if (удержать) {
            удержать_объект(кг, п, п.CreateExtractValue(значение, 0, "данные_копируемого_контракта"));
            return значение;
        }
        if (ИтогКода итог = отпустить_значение_контракта(кг, п, значение, контракт->имя); !итог)
            return неудача(std::move(итог).ошибка());
        return значение;
    }
    const auto* массив = тип.как<Тип::Массив>();
    if (!массив || !считается(тип)) return значение;
    // An element can be taken out of an array value only with a constant index, so short arrays
    // are unrolled here. From nine elements on, a loop over memory replaces the unrolled code, the
    // same limit as in для_элементов.
    if (массив->размер <= 8) {
        for (unsigned i = 0; i < массив->размер; ++i) {
            llvm::Value* элемент = п.CreateExtractValue(значение, i, "элемент_для_счёта");
            ИтогЗначения итог = счёт_значения(кг, п, элемент, *массив->элемент, удержать);
            if (!итог) return итог;
            // Array values cannot be changed in place: each insertion gives a new one, which the
            // next pass builds on. For three texts the value returned holds three copies, and the
            // caller's original still holds its own three.
            if (*итог != элемент) значение = п.CreateInsertValue(значение, *итог, i, "элемент_после_счёта");
        }
        return значение;
    }
    // A long array value goes through memory, so its elements can be walked by a loop.
    llvm::Function* функция = п.GetInsertBlock()->getParent();
    // The slot goes at the start of the entry block, so that a count inside a loop of the program
    // does not take more stack on each pass. The function comes from `п`, since this may run while
    // a finishing function is being built.
    llvm::IRBuilder<> у_входа(&функция->getEntryBlock(), функция->getEntryBlock().begin());
    llvm::Value* ячейка = у_входа.CreateAlloca(значение->getType(), nullptr, "массив_для_счёта");
    п.CreateStore(значение, ячейка);
    if (ИтогКода итог = счёт_по_адресу(кг, п, ячейка, тип, удержать); !итог) return неудача(std::move(итог).ошибка());
    // After a retain the slot holds the copies or the same counted pointers, so it is read again.
    // After a release the value given in is returned, and its elements may no longer be used.
    return удержать ? п.CreateLoad(значение->getType(), ячейка, "массив_после_счёта") : значение;
}

}  // namespace

// Called once per object, when its strong count reached zero.
Итог<llvm::Function*, std::string> функция_освобождения(Кодогенератор& кг, const std::string& структура) {
    // Besides sparing a second copy, this ends the recursion during generation: a structure with a
    // field of its own type asks for its function while the body is still being written, and gets
    // the function entered below, which is enough for a call.
    if (llvm::Function* const* есть = кг.функции_освобождения.найти(структура)) return *есть;
    const ОписаниеСтруктуры* описание = кг.типы_структур.найти(структура);
    const std::vector<ТипПоля>* поля = кг.поля_структур.найти(структура);
    if (!описание || !поля) return неудача(сообщение("внутренняя ошибка: структура '{}' не найдена", {структура}));
    auto free = функция_среды(кг, "free");
    if (!free) return неудача(std::move(free).ошибка());

    llvm::LLVMContext& к = кг.контекст;
    auto* тип = llvm::FunctionType::get(llvm::Type::getVoidTy(к), {llvm::PointerType::getUnqual(к)}, false);
    auto* функция =
        llvm::Function::Create(тип, llvm::GlobalValue::InternalLinkage, "освободить_объект__" + структура, *кг.модуль);
    // Entered before the body is made: a structure whose fields reach it again finds it here.
    кг.функции_освобождения.положить(структура, функция);
    // A separate builder leaves `кг.построитель` at the release site that asked for this function,
    // so generation there goes on undisturbed.
    llvm::IRBuilder<> п(llvm::BasicBlock::Create(к, "вход", функция));
    llvm::Value* объект = функция->getArg(0);
    llvm::StructType* тип_объекта = описание->тип;

    // The first of three passes over the fields: strong counted values, then weak references, then
    // texts and result messages. Field i is element i + 2 of the object, after the two counts, so
    // the first field is element 2. A new kind of field has to be covered by one of the passes.
    for (std::size_t i = 0; i < поля->size(); ++i) {
        const ТипПоля& поле = (*поля)[i];
        // The type of a weak field is counted too, but the field never raised the strong count.
        // Releasing it here would take away a reference that belongs to another holder, so it
        // waits for the next pass.
        if (!считается(поле.тип) || слабое_поле(кг, структура, поле.имя)) continue;
        llvm::Value* адрес = п.CreateStructGEP(тип_объекта, объект, static_cast<unsigned>(i + 2),
                                               "адрес_поля_для_рекурсивного_отпускания");
        if (const auto* вложенная = поле.тип.как<Тип::Структура>()) {
            llvm::Value* значение = п.CreateLoad(п.getPtrTy(), адрес, "значение_поля_для_рекурсивного_отпускания");
            // Asks for the nested structure's own finishing function, generating it now if need
            // be. At run time it is called only if this field held the last strong reference.
            if (ИтогКода итог = отпустить_объект(кг, п, значение, вложенная->имя); !итог)
                return неудача(std::move(итог).ошибка());
        } else if (ИтогКода итог = счёт_по_адресу(кг, п, адрес, поле.тип, false); !итог) {
            return неудача(std::move(итог).ошибка());
        }
    }
    // Lowers the weak count of the targets and leaves their strong count alone. This is what lets
    // two objects point at each other: if the way back is a weak field, the finish of one does not
    // depend on the other.
    for (std::size_t i = 0; i < поля->size(); ++i) {
        const ТипПоля& поле = (*поля)[i];
        if (!поле.тип.есть<Тип::Структура>() || !слабое_поле(кг, структура, поле.имя)) continue;
        llvm::Value* адрес =
            п.CreateStructGEP(тип_объекта, объект, static_cast<unsigned>(i + 2), "адрес_слабого_поля_для_отпускания");
        llvm::Value* значение = п.CreateLoad(п.getPtrTy(), адрес, "значение_слабого_поля_для_отпускания");
        if (ИтогКода итог = отпустить_слабую(кг, п, значение); !итог) return неудача(std::move(итог).ошибка());
    }
    for (std::size_t i = 0; i < поля->size(); ++i) {
        const Тип& тип_поля = (*поля)[i].тип;
        const auto* результат = тип_поля.как<Тип::Результат>();
        // A plain text is not counted, so the first pass left it. A result may have been there
        // already for a counted value; its message still has to be dealt with here.
        if (!тип_поля.есть<Тип::Текст>() && !результат) continue;
        llvm::Value* адрес = п.CreateStructGEP(тип_объекта, объект, static_cast<unsigned>(i + 2),
                                               "адрес_текстового_поля_для_освобождения");
        if (!результат) {
            п.CreateCall(*free, {п.CreateLoad(п.getPtrTy(), адрес, "значение_текстового_поля_для_освобождения")});
            continue;
        }
        ИтогТипаLLVM тип_результата = тип_llvm(кг, тип_поля);
        if (!тип_результата) return неудача(std::move(тип_результата).ошибка());
        llvm::Value* значение = п.CreateLoad(*тип_результата, адрес, "результат_поля_для_освобождения");
        // The last argument tells whether the value of the result is a text as well. Such a result
        // is not counted as a whole, so the first pass did not touch its value.
        if (ИтогКода итог = освободить_текст_результата(кг, п, значение, результат->тип->есть<Тип::Текст>()); !итог)
            return неудача(std::move(итог).ошибка());
    }
    // The memory stays while weak references remain: `.жива()` reads the strong count through them.
    // The finished object counts as one more weak release: whichever of it and the last weak release
    // takes the weak count below zero frees, so a weak release in another thread never frees twice
    // nor frees an object still being finished here.
    llvm::Value* адрес_слабого = п.CreateStructGEP(тип_счётчиков(к), объект, 1, "адрес_слабого_счётчика_при_free");
    // With no weak references the count goes from 0 to -1 and the memory is freed here. With two
    // it goes from 2 to 1 and the block stays; the two weak releases that follow take it to 0 and
    // then to -1, and the second of them frees.
    llvm::Value* слабый = изменить_счётчик(кг, п, адрес_слабого, -1, "слабый_счётчик_при_free", "слабый_после_free");
    llvm::BasicBlock* освободить = llvm::BasicBlock::Create(к, "arc_реальный_free", функция);
    llvm::BasicBlock* отложить = llvm::BasicBlock::Create(к, "arc_отложить_free", функция);
    п.CreateCondBr(п.CreateICmpEQ(слабый, п.getInt64(-1), "нет_слабых_ссылок"), освободить, отложить);
    п.SetInsertPoint(освободить);
    п.CreateCall(*free, {объект});
    п.CreateRetVoid();
    п.SetInsertPoint(отложить);
    п.CreateRetVoid();
    return функция;
}

namespace {

// The variable whose own storage an assignment writes: the name itself, or an element of the array
// it holds (an array is a value); a field belongs to an object, whichever variable reaches it.
const std::string* переменная_места(const Место& место) {
    // For `а[i][j]` the index places are peeled off until the name `а` is left. For an element of
    // an array held in a field the walk ends at the field and gives null, as no variable's own
    // slot is written.
    if (const auto* имя = std::get_if<Место::Имя>(&место.вид)) return &имя->имя;
    if (const auto* индекс = std::get_if<Место::Индекс>(&место.вид)) return переменная_места(*индекс->массив);
    return nullptr;
}

// Whether a body writes the variable (a parameter) anywhere outside thread blocks.
bool присваивается(const Блок& блок, const std::string& имя) {
    // Goes by the name alone, so an assignment to an inner variable of the same name counts as
    // well. That errs on the harmless side: the parameter is retained and released once more than
    // needed. A new kind of statement with a body must be added here, or writes inside it go
    // unnoticed.
    for (const ОператорВБлоке& о : блок.операторы) {
        const Оператор::Вид& вид = о.оператор.вид;
        if (const auto* присваивание = std::get_if<Оператор::Присваивание>(&вид)) {
            const std::string* цель = переменная_места(присваивание->место);
            if (цель && *цель == имя) return true;
        } else if (const auto* если = std::get_if<Оператор::Если>(&вид)) {
            if (присваивается(если->тогда, имя) || (если->иначе && присваивается(*если->иначе, имя))) return true;
        } else if (const auto* пока = std::get_if<Оператор::ЦиклПока>(&вид)) {
            if (присваивается(пока->тело, имя)) return true;
        } else if (const auto* для = std::get_if<Оператор::ЦиклДляКаждого>(&вид)) {
            if (присваивается(для->тело, имя)) return true;
        }
    }
    return false;
}

// The slot of a variable of the function that a scope releases, or null (parameters, `это`).
llvm::Value* локальная_ячейка(const Кодогенератор& кг, const std::string& имя) {
    const ЗаписьПеременной* запись = найти_переменную(кг, имя);
    if (!запись) return nullptr;
    // Compares slots and not names, so a variable that hides another of the same name is not
    // mistaken for it. A parameter that взять_параметры_во_владение has put in a scope is found
    // here like a local.
    for (const Область& область : кг.функция.области) {
        for (const auto* список : {&область.структуры, &область.контракты})
            for (const Область::Переменная& переменная : *список)
                if (переменная.second.ячейка == запись->ячейка) return запись->ячейка;
    }
    return nullptr;
}

}  // namespace

// Looks only at how the value was made: a direct call of malloc. The same object loaded back from
// a variable is not recognized and gets the null test, which costs a branch but is still right.
// For an indirect call there is no known callee and the answer is false.
bool известно_не_пусто(const llvm::Value* значение) {
    const auto* вызов = llvm::dyn_cast<llvm::CallInst>(значение);
    const llvm::Function* функция = вызов ? вызов->getCalledFunction() : nullptr;
    return функция && функция->getName() == "malloc";
}

// A text by itself is not counted, as it is copied and freed by rules of its own, and neither is a
// result holding a text. An array of texts is, and so is a result holding such an array, because
// the cases recurse into their element. Most functions here choose between counting and the text
// rules by this answer.
bool считается(const Тип& тип) {
    switch (вид_типа(тип)) {
        case ВидТипа::Структура:
        case ВидТипа::Контракт: return true;
        // An array owns its texts as it holds its objects: copied where others retain, freed where
        // they release.
        case ВидТипа::Массив: {
            const Тип& элемент = *тип.как<Тип::Массив>()->элемент;
            return элемент.есть<Тип::Текст>() || считается(элемент);
        }
        // A successful result holds its value as any other holder does.
        case ВидТипа::Результат: return считается(*тип.как<Тип::Результат>()->тип);
        default: return false;
    }
}

// Adds `на` and gives the new count in both forms, which the callers compare with 0 or -1. A
// negative `на` passes through an unsigned type and wraps round, so adding it subtracts. The
// object must not be null.
llvm::Value* изменить_счётчик(const Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* адрес, std::int64_t на,
                              const char* имя_текущего, const char* имя_нового) {
    // An object handed to another thread is counted from both: a plain load and store would lose
    // one of two updates that meet.
    if (кг.атомарные_счётчики) {
        // The atomic operation gives back the count from before, so the change is added again to
        // get the new one: 3 with -1 gives 3 here and 2 as the result. Reading the count a second
        // time instead could show another thread's update, and two releases might both see zero.
        llvm::Value* прежний = п.CreateAtomicRMW(llvm::AtomicRMWInst::Add, адрес, п.getInt64(static_cast<std::uint64_t>(на)),
                                                 llvm::MaybeAlign(8), llvm::AtomicOrdering::SequentiallyConsistent);
        прежний->setName(имя_текущего);
        return п.CreateAdd(прежний, п.getInt64(static_cast<std::uint64_t>(на)), имя_нового);
    }
    llvm::Value* текущий = п.CreateLoad(п.getInt64Ty(), адрес, имя_текущего);
    llvm::Value* новый = п.CreateAdd(текущий, п.getInt64(static_cast<std::uint64_t>(на)), имя_нового);
    п.CreateStore(новый, адрес);
    return новый;
}

llvm::Value* прочитать_счётчик(const Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* адрес, const char* имя) {
    llvm::LoadInst* значение = п.CreateLoad(п.getInt64Ty(), адрес, имя);
    // Where counts are changed atomically the read has to be atomic too, or it would race with
    // them. LLVM wants an explicit alignment on such a load; 8 is the size of the count.
    if (кг.атомарные_счётчики) {
        значение->setAtomic(llvm::AtomicOrdering::SequentiallyConsistent);
        значение->setAlignment(llvm::Align(8));
    }
    return значение;
}

// Adds a strong reference, which keeps the fields as well as the memory. Whoever calls this takes
// on one matching отпустить_объект.
void удержать_объект(const Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* объект) {
    llvm::BasicBlock* после = если_не_пусто(п, объект);
    llvm::Value* адрес = п.CreateStructGEP(тип_счётчиков(п.getContext()), объект, 0, "адрес_счётчика");
    изменить_счётчик(кг, п, адрес, 1, "текущий_счётчик", "новый_счётчик");
    продолжить_после(п, после);
}

// Adds a weak reference, which keeps only the memory with its counts: the fields are still
// released once the strong count reaches zero. It must be paired with отпустить_слабую and not
// with the strong release.
void удержать_слабую(const Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* объект) {
    llvm::BasicBlock* после = если_не_пусто(п, объект);
    llvm::Value* адрес = п.CreateStructGEP(тип_счётчиков(п.getContext()), объект, 1, "адрес_слабого_счётчика");
    изменить_счётчик(кг, п, адрес, 1, "текущий_слабый_счётчик", "новый_слабый_счётчик");
    продолжить_после(п, после);
}

// Gives up one strong reference; the caller may not use the pointer through it afterwards, as the
// memory may be gone. `не_пусто` is the caller's promise that the object is not null: the test is
// left out, and a null would be dereferenced at run time.
ИтогКода отпустить_объект(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* объект, const std::string& структура,
                          bool не_пусто) {
    if (!п.GetInsertBlock()) return неудача(std::string("внутренняя ошибка: 'отпустить' вызван вне тела функции"));
    // Fetched before any branch is emitted, so a failure leaves no half-built blocks at the
    // release site.
    auto функция = функция_освобождения(кг, структура);
    if (!функция) return неудача(std::move(функция).ошибка());
    llvm::BasicBlock* после = не_пусто ? nullptr : если_не_пусто(п, объект);
    llvm::Value* адрес = п.CreateStructGEP(тип_счётчиков(п.getContext()), объект, 0, "адрес_счётчика");
    llvm::Value* новый = изменить_счётчик(кг, п, адрес, -1, "текущий_счётчик", "новый_счётчик");
    llvm::BasicBlock* освободить = новый_блок_в(п, "arc_освободить");
    llvm::BasicBlock* продолжить = новый_блок_в(п, "arc_продолжить");
    // Exact equality with zero picks one release out of all: from 2 the count goes to 1 and the
    // object stays, from 1 to 0 and it is finished. With atomic counts only one of two threads
    // releasing together sees the zero.
    п.CreateCondBr(п.CreateICmpEQ(новый, п.getInt64(0), "счётчик_ноль"), освободить, продолжить);
    п.SetInsertPoint(освободить);
    п.CreateCall(*функция, {объект});
    п.CreateBr(продолжить);
    п.SetInsertPoint(продолжить);
    продолжить_после(п, после);
    return {};
}

ИтогКода отпустить_слабую(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* объект) {
    if (!п.GetInsertBlock())
        return неудача(std::string("внутренняя ошибка: 'отпустить_слабую' вызван вне тела функции"));
    auto free = функция_среды(кг, "free");
    if (!free) return неудача(std::move(free).ошибка());
    llvm::BasicBlock* после = если_не_пусто(п, объект);
    llvm::StructType* счётчики = тип_счётчиков(п.getContext());
    llvm::Value* адрес = п.CreateStructGEP(счётчики, объект, 1, "адрес_слабого_счётчика_при_release");
    llvm::Value* новый =
        изменить_счётчик(кг, п, адрес, -1, "текущий_слабый_счётчик_release", "новый_слабый_счётчик_release");
    // Below zero only once the object was finished and this was the last weak reference.
    llvm::Value* пора = п.CreateICmpEQ(новый, п.getInt64(-1), "пора_освободить_отложенный");
    llvm::BasicBlock* освободить = новый_блок_в(п, "arc_освободить_отложенный");
    llvm::BasicBlock* продолжить = новый_блок_в(п, "arc_weak_продолжить");
    п.CreateCondBr(пора, освободить, продолжить);
    п.SetInsertPoint(освободить);
    // Only the memory is freed. The fields were let go by the finishing function, whose own step
    // down is what makes -1 reachable here.
    п.CreateCall(*free, {объект});
    п.CreateBr(продолжить);
    п.SetInsertPoint(продолжить);
    продолжить_после(п, после);
    return {};
}

// The caller must go on with the value returned, not the one passed in: for an array of texts it
// is a new array with copies, and the old one keeps its own texts.
ИтогЗначения удержать_значение(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* значение, const Тип& тип) {
    return счёт_значения(кг, п, значение, тип, true);
}

ИтогКода отпустить_значение(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* значение, const Тип& тип) {
    ИтогЗначения итог = счёт_значения(кг, п, значение, тип, false);
    if (!итог) return неудача(std::move(итог).ошибка());
    return {};
}

// The slot keeps its old contents, so it must be overwritten or left unread afterwards.
ИтогКода отпустить_по_адресу(Кодогенератор& кг, llvm::IRBuilder<>& п, llvm::Value* адрес, const Тип& тип) {
    return счёт_по_адресу(кг, п, адрес, тип, false);
}

// Hands one reference to the current statement, to be released at its end unless снять_временное
// takes it over first. Bare texts are not counted and are dropped silently here, which is why
// закрепить_для_вызова adds its copy to the list directly.
void запомнить_временное(Кодогенератор& кг, llvm::Value* значение, const Тип& тип) {
    if (считается(тип)) кг.функция.временные.push_back(ВременноеЗначение{значение, тип});
}

// Emits the releases, newest first, and leaves the list as it is. The same temporaries can thus be
// released on an early way out and again on the normal path, of which one runs.
ИтогКода отпустить_временные(Кодогенератор& кг) {
    const std::vector<ВременноеЗначение>& временные = кг.функция.временные;
    for (auto it = временные.rbegin(); it != временные.rend(); ++it)
        if (ИтогКода итог = отпустить_значение(кг, кг.построитель, it->значение, it->тип); !итог) return итог;
    return {};
}

ИтогКода завершить_временные(Кодогенератор& кг) {
    if (кг.функция.временные.empty()) return {};
    // After a return or a jump the block is closed and no code may follow its terminator, so
    // nothing is emitted. The list is emptied all the same, and on failure too; otherwise the next
    // statement would release these values again.
    ИтогКода итог = блок_открыт(кг) ? отпустить_временные(кг) : ИтогКода{};
    кг.функция.временные.clear();
    return итог;
}

// Keeps the temporaries of a loop's header alive beyond their statement by making them nameless
// variables of the innermost scope. The list is left empty, so they are released once, with that
// scope. A scope must be open.
ИтогКода перенести_временные_в_область(Кодогенератор& кг) {
    std::vector<ВременноеЗначение> временные = std::move(кг.функция.временные);
    кг.функция.временные.clear();
    for (ВременноеЗначение& временное : временные) {
        // Scope releases load from a slot, so each value needs one. It is placed in the entry
        // block, which dominates every exit where the release may be emitted.
        auto ячейка = создать_alloca_во_входе(кг, временное.значение->getType(), "временное_для_цикла");
        if (!ячейка) return неудача(std::move(ячейка).ошибка());
        кг.построитель.CreateStore(временное.значение, *ячейка);
        ЗаписьПеременной запись{временное.значение->getType(), *ячейка, ВидХранения{ВидХранения::Простой{}}};
        запись.тип = std::move(временное.тип);
        добавить_в_область(кг.функция.области.back(), std::string(), запись);
    }
    return {};
}

// Keeps an argument or receiver valid while the call runs. If the call replaces the field the
// value came from, the old value would be released under it; a reference or copy held by the
// statement prevents that.
ИтогЗначения закрепить_для_вызова(Кодогенератор& кг, const Выражение& выражение, llvm::Value* значение) {
    // A text borrowed from a place the call may change (a field, `р.значение`, an element of an
    // array, or of a container through its method) is copied for the statement: a text has no count
    // to raise. Variables, and texts handed out by external functions, cannot change under the call.
    const bool из_места = std::holds_alternative<Выражение::ДоступКПолю>(выражение.вид) ||
                          std::holds_alternative<Выражение::ДоступПоИндексу>(выражение.вид);
    if (это_текст(выражение) && значение->getType()->isPointerTy()) {
        if ((!из_места && !std::holds_alternative<Выражение::ВызовМетода>(выражение.вид)) ||
            владение_текста(кг, выражение) != Владение::Заимствован)
            return значение;
        ИтогЗначения копия = копия_текста(кг, значение, "копия_для_вызова");
        if (!копия) return копия;
        // Added without запомнить_временное, which would ignore a text. The release at the end of
        // the statement frees the copy.
        кг.функция.временные.push_back(ВременноеЗначение{*копия, типы::текст()});
        return копия;
    }
    if (!из_места) return значение;
    std::optional<Тип> тип = статический_тип(кг, выражение);
    // A value of unknown type or of one without a count is passed on as it is.
    if (!тип || !считается(*тип)) return значение;
    ИтогЗначения своё = удержать_значение(кг, кг.построитель, значение, *тип);
    if (!своё) return своё;
    // Registers the retained value and not the one read from the place. For an array of texts
    // these differ, and the statement must free its own copies, not the texts that the place still
    // owns.
    запомнить_временное(кг, *своё, *тип);
    return своё;
}

// Takes back one reference from the statement, so that its end no longer releases it. Values are
// matched by identity, and a value entered twice loses one entry, as each entry stands for one
// reference.
bool снять_временное(Кодогенератор& кг, llvm::Value* значение) {
    std::vector<ВременноеЗначение>& временные = кг.функция.временные;
    for (auto it = временные.rbegin(); it != временные.rend(); ++it) {
        if (it->значение == значение) {
            // The base of a reverse iterator points one element past it: for the element at index
            // 2 it is index 3. Stepping once more before taking the base gives index 2, the
            // element to erase.
            временные.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

// Gives a value whose one reference belongs to the caller. A new object is taken over from the
// temporaries and its count stays 1; an object read from a variable is retained and goes from 1 to
// 2. Without the first case a new object would be retained and then released again at the end of
// the statement.
ИтогЗначения взять_во_владение(Кодогенератор& кг, llvm::Value* значение, const Тип& тип) {
    if (!считается(тип) || снять_временное(кг, значение)) return значение;
    return удержать_значение(кг, кг.построитель, значение, тип);
}

ИтогЗначения значение_во_владение(Кодогенератор& кг, const Выражение& выражение, const Тип& цель,
                                  llvm::Type* тип_llvm) {
    if (const auto* контракт = цель.как<Тип::Контракт>()) {
        std::optional<Тип> исходный = статический_тип(кг, выражение);
        if (const auto* структура = исходный ? исходный->как<Тип::Структура>() : nullptr) {
            ИтогЗначения объект = сгенерировать_выражение(кг, выражение);
            if (!объект) return объект;
            // Ownership is settled on the object before it is wrapped: the temporaries hold the
            // bare pointer and would not be found by the contract value made from it. The value
            // returned can be ignored, as retaining an object gives the same pointer.
            if (ИтогЗначения итог = взять_во_владение(кг, *объект, *исходный); !итог) return итог;
            return собрать_ссылку_на_контракт(кг, *объект, структура->имя, контракт->имя);
        }
    }
    ИтогЗначения значение = сгенерировать_значение_для(кг, выражение, тип_llvm);
    if (!значение) return значение;
    return взять_во_владение(кг, *значение, цель);
}

// A fresh text is stored as it is; any other is copied, so the field owns what it holds.
ИтогЗначения текст_для_поля(Кодогенератор& кг, const Выражение& выражение) {
    ИтогЗначения текст = сгенерировать_выражение(кг, выражение);
    if (!текст) return текст;
    return передать_владение_текстом(кг, выражение, *текст);
}

ИтогЗначения сгенерировать_конструктор_структуры(Кодогенератор& кг, const std::string& структура,
                                                 const std::vector<Выражение>& аргументы) {
    const ОписаниеСтруктуры* описание = кг.типы_структур.найти(структура);
    const std::vector<ТипПоля>* поля = кг.поля_структур.найти(структура);
    if (!описание || !поля)
        return неудача(сообщение("внутренняя ошибка: структура '{}' не зарегистрирована", {структура}));
    // The arguments are matched to the fields by position below, so a different number would read
    // past the end of one of the lists.
    if (аргументы.size() != поля->size())
        return неудача(сообщение("конструктор '{}' ожидает {} аргумент(ов), передано {} — это должно было быть "
                                 "отловлено семантическим анализатором раньше",
                                 {структура, число(поля->size()), число(аргументы.size())}));
    llvm::StructType* тип = описание->тип;
    if (!тип->isSized()) return неудача(сообщение("не удалось вычислить размер структуры '{}'", {структура}));

    // Every argument before the allocation: one that leaves the function early ('?') leaves no
    // half-built object behind.
    std::vector<llvm::Value*> значения;
    for (std::size_t i = 0; i < аргументы.size(); ++i) {
        const ТипПоля& поле = (*поля)[i];
        llvm::Type* тип_поля = тип->getElementType(static_cast<unsigned>(i + 2));
        // A placeholder, since the type needs a value to start from; one of the three branches
        // replaces it.
        ИтогЗначения значение = неудача(std::string());
        // A strong counted field takes a reference of its own and a text field a text of its own.
        // A weak field falls to the last branch, which leaves its value borrowed until the weak
        // count is raised next to the store.
        if (считается(поле.тип) && !слабое_поле(кг, структура, поле.имя)) {
            значение = значение_во_владение(кг, аргументы[i], поле.тип, тип_поля);
        } else if (поле.тип.есть<Тип::Текст>()) {
            значение = текст_для_поля(кг, аргументы[i]);
        } else {
            значение = сгенерировать_значение_для(кг, аргументы[i], поле.тип, тип_поля);
        }
        if (!значение) return значение;
        if ((*значение)->getType() != тип_поля)
            return неудача(std::string("приведение типа применимо только к числовым значениям"));
        if (поле.тип.есть<Тип::Результат>()) значение = результат_для_хранения(кг, аргументы[i], *значение);
        if (!значение) return значение;
        значения.push_back(*значение);
    }

    auto malloc = функция_среды(кг, "malloc");
    if (!malloc) return неудача(std::move(malloc).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    // The size includes the two counts and any padding. With 8-byte pointers a structure of one
    // text field takes 8 + 8 + 8 = 24 bytes.
    const std::uint64_t размер = кг.модуль->getDataLayout().getTypeAllocSize(тип);
    llvm::Value* объект = п.CreateCall(*malloc, {llvm::ConstantInt::get(кг.тип_размера, размер)}, "новый_объект");
    if (ИтогКода проверка = проверить_память(кг, объект); !проверка) return неудача(std::move(проверка).ошибка());
    // The single strong reference is the one entered in the temporaries at the end. The weak count
    // starts at 0 and not at 1: the finishing step itself goes below zero, and both places that
    // free compare with -1.
    п.CreateStore(п.getInt64(1), п.CreateStructGEP(тип, объект, 0, "счётчик_ссылок"));
    п.CreateStore(п.getInt64(0), п.CreateStructGEP(тип, объект, 1, "счётчик_слабых_ссылок"));
    for (std::size_t i = 0; i < значения.size(); ++i) {
        const ТипПоля& поле = (*поля)[i];
        // The target may be a temporary of this very statement. When it goes, its strong count
        // falls from 1 to 0 and it is finished, but the weak count goes from 1 to 0 and not to -1,
        // so the field still points at memory whose counts can be read.
        if (поле.тип.есть<Тип::Структура>() && слабое_поле(кг, структура, поле.имя)) удержать_слабую(кг, п, значения[i]);
        п.CreateStore(значения[i], п.CreateStructGEP(тип, объект, static_cast<unsigned>(i + 2), поле.имя));
    }
    // Until someone takes the object over, the statement owns it, so a constructor call whose
    // result is not used is released at the end of the statement.
    запомнить_временное(кг, объект, типы::структура(структура));
    return объект;
}

ИтогКода объявить_счётную(Кодогенератор& кг, const std::string& имя, const Тип& тип, const Выражение& значение,
                          bool неизменно) {
    ИтогТипаLLVM тип_ячейки = тип_llvm(кг, тип);
    if (!тип_ячейки) return неудача(std::move(тип_ячейки).ошибка());
    auto вид = вид_хранения_типа(кг, тип);
    if (!вид) return неудача(std::move(вид).ошибка());
    // The value is generated before the name is declared, so in the expression the same name still
    // means an outer variable. It arrives owned, and the slot takes that reference over without
    // raising the count again.
    ИтогЗначения новое = значение_во_владение(кг, значение, тип, *тип_ячейки);
    if (!новое) return неудача(std::move(новое).ошибка());
    auto ячейка = создать_alloca_во_входе(кг, *тип_ячейки, имя);
    if (!ячейка) return неудача(std::move(ячейка).ошибка());
    кг.построитель.CreateStore(*новое, *ячейка);
    ЗаписьПеременной запись{*тип_ячейки, *ячейка, std::move(*вид), неизменно};
    запись.тип = тип;
    // The scope gets a copy of the record first, as the declaration below moves it away. The
    // scope's copy drives the release, the declared one the lookups by name.
    if (!кг.функция.области.empty()) добавить_в_область(кг.функция.области.back(), имя, запись);
    объявить_переменную(кг, имя, std::move(запись));
    return {};
}

ИтогКода заменить_счётное(Кодогенератор& кг, llvm::Value* адрес, const Тип& тип, const Выражение& значение) {
    ИтогТипаLLVM тип_ячейки = тип_llvm(кг, тип);
    if (!тип_ячейки) return неудача(std::move(тип_ячейки).ошибка());
    // The new value is owned before the old one is let go. In `а = а` with a count of 1 it rises
    // to 2 and falls back to 1; the other way round it would reach 0 and the object would be
    // finished before being stored.
    ИтогЗначения новое = значение_во_владение(кг, значение, тип, *тип_ячейки);
    if (!новое) return неудача(std::move(новое).ошибка());
    const char* имя = тип.есть<Тип::Структура>()  ? "старая_структура_для_освобождения"
                      : тип.есть<Тип::Контракт>() ? "старый_контракт_для_освобождения"
                                                   : "старое_значение_для_освобождения";
    llvm::IRBuilder<>& п = кг.построитель;
    // Loaded only after the new value was computed, because that expression may itself assign to
    // this place. An earlier load could release a value that is already gone.
    llvm::Value* старое = п.CreateLoad(*тип_ячейки, адрес, имя);
    // Stored before the old value goes: its release may finish objects, never the new value's place.
    п.CreateStore(*новое, адрес);
    return отпустить_значение(кг, п, старое, тип);
}

// Replaces both parts a result may own: its counted value, if it has one, and its texts. The rules
// for the two differ, so each step below follows one or the other.
ИтогКода заменить_результат_поля(Кодогенератор& кг, llvm::Value* адрес, const Тип& тип, const Выражение& значение) {
    ИтогТипаLLVM тип_ячейки = тип_llvm(кг, тип);
    if (!тип_ячейки) return неудача(std::move(тип_ячейки).ошибка());
    ИтогЗначения новое = считается(тип) ? значение_во_владение(кг, значение, тип, *тип_ячейки)
                                        : сгенерировать_значение_для(кг, значение, тип, *тип_ячейки);
    if (!новое) return неудача(std::move(новое).ошибка());
    if ((*новое)->getType() != *тип_ячейки) return не_поддержано("такие присваивания полям");
    новое = результат_для_хранения(кг, значение, *новое);
    if (!новое) return неудача(std::move(новое).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* старое = п.CreateLoad(*тип_ячейки, адрес, "старый_результат_поля");
    п.CreateStore(*новое, адрес);
    // The same split as in the finishing function: a counted value is released here, and the texts
    // of the old result follow below. The old result was read before the store, so both steps work
    // on it and not on the new one.
    if (считается(тип))
        if (ИтогКода итог = отпустить_значение(кг, п, старое, тип); !итог) return итог;
    return освободить_текст_результата(кг, п, старое, тип.как<Тип::Результат>()->тип->есть<Тип::Текст>());
}

ИтогКода заменить_текст(Кодогенератор& кг, llvm::Value* адрес, const Выражение& значение) {
    // Made before the old text is freed. In an assignment of a text field to itself the copy is
    // read from a buffer that is still whole.
    ИтогЗначения новое = текст_для_поля(кг, значение);
    if (!новое) return неудача(std::move(новое).ошибка());
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* старое = п.CreateLoad(п.getPtrTy(), адрес, "старое_текстовое_поле_для_освобождения");
    п.CreateStore(*новое, адрес);
    // For a text this release comes down to a call of free.
    return отпустить_значение(кг, п, старое, типы::текст());
}

// Gives a value that carries one reference for the caller of the function. The signature is found
// by the name of the LLVM function being generated; without one, or with a return type that is not
// counted, nothing is counted here.
ИтогЗначения значение_для_возврата(Кодогенератор& кг, const Выражение& выражение, llvm::Type* тип) {
    const СигнатураВыхода* сигнатура = кг.сигнатуры_функций.найти(кг.функция.текущая_функция->getName().str());
    // Texts and results follow the text rules; counted values are handed over or retained.
    if (!сигнатура || !сигнатура->возврат || !считается(*сигнатура->возврат))
        return сгенерировать_возвращаемое(кг, выражение, тип);
    const Тип& цель = *сигнатура->возврат;
    const auto* имя = std::get_if<Выражение::Идентификатор>(&выражение.вид);
    // A result's message follows the text rules, its value the counting ones.
    if (цель.есть<Тип::Результат>()) {
        ИтогЗначения значение = сгенерировать_возвращаемое(кг, выражение, тип);
        // A local result goes out with the reference it holds, because its slot is skipped by the
        // release of the scopes. Anything else is taken over from the temporaries or retained.
        if (!значение || (имя && локальная_ячейка(кг, имя->имя))) return значение;
        return взять_во_владение(кг, *значение, цель);
    }
    // This test and ячейка_возвращаемой must agree, and both rely on локальная_ячейка. If a value
    // were handed over but its slot released, the caller would get one reference too few; the
    // opposite would leave one that is never released.
    if (!имя || !локальная_ячейка(кг, имя->имя)) return значение_во_владение(кг, выражение, цель, тип);
    // A local hands its reference over: the release of the scopes skips it.
    ИтогЗначения значение = сгенерировать_выражение(кг, выражение);
    if (!значение) return значение;
    const auto* контракт = цель.как<Тип::Контракт>();
    std::optional<Тип> исходный = статический_тип(кг, выражение);
    // The local is wrapped without a retain: its single reference moves into the contract value.
    if (контракт && исходный && исходный->есть<Тип::Структура>())
        return собрать_ссылку_на_контракт(кг, *значение, исходный->как<Тип::Структура>()->имя, контракт->имя);
    return значение;
}

// Contracts have a list of their own; everything else, arrays and results included, goes into
// `структуры`, whatever its name suggests. The release picks its steps by the recorded type.
void добавить_в_область(Область& область, const std::string& имя, const ЗаписьПеременной& запись) {
    std::optional<Тип> тип = тип_записи(запись);
    if (тип && тип->есть<Тип::Контракт>()) {
        область.контракты.emplace_back(имя, запись);
    } else {
        область.структуры.emplace_back(имя, запись);
    }
}

// Gives the slot to pass as `кроме` to the releases of the scopes, or null when none is to be
// skipped. A parameter in no scope gives null as well; значение_для_возврата then retains it
// instead.
llvm::Value* ячейка_возвращаемой(const Кодогенератор& кг, const Выражение* возвращаемое) {
    if (!возвращаемое) return nullptr;
    // Only a variable returned as it is hands its reference over; `успех(локальная)` retains it.
    if (const auto* имя = std::get_if<Выражение::Идентификатор>(&возвращаемое->вид))
        return локальная_ячейка(кг, имя->имя);
    return nullptr;
}

// Emits the releases for one way out of the scope and does not change the scope, so it can be
// called again for another exit. `кроме` is the slot whose reference goes to the caller; releasing
// it would take back what is being returned.
ИтогКода отпустить_структуры_области(Кодогенератор& кг, const Область& область, llvm::Value* кроме) {
    const std::vector<std::string>& непустые = кг.функция.непустые_переменные;
    for (const Область::Переменная& переменная : область.структуры) {
        const ЗаписьПеременной& запись = переменная.second;
        std::optional<Тип> тип = тип_записи(запись);
        if (запись.ячейка == кроме || !тип) continue;
        // Known not null by its name only while the name is not another variable's, nearer in.
        const ЗаписьПеременной* видимая = найти_переменную(кг, переменная.first);
        if (const auto* структура = тип->как<Тип::Структура>();
            структура && видимая && видимая->ячейка == запись.ячейка &&
            std::find(непустые.begin(), непустые.end(), переменная.first) != непустые.end()) {
            llvm::IRBuilder<>& п = кг.построитель;
            llvm::Value* объект = п.CreateLoad(п.getPtrTy(), запись.ячейка, "загрузка_для_освобождения");
            // `true` leaves out the null test, which is why the slot of the variable visible under
            // this name had to be this very one.
            if (ИтогКода итог = отпустить_объект(кг, п, объект, структура->имя, true); !итог) return итог;
            continue;
        }
        if (ИтогКода итог = отпустить_по_адресу(кг, кг.построитель, запись.ячейка, *тип); !итог) return итог;
    }
    return {};
}

// Works as the release of structures does, but without the shortcut for known variables: the null
// test is left to the general release.
ИтогКода отпустить_контракты_области(Кодогенератор& кг, const Область& область, llvm::Value* кроме) {
    for (const Область::Переменная& переменная : область.контракты) {
        const ЗаписьПеременной& запись = переменная.second;
        std::optional<Тип> тип = тип_записи(запись);
        if (запись.ячейка == кроме || !тип) continue;
        if (ИтогКода итог = отпустить_по_адресу(кг, кг.построитель, запись.ячейка, *тип); !итог) return итог;
    }
    return {};
}

// A parameter is normally borrowed: the caller holds the reference and nothing is counted. Once
// the body assigns to it, the assignment would release the caller's reference as the old value, so
// such a parameter gets one of its own first. Needs the parameters declared and the function's
// outermost scope open.
ИтогКода взять_параметры_во_владение(Кодогенератор& кг, const ОбъявлениеФункции& объявление, bool метод) {
    auto взять = [&](const std::string& имя) -> ИтогКода {
        const ЗаписьПеременной* запись = найти_переменную(кг, имя);
        std::optional<Тип> тип = запись ? тип_записи(*запись) : std::nullopt;
        if (!тип || !считается(*тип) || !присваивается(объявление.тело, имя)) return {};
        // Counting at the slot also covers arrays of texts: the copies replace the borrowed texts
        // in the slot, so a later write frees copies and not the caller's texts.
        if (ИтогКода итог = счёт_по_адресу(кг, кг.построитель, запись->ячейка, *тип, true); !итог) return итог;
        // The outermost scope, so the parameter lives until the function is left and its last
        // value is released then, whichever blocks assigned to it.
        добавить_в_область(кг.функция.области.front(), имя, *запись);
        return {};
    };
    if (метод)
        if (ИтогКода итог = взять("это"); !итог) return итог;
    for (const Параметр& параметр : объявление.параметры)
        if (ИтогКода итог = взять(параметр.имя); !итог) return итог;
    return {};
}

}  // namespace плома
