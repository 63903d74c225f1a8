// Result-or-error values of the package manager. Every fallible step returns either its value or
// one error text; the command dispatcher prints that text as the final "Ошибка: {}" line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace плома {

struct Ошибка {
  std::string текст;
};

template <class T>
class [[nodiscard]] Результат {
 public:
  Результат(T значение) : данные_(std::in_place_index<0>, std::move(значение)) {}
  Результат(Ошибка ошибка) : данные_(std::in_place_index<1>, std::move(ошибка)) {}

  bool ок() const { return данные_.index() == 0; }
  explicit operator bool() const { return ок(); }

  T& operator*() { return std::get<0>(данные_); }
  const T& operator*() const { return std::get<0>(данные_); }
  T* operator->() { return &std::get<0>(данные_); }
  const T* operator->() const { return &std::get<0>(данные_); }

  const std::string& ошибка() const { return std::get<1>(данные_).текст; }
  Ошибка забрать_ошибку() { return std::move(std::get<1>(данные_)); }

 private:
  std::variant<T, Ошибка> данные_;
};

template <>
class [[nodiscard]] Результат<void> {
 public:
  Результат() = default;
  Результат(Ошибка ошибка) : ошибка_(std::move(ошибка)) {}

  bool ок() const { return !ошибка_.has_value(); }
  explicit operator bool() const { return ок(); }

  const std::string& ошибка() const { return ошибка_->текст; }
  Ошибка забрать_ошибку() { return std::move(*ошибка_); }

 private:
  std::optional<Ошибка> ошибка_;
};

inline Результат<void> успех() { return {}; }

}  // namespace плома
