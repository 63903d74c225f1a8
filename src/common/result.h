// A result-or-error value: every phase returns one instead of throwing across phase boundaries.
// `Итог<T, E>` holds either the value or the error; an error is built with `неудача(e)` so that
// T and E may be the same type (e.g. both texts). `Итог<void, E>` carries only success or an error.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace плома {

template <class E>
struct Неудача {
    E ошибка;
};

template <class E>
Неудача<std::decay_t<E>> неудача(E&& ошибка) {
    return {std::forward<E>(ошибка)};
}

template <class T, class E>
class [[nodiscard]] Итог {
public:
    Итог(const T& значение) : данные_(std::in_place_index<0>, значение) {}
    Итог(T&& значение) : данные_(std::in_place_index<0>, std::move(значение)) {}
    template <class U>
        requires std::is_constructible_v<E, U&&>
    Итог(Неудача<U>&& н) : данные_(std::in_place_index<1>, std::move(н.ошибка)) {}
    template <class U>
        requires std::is_constructible_v<E, const U&>
    Итог(const Неудача<U>& н) : данные_(std::in_place_index<1>, н.ошибка) {}

    bool успех() const { return данные_.index() == 0; }
    explicit operator bool() const { return успех(); }

    T& значение() & { assert(успех()); return *std::get_if<0>(&данные_); }
    const T& значение() const& { assert(успех()); return *std::get_if<0>(&данные_); }
    T&& значение() && { assert(успех()); return std::move(*std::get_if<0>(&данные_)); }
    T& operator*() & { return значение(); }
    const T& operator*() const& { return значение(); }
    T* operator->() { return &значение(); }
    const T* operator->() const { return &значение(); }

    E& ошибка() & { assert(!успех()); return *std::get_if<1>(&данные_); }
    const E& ошибка() const& { assert(!успех()); return *std::get_if<1>(&данные_); }
    E&& ошибка() && { assert(!успех()); return std::move(*std::get_if<1>(&данные_)); }

private:
    std::variant<T, E> данные_;
};

template <class E>
class [[nodiscard]] Итог<void, E> {
public:
    Итог() = default;
    template <class U>
        requires std::is_constructible_v<E, U&&>
    Итог(Неудача<U>&& н) : ошибка_(std::move(н.ошибка)), есть_ошибка_(true) {}
    template <class U>
        requires std::is_constructible_v<E, const U&>
    Итог(const Неудача<U>& н) : ошибка_(н.ошибка), есть_ошибка_(true) {}

    bool успех() const { return !есть_ошибка_; }
    explicit operator bool() const { return успех(); }

    E& ошибка() & { assert(!успех()); return ошибка_; }
    const E& ошибка() const& { assert(!успех()); return ошибка_; }
    E&& ошибка() && { assert(!успех()); return std::move(ошибка_); }

private:
    E ошибка_{};
    bool есть_ошибка_ = false;
};

}  // namespace плома
