// The parser core: the token cursor, the two expected-token messages, error keeping, the nesting
// guard and the thread with room for it, look-ahead trials, the size estimates of lists and the
// recording of edits for the word-syntax converter.
#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "parser/grammar.h"

namespace плома {

namespace {

std::string показ_вида(ВидТокена вид) { return показать_токен(токен_вида(вид)); }

std::string сообщение_ожидалось(std::string_view контекст, const std::string& ожидалось, const Токен& встретилось) {
    std::string текст(контекст);
    текст += ": ожидалось ";
    текст += ожидалось;
    текст += ", но встретилось ";
    текст += показать_токен(встретилось);
    return текст;
}

void отказать_вложенность(Парсер& п) {
    if (п.сбой()) return;
    п.отказать("слишком глубокая вложенность (больше " + std::to_string(наибольшая_глубина_вложенности) +
               " уровней), встретилось " + показать_токен(п.токен_текущего()));
    п.ошибка_фатальна = true;
}

// Stack that `наибольшая_глубина_вложенности` levels may take.
constexpr std::size_t нужный_стек = наибольшая_глубина_вложенности * стек_на_уровень + (256u << 10);
// The thread started when the calling one has less; only the pages a parse touches are committed.
constexpr std::size_t стек_потока_разбора = 4 * нужный_стек;

// The lowest address of the calling thread's stack, 0 when it cannot be told. Asking is slow for the
// main thread (glibc reads the process's memory map), so each thread asks once.
std::uintptr_t дно_стека() {
    thread_local const std::uintptr_t дно = [] {
        pthread_attr_t атрибуты;
        if (pthread_getattr_np(pthread_self(), &атрибуты) != 0) return std::uintptr_t{0};
        void* низ = nullptr;
        std::size_t размер = 0;
        const bool известно = pthread_attr_getstack(&атрибуты, &низ, &размер) == 0;
        pthread_attr_destroy(&атрибуты);
        return известно ? reinterpret_cast<std::uintptr_t>(низ) : std::uintptr_t{0};
    }();
    return дно;
}

// Bytes of stack left below this frame of the calling thread; 0 when they cannot be told.
std::size_t остаток_стека() {
    const char метка = 0;
    const auto здесь = reinterpret_cast<std::uintptr_t>(&метка);
    const std::uintptr_t дно = дно_стека();
    return дно != 0 && здесь > дно ? здесь - дно : 0;
}

struct Задание {
    void (*работа)(void*);
    void* данные;
};

void* выполнить_задание(void* аргумент) {
    const Задание* задание = static_cast<const Задание*>(аргумент);
    задание->работа(задание->данные);
    return nullptr;
}

}  // namespace

// A thread of its own costs little, but its allocations go to another malloc arena, which makes
// building the tree markedly slower; so the calling thread is used whenever its stack suffices.
void выполнить_с_запасом_стека(void (*работа)(void*), void* данные) {
    if (остаток_стека() >= нужный_стек) {
        работа(данные);
        return;
    }
    Задание задание{работа, данные};
    pthread_attr_t атрибуты;
    pthread_t поток;
    bool запущен = false;
    if (pthread_attr_init(&атрибуты) == 0) {
        запущен = pthread_attr_setstacksize(&атрибуты, стек_потока_разбора) == 0 &&
                  pthread_create(&поток, &атрибуты, выполнить_задание, &задание) == 0;
        pthread_attr_destroy(&атрибуты);
    }
    if (запущен) {
        pthread_join(поток, nullptr);
    } else {
        работа(данные);
    }
}

Парсер::Парсер(СписокТокенов токены_, bool записывать_правки_)
    : токены(std::move(токены_)), записывать_правки(записывать_правки_) {
    assert(!токены.empty() && токены.вид(токены.size() - 1) == ВидТокена::КонецФайла);
}

Токен Парсер::следующий_токен() {
    Токен токен = токен_текущего();
    продвинуться();
    return токен;
}

bool Парсер::принять_токен(const Токен& образец) {
    if (!проверить_токен(образец)) return false;
    продвинуться();
    return true;
}

void Парсер::отказать_ожидалось(ВидТокена вид_, std::string_view контекст) {
    отказать(сообщение_ожидалось(контекст, показ_вида(вид_), токен_текущего()));
}

bool Парсер::ожидать_токен(const Токен& образец, std::string_view контекст) {
    if (принять_токен(образец)) return true;
    отказать(сообщение_ожидалось(контекст, показать_токен(образец), токен_текущего()));
    return false;
}

std::string Парсер::отказать_ожидалось_имя(std::string_view контекст) {
    std::string текст(контекст);
    текст += ": ожидалось имя, встретилось ";
    текст += показать_токен(токен_текущего());
    отказать(std::move(текст));
    return {};
}

void Парсер::оценить_размеры() {
    открывающие_блоков.clear();
    оценки_блоков.clear();
    оценка_объявлений = 0;
    std::vector<std::size_t> открытые;  // the "{" not yet closed, innermost last, by their index here
    for (std::size_t i = 0; i < токены.size(); ++i) {
        switch (токены.вид(i)) {
            case ВидТокена::ОткрФигурная:
                открытые.push_back(открывающие_блоков.size());
                открывающие_блоков.push_back(i);
                оценки_блоков.push_back(0);
                break;
            case ВидТокена::ТочкаЗапятой:
                if (!открытые.empty()) ++оценки_блоков[открытые.back()];
                break;
            case ВидТокена::ЗакрФигурная:
                if (!открытые.empty()) открытые.pop_back();
                if (!открытые.empty()) ++оценки_блоков[открытые.back()];
                break;
            case ВидТокена::Функция:  // an external function counts by its "функция"
            case ВидТокена::Структура:
            case ВидТокена::Контракт:
            case ВидТокена::Подключить:
                if (открытые.empty()) ++оценка_объявлений;
                break;
            default: break;
        }
    }
    размеры_оценены = true;
}

std::size_t Парсер::оценка_блока(std::size_t открывающая) {
    if (!размеры_оценены) оценить_размеры();
    const auto где = std::lower_bound(открывающие_блоков.begin(), открывающие_блоков.end(), открывающая);
    if (где == открывающие_блоков.end() || *где != открывающая) return 0;
    return оценки_блоков[static_cast<std::size_t>(где - открывающие_блоков.begin())];
}

std::size_t Парсер::закрывающих_угловых_после(std::size_t позиция) {
    if (!закрывающие_угловые_найдены) {
        for (std::size_t i = 0; i < токены.size(); ++i) {
            if (токены.вид(i) == ВидТокена::Больше) закрывающие_угловые.push_back(i);
        }
        закрывающие_угловые_найдены = true;
    }
    const auto где = std::lower_bound(закрывающие_угловые.begin(), закрывающие_угловые.end(), позиция);
    return static_cast<std::size_t>(закрывающие_угловые.end() - где);
}

ОшибкаПарсера Парсер::ошибка_на_текущем_токене(std::string сообщение) const {
    return {std::move(сообщение), строка_текущего(), столбец_текущего()};
}

void Парсер::отказать(std::string сообщение) {
    if (!ошибка) ошибка = ошибка_на_текущем_токене(std::move(сообщение));
}

void Парсер::записать_правку_текста(std::size_t токен, std::string текст) {
    записать_правку(Правка::ЗаменитьТокен{токен, std::move(текст), false, false, false});
}

void Парсер::записать_правку_символа(std::size_t токен, char символ) {
    записать_правку(Правка::ЗаменитьТокен{токен, std::string(1, символ), false, false, true});
}

void Парсер::записать_правку_вызова(std::string_view имя, std::size_t первый, std::span<const std::size_t> операторы,
                                    std::size_t последний) {
    if (!записывать_правки) return;
    const std::uint64_t охват = последний - первый;
    записать_правку(Правка::ОткрытьВызов{первый, std::string(имя) + "(", охват});
    for (std::size_t i = 0; i < операторы.size(); ++i) {
        if (i == 0) {
            записать_правку(Правка::ЗаменитьТокен{операторы[i], ",", true, true, false});
        } else {
            записать_правку(Правка::УдалитьТокен{операторы[i], true});
        }
    }
    записать_правку(Правка::ЗакрытьВызов{последний, ")", охват});
}

Вложение::Вложение(Парсер& п) : п_(п), удалось_(true) {
    ++п_.глубина;
    if (п_.глубина > наибольшая_глубина_вложенности) {
        отказать_вложенность(п_);
        удалось_ = false;
    }
}

bool вместить(Парсер& п, std::size_t высота) {
    if (п.глубина * шаг_уровня + высота <= наибольшая_глубина_вложенности * шаг_уровня) return true;
    отказать_вложенность(п);
    return false;
}

Проба::Проба(Парсер& п)
    : п_(п), позиция_(п.позиция), правок_(п.правки.size()), родительный_падеж_(п.родительный_падеж),
      перенос_вместо_скобки_(п.перенос_вместо_скобки) {
    ++п_.проб;
}

void Проба::отменить() {
    п_.позиция = позиция_;
    п_.правки.erase(п_.правки.begin() + static_cast<std::ptrdiff_t>(правок_), п_.правки.end());
    п_.родительный_падеж = родительный_падеж_;
    п_.перенос_вместо_скобки = перенос_вместо_скобки_;
    if (!п_.ошибка_фатальна) п_.ошибка.reset();
}

}  // namespace плома
