// Result values: успех, ошибка, the propagation '?' and the three fields of a result.
#include "codegen/results.h"

#include "codegen/casts.h"
#include "codegen/expressions.h"
#include "codegen/fields.h"
#include "codegen/structures.h"
#include "codegen/texts.h"
#include "codegen/types.h"
#include "codegen/variables.h"
#include "semantic/messages.h"

namespace плома {

namespace {

using В = Выражение;

llvm::Value* собрать_результат(Кодогенератор& кг, llvm::StructType* тип, llvm::Value* успешно, llvm::Value* значение,
                               llvm::Value* сообщение) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* итог = п.CreateInsertValue(llvm::UndefValue::get(тип), успешно, 0, "успешно");
    итог = п.CreateInsertValue(итог, значение, 1, "значение");
    return п.CreateInsertValue(итог, сообщение, 2, "сообщение");
}

// What a failed result reads as where its zero would be a null text: the empty text, for a text and
// for each text of an array of texts. Null where T holds no text.
Итог<llvm::Constant*, std::string> пустые_тексты(Кодогенератор& кг, const Тип& тип, llvm::Type* тип_llvm) {
    if (тип.есть<Тип::Текст>()) {
        ИтогЗначения пустой = создать_текстовую_константу(кг, "");
        if (!пустой) return неудача(std::move(пустой).ошибка());
        return llvm::cast<llvm::Constant>(*пустой);
    }
    const auto* массив = тип.как<Тип::Массив>();
    auto* тип_массива = llvm::dyn_cast<llvm::ArrayType>(тип_llvm);
    if (!массив || !тип_массива) return static_cast<llvm::Constant*>(nullptr);
    auto элемент = пустые_тексты(кг, *массив->элемент, тип_массива->getElementType());
    if (!элемент || !*элемент) return элемент;
    return llvm::ConstantArray::get(тип_массива, std::vector<llvm::Constant*>(тип_массива->getNumElements(), *элемент));
}

// A text a result may lack (the value of a failure, the message of a success) as a reader sees it:
// the empty text in its place, a fresh one when the reader takes the text over.
ИтогЗначения текст_или_пустой(Кодогенератор& кг, llvm::Value* есть, llvm::Value* значение, llvm::Constant* пустое,
                              bool читатель_забирает) {
    llvm::IRBuilder<>& п = кг.построитель;
    if (!читатель_забирает) return п.CreateSelect(есть, значение, пустое, "значение_или_пустое");
    llvm::BasicBlock* было = п.GetInsertBlock();
    auto пустой_блок = новый_блок(кг, "текст_результата_пустой", "текст результата");
    if (!пустой_блок) return неудача(std::move(пустой_блок).ошибка());
    auto готово = новый_блок(кг, "текст_результата_готов", "текст результата");
    if (!готово) return неудача(std::move(готово).ошибка());
    п.CreateCondBr(есть, *готово, *пустой_блок);
    п.SetInsertPoint(*пустой_блок);
    ИтогЗначения своё = копия_текста(кг, пустое, "пустой_текст_неудачи");
    if (!своё) return своё;
    llvm::BasicBlock* после_копии = п.GetInsertBlock();
    п.CreateBr(*готово);
    п.SetInsertPoint(*готово);
    llvm::PHINode* итог = п.CreatePHI(значение->getType(), 2, "значение_или_пустое");
    итог->addIncoming(значение, было);
    итог->addIncoming(*своё, после_копии);
    return static_cast<llvm::Value*>(итог);
}

// `р.значение`. A result keeps null in place of a failure's text, so whatever frees a result's texts
// never meets a constant; a reader gets the empty text instead, a fresh one when it takes the text
// over (the value of a result nobody keeps).
ИтогЗначения значение_результата(Кодогенератор& кг, const Выражение& объект, llvm::Value* результат) {
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* значение = п.CreateExtractValue(результат, 1, "значение");
    // Analysis marks results of texts; an array's element type is known from the tree.
    std::optional<Тип> тип = это_результат_текста(объект) ? std::optional<Тип>(типы::результат(типы::текст()))
                                                          : статический_тип(кг, объект);
    const auto* тип_результата = тип ? тип->как<Тип::Результат>() : nullptr;
    if (!тип_результата) return значение;
    auto пустое = пустые_тексты(кг, *тип_результата->тип, значение->getType());
    if (!пустое) return неудача(std::move(пустое).ошибка());
    if (!*пустое) return значение;
    llvm::Value* успешно = п.CreateExtractValue(результат, 0, "успешно_для_значения");
    return текст_или_пустой(кг, успешно, значение, *пустое,
                            это_результат_текста(объект) && владение_результата(кг, объект).значение == Владение::Владеет);
}

}  // namespace

