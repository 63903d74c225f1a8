// The hand-over to code generation: the analyser's result tables and the six tables derived from
// them, taken after a successful analysis. They are copied from an analyser that is still needed and
// moved out of one that is not, so a compile does not hold them twice.
#pragma once

#include <string>
#include <vector>

#include "semantic/analyser.h"

namespace плома {

struct ПередачаКодогенерации {
    // For the code-generator context.
    СписокРешений решения;
    Таблица<std::string, std::vector<ТипПоля>> поля_структур;
    Множество<Тип> типы_элементов_списков;
    Множество<ПараТипов> пары_типов_словарей;
    Таблица<ПараИмён, std::string> структуры_возврата_методов;     // (structure, method) -> returned structure
    Таблица<std::string, std::string> структуры_возврата_функций;  // function -> returned structure
    Множество<std::string> функции_с_новым_текстом;
    Множество<ПараИмён> методы_с_новым_текстом;
    Множество<std::string> имена_обобщённых_структур;
    Множество<std::string> имена_обобщённых_функций;
    Таблица<ПараИмён, std::string> имена_функций_модулей;
    Таблица<std::string, std::string> единственный_модуль_функции;
    Таблица<std::string, std::string> реальные_имена;
    Множество<ПараИмён> слабые_поля;

    // For the program walk: the generic instances with their own decision lists.
    Таблица<std::string, ОбъявлениеСтруктуры> экземпляры_структур;
    Таблица<std::string, СписокРешений> решения_экземпляров_структур;
    Таблица<std::string, ОбъявлениеФункции> экземпляры_функций;
    Таблица<std::string, СписокРешений> решения_экземпляров_функций;
    Таблица<std::string, ЭкземплярМетода> экземпляры_методов;
    Таблица<std::string, СписокРешений> решения_экземпляров_методов;
};

// Builds the hand-over from an analyser that has analysed `программа` successfully; the first leaves
// the analyser untouched, the second takes the handed-over tables out of it.
ПередачаКодогенерации передать_кодогенерации(const СемантическийАнализатор& анализатор,
                                             const std::vector<Объявление>& программа);
ПередачаКодогенерации передать_кодогенерации(СемантическийАнализатор&& анализатор,
                                             const std::vector<Объявление>& программа);

}  // namespace плома
