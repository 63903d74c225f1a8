// Structural equality of the syntax tree: every comparison is the member-wise default, so two nodes
// are equal exactly when they are the same kinds with equal fields all the way down. Defined here,
// out of line, because the kind records refer to node types that are incomplete inside the header.
#include "parser/ast.h"

namespace плома {

// Equality descends both trees together: a record compares its fields in declaration order and
// stops at the first difference, a variant compares which kind it holds before the contents, a
// vector its length before the elements, and a box the values behind its pointers. The descent
// returns to these operators at each child node, so its stack use grows with the height of the
// trees. A field added to a record with a defaulted operator joins the comparison by itself;
// `Выражение` spells its operator out and takes in `вид` alone.
bool Позиция::operator==(const Позиция&) const = default;

bool АннотацияТипа::Пользовательский::operator==(const Пользовательский&) const = default;
bool АннотацияТипа::Обобщённый::operator==(const Обобщённый&) const = default;
// An absent `размер` equals only another absent one, so an array without a size differs from one
// of size 3 even when the elements match.
bool АннотацияТипа::Массив::operator==(const Массив&) const = default;
bool АннотацияТипа::Опциональный::operator==(const Опциональный&) const = default;
bool АннотацияТипа::Результат::operator==(const Результат&) const = default;
bool АннотацияТипа::Канал::operator==(const Канал&) const = default;
bool АннотацияТипа::operator==(const АннотацияТипа&) const = default;

bool ЧастьИнтерполяции::Текст::operator==(const Текст&) const = default;
// Inside this scope `Выражение` is the nested record, not the tree node: two boxes are compared,
// equal when both are empty, unequal when just one is.
bool ЧастьИнтерполяции::Выражение::operator==(const Выражение&) const = default;
bool ЧастьИнтерполяции::operator==(const ЧастьИнтерполяции&) const = default;

bool Выражение::ЦелоеЛит::operator==(const ЦелоеЛит&) const = default;
// A NaN literal is unequal even to its own copy, while 0.0 equals -0.0.
bool Выражение::ДробноеЛит::operator==(const ДробноеЛит&) const = default;
bool Выражение::ТекстЛит::operator==(const ТекстЛит&) const = default;
bool Выражение::ИнтерполированныйТекст::operator==(const ИнтерполированныйТекст&) const = default;
bool Выражение::ВерноЛит::operator==(const ВерноЛит&) const = default;
bool Выражение::Идентификатор::operator==(const Идентификатор&) const = default;
bool Выражение::МассивЛит::operator==(const МассивЛит&) const = default;
bool Выражение::ВызовФункции::operator==(const ВызовФункции&) const = default;
bool Выражение::ДоступКПолю::operator==(const ДоступКПолю&) const = default;
bool Выражение::ВызовМетода::operator==(const ВызовМетода&) const = default;
bool Выражение::ДоступПоИндексу::operator==(const ДоступПоИндексу&) const = default;
bool Выражение::Бинарное::operator==(const Бинарное&) const = default;
bool Выражение::Унарное::operator==(const Унарное&) const = default;
bool Выражение::Проброс::operator==(const Проброс&) const = default;
bool Выражение::Успех::operator==(const Успех&) const = default;
bool Выражение::Ошибка::operator==(const Ошибка&) const = default;
// Written by hand because a default would also compare `вид_типа` and `вид_содержимого`, and a
// tree marked by semantic analysis would then differ from the same tree unmarked. A new field that
// should count must be added here.
bool Выражение::operator==(const Выражение& другое) const { return вид == другое.вид; }

bool Место::Имя::operator==(const Имя&) const = default;
bool Место::Поле::operator==(const Поле&) const = default;
bool Место::Индекс::operator==(const Индекс&) const = default;
bool Место::operator==(const Место&) const = default;

bool Блок::operator==(const Блок&) const = default;
bool ОператорВБлоке::operator==(const ОператорВБлоке&) const = default;

bool Оператор::ОбъявлениеСТипом::operator==(const ОбъявлениеСТипом&) const = default;
bool Оператор::ОбъявлениеНеизменное::operator==(const ОбъявлениеНеизменное&) const = default;
bool Оператор::Присваивание::operator==(const Присваивание&) const = default;
bool Оператор::ВыражениеОператор::operator==(const ВыражениеОператор&) const = default;
// A missing `иначе` differs from one that holds an empty block.
bool Оператор::Если::operator==(const Если&) const = default;
bool Оператор::ЦиклДляКаждого::operator==(const ЦиклДляКаждого&) const = default;
bool Оператор::ЦиклПока::operator==(const ЦиклПока&) const = default;
bool Оператор::Вернуть::operator==(const Вернуть&) const = default;
bool Оператор::Параллельно::operator==(const Параллельно&) const = default;
bool Оператор::operator==(const Оператор&) const = default;

bool Параметр::operator==(const Параметр&) const = default;
bool ОбобщённыйПараметр::operator==(const ОбобщённыйПараметр&) const = default;
bool ПолеСтруктуры::operator==(const ПолеСтруктуры&) const = default;
// A function with a `позиция` never equals one without it, whatever the rest holds.
bool ОбъявлениеФункции::operator==(const ОбъявлениеФункции&) const = default;
bool ОбъявлениеСтруктуры::operator==(const ОбъявлениеСтруктуры&) const = default;
bool СигнатураМетодаКонтракта::operator==(const СигнатураМетодаКонтракта&) const = default;
bool ОбъявлениеКонтракта::operator==(const ОбъявлениеКонтракта&) const = default;
bool ОбъявлениеВнешнейФункции::operator==(const ОбъявлениеВнешнейФункции&) const = default;
bool Объявление::Подключение::operator==(const Подключение&) const = default;
bool Объявление::operator==(const Объявление&) const = default;

}  // namespace плома
