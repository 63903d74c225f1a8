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

// The place of each statement of the block in its batch: the `детерминировано` blocks standing
// directly in it, up to each statement that is a call of `дождаться_все_потоки`, form one batch;
// other statements have none.
std::vector<std::optional<МестоВПартии>> места_в_партиях(const Блок& блок);

// A `параллельно` statement: its body becomes a thread function, the statement its spawn site.
ИтогКода сгенерировать_параллельный_блок(Кодогенератор& кг, const Блок& тело, bool детерминировано);

// Whether the function being generated is a thread function, and its end as `вернуть;` there gives
// it: a deterministic thread leaves the turn-taking, the body's variables are released.
bool это_функция_потока(const Кодогенератор& кг);
ИтогКода завершить_поток(Кодогенератор& кг);

// Before the function being generated is left: when it left a batch open, the members already
// started stop waiting for the rest.
ИтогКода закрыть_открытую_партию(Кодогенератор& кг);

// The cell of a deterministic index in the scheduler's table, i64 fields: whether it is active;
// what it waits for (0 nothing, `ждёт_партию` the rest of its batch, a channel's address, −1−j
// the end of index j); the thread that registered it; its own thread.
enum class ПолеДетерм : std::uint64_t { Активен, Ждёт, Породитель, Поток };
constexpr std::uint64_t полей_детерм = 4;
constexpr std::uint64_t ждёт_партию = 1;

// The scheduler functions, once per module: the turn-taking, the waits of deterministic threads
// for a channel's value or another thread's end, the closing of batches and the reset.
ИтогКода сгенерировать_планировщик(Кодогенератор& кг);
// One of them by name; the scheduler is made first when the module has none yet.
Итог<llvm::Function*, std::string> функция_планировщика(Кодогенератор& кг, const char* имя);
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