ИтогЗначения сгенерировать_успех(Кодогенератор& кг, llvm::Value* значение) {
    if (!кг.построитель.GetInsertBlock()) return неудача(std::string("ошибка построения успех(...): UnsetPosition"));
    llvm::IRBuilder<>& п = кг.построитель;
    return собрать_результат(кг, тип_результата(кг, значение->getType()), п.getTrue(), значение,
                             llvm::ConstantPointerNull::get(п.getPtrTy()));
}

ИтогЗначения сгенерировать_ошибку(Кодогенератор& кг, llvm::Type* тип_значения, llvm::Value* сообщение) {
    if (!кг.построитель.GetInsertBlock()) return неудача(std::string("ошибка построения ошибка(...): UnsetPosition"));
    return собрать_результат(кг, тип_результата(кг, тип_значения), кг.построитель.getFalse(),
                             llvm::Constant::getNullValue(тип_значения), сообщение);
}

ИтогЗначения сгенерировать_выражение_успеха(Кодогенератор& кг, const В::Успех& успех, llvm::StructType* цель) {
    ИтогЗначения значение = цель ? сгенерировать_значение_для(кг, *успех.значение, цель->getElementType(1))
                                 : сгенерировать_выражение(кг, *успех.значение);
    if (!значение) return значение;
    // The result owns its value: a fresh one is taken over, a borrowed one retained, and the
    // result is itself a temporary until a holder takes it.
    std::optional<Тип> тип = статический_тип(кг, *успех.значение);
    if (!тип || !считается(*тип)) {
        // Of a value whose type is not known here a temporary is left to the result, never freed under it.
        снять_временное(кг, *значение);
        return сгенерировать_успех(кг, *значение);
    }
    ИтогЗначения своё = взять_во_владение(кг, *значение, *тип);
    if (!своё) return своё;
    ИтогЗначения результат = сгенерировать_успех(кг, *своё);
    if (результат) запомнить_временное(кг, *результат, типы::результат(std::move(*тип)));
    return результат;
}

ИтогЗначения сгенерировать_выражение_ошибки(Кодогенератор& кг, const В::Ошибка& ошибка, llvm::StructType* цель) {
    ИтогЗначения сообщение_ = сгенерировать_выражение(кг, *ошибка.значение);
    if (!сообщение_) return сообщение_;
    llvm::Type* тип = цель ? цель->getElementType(1) : кг.функция.тип_значения_результата;
    if (!тип)
        return неудача(
            std::string("ошибка(...) использована вне функции, объявленной как результат из типа — "
                        "непонятно, каким должен быть тип успешного значения"));
    return сгенерировать_ошибку(кг, тип, *сообщение_);
}

