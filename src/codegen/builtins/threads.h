// Threads of generated programs: `параллельно` blocks and their spawn sites, the deterministic
// scheduler that makes `детерминировано` threads take turns, the yield points, the thread joins and
// the channels threads hand values through. All of it is POSIX threads from the C library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "codegen/context.h"

namespace плома {

// Whether any body of the program (generic declarations included) holds a `параллельно` block:
// such a program counts references with atomic updates.
bool программа_запускает_потоки(const std::vector<Объявление>& программа);

// The batch size of each statement of the block: the `детерминировано` blocks standing directly in
// it, up to each statement that is a call of `дождаться_все_потоки`, form one batch; other
// statements have none.
std::vector<std::optional<std::uint64_t>> размеры_партий(const Блок& блок);

// A `параллельно` statement: its body becomes a thread function, the statement its spawn site.
ИтогКода сгенерировать_параллельный_блок(Кодогенератор& кг, const Блок& тело, bool детерминировано);

// Whether the function being generated is a thread function, and its end as `вернуть;` there gives
// it: a deterministic thread leaves the turn-taking, the body's variables are released.
bool это_функция_потока(const Кодогенератор& кг);
ИтогКода завершить_поток(Кодогенератор& кг);

// The five scheduler functions and the waiting of a deterministic receiver, once per module.
ИтогКода сгенерировать_планировщик(Кодогенератор& кг);
// A table that grows on demand: the global holding its pointer, the one holding its capacity in
// cells, the index that must fit and the cell size; gives the table's pointer. Called with the
// scheduler's mutex held.
Итог<llvm::Function*, std::string> функция_расширения_таблицы(Кодогенератор& кг);

// дождаться_поток(номер) and дождаться_все_потоки().
ИтогЗначения сгенерировать_дождаться_поток(Кодогенератор& кг, const std::vector<Выражение>& аргументы);
ИтогЗначения сгенерировать_дождаться_все_потоки(Кодогенератор& кг);

// Channels: создать_канал() and the methods отправить, получить, освободить on a channel variable;
// none when the receiver is not a channel variable.
ИтогЗначения сгенерировать_создать_канал(Кодогенератор& кг);
std::optional<ИтогЗначения> сгенерировать_метод_канала(Кодогенератор& кг, const Выражение::ВызовМетода& вызов);

}  // namespace плома