ИтогЗначения сгенерировать_проброс(Кодогенератор& кг, const В::Проброс& проброс) {
    const Выражение& внутреннее = *проброс.выражение;
    ИтогЗначения результат = сгенерировать_выражение(кг, внутреннее);
    if (!результат) return результат;
    llvm::IRBuilder<>& п = кг.построитель;
    llvm::Value* успешно = п.CreateExtractValue(*результат, 0, "успешно");
    if (!кг.функция.текущая_функция)
        return неудача(std::string("внутренняя ошибка: '?' сгенерирован вне тела функции"));
    auto ошибка_блок = новый_блок(кг, "проброс_ошибка", "?");
    if (!ошибка_блок) return неудача(std::move(ошибка_блок).ошибка());
    auto продолжение = новый_блок(кг, "проброс_продолжение", "?");
    if (!продолжение) return неудача(std::move(продолжение).ошибка());
    п.CreateCondBr(успешно, *продолжение, *ошибка_блок);

    п.SetInsertPoint(*ошибка_блок);
    llvm::Value* сообщение_ = п.CreateExtractValue(*результат, 2, "сообщение");
    llvm::Type* тип = кг.функция.тип_значения_результата;
    if (!тип)
        return неудача(
            std::string("внутренняя ошибка: '?' использован в функции без результат из типа — должно быть "
                        "отловлено семантическим анализом раньше"));
    // The caller owns the message it gets: one this result does not own is copied.
    if (владение_результата(кг, внутреннее).сообщение != Владение::Владеет) {
        ИтогЗначения копия = копия_текста(кг, сообщение_, "копия_сообщения");
        if (!копия) return копия;
        сообщение_ = *копия;
    }
    ИтогЗначения внешний = сгенерировать_ошибку(кг, тип, сообщение_);
    if (!внешний) return внешний;
    if (ИтогКода итог = освободить_все_временные(кг); !итог) return неудача(std::move(итог).ошибка());
    if (ИтогКода итог = освободить_при_выходе_из_области(кг, nullptr); !итог) return неудача(std::move(итог).ошибка());
    п.CreateRet(*внешний);

    п.SetInsertPoint(*продолжение);
    return п.CreateExtractValue(*результат, 1, "значение");
}

ИтогЗначения сгенерировать_поле_результата(Кодогенератор& кг, const В::ДоступКПолю& доступ) {
    const Выражение& объект = *доступ.объект;
    ИтогЗначения результат = сгенерировать_выражение(кг, объект);
    if (!результат) return результат;
    unsigned номер = 0;
    if (доступ.поле == "значение") {
        номер = 1;
    } else if (доступ.поле == "сообщение") {
        номер = 2;
    } else if (доступ.поле != "успешно") {
        return неудача(
            сообщение("у результата нет поля '{}' — доступны 'успешно', 'значение', 'сообщение'", {доступ.поле}));
    }
    llvm::IRBuilder<>& п = кг.построитель;
    const ВладениеРезультата владение = владение_результата(кг, объект);
    ИтогЗначения прочитанное = номер == 1 ? значение_результата(кг, объект, *результат)
                                          : ИтогЗначения(п.CreateExtractValue(*результат, номер, доступ.поле));
    if (!прочитанное) return прочитанное;
    if (номер == 2) {
        // A success carries no message: it reads as the empty text.
        ИтогЗначения пустой = создать_текстовую_константу(кг, "");
        if (!пустой) return пустой;
        прочитанное = текст_или_пустой(кг, п.CreateIsNotNull(*прочитанное, "сообщение_есть"), *прочитанное,
                                       llvm::cast<llvm::Constant>(*пустой), владение.сообщение == Владение::Владеет);
        if (!прочитанное) return прочитанное;
    }
    llvm::Value* поле = *прочитанное;
    // A result nobody keeps: what it owns and this field does not hand on is freed here.
    if (номер != 1 && это_результат_текста(объект) && владение.значение == Владение::Владеет)
        if (ИтогКода итог = освободить_текст(кг, п.CreateExtractValue(*результат, 1, "значение_временного_результата"));
            !итог)
            return неудача(std::move(итог).ошибка());
    if (номер != 2 && владение.сообщение == Владение::Владеет)
        if (ИтогКода итог =
                освободить_текст(кг, п.CreateExtractValue(*результат, 2, "сообщение_временного_результата"));
            !итог)
            return неудача(std::move(итог).ошибка());
    return поле;
}

}  // namespace плома
