// Insertion-ordered hash tables: every table and scope of the analyser is one of these.
//
// Lookups are single hash probes; iteration follows insertion order, so whatever reaches a message
// (name hints, candidate lists) is the same on every run and machine. Entries live in a vector and
// the hash index maps a key to its position; tables only grow (scopes are dropped whole), so there
// is no erase. Text keys and name pairs can be looked up by view without building a key.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace плома {

// Hash of a key type; specialised where the key allows lookups by a lighter view type.
template <class К>
struct Хеш : std::hash<К> {};

template <>
struct Хеш<std::string> {
    using is_transparent = void;
    std::size_t operator()(std::string_view текст) const { return std::hash<std::string_view>{}(текст); }
};

inline std::size_t смешать_хеши(std::size_t а, std::size_t б) {
    return а ^ (б + 0x9e3779b97f4a7c15ULL + (а << 6) + (а >> 2));
}

// A key of two names: (structure, field), (structure, method), (module, function).
struct ПараИмён {
    std::string первое;
    std::string второе;
    bool operator==(const ПараИмён&) const = default;
};

// The same two names borrowed, for lookups.
struct ВидПарыИмён {
    std::string_view первое;
    std::string_view второе;
};

inline bool operator==(const ПараИмён& а, const ВидПарыИмён& б) {
    return а.первое == б.первое && а.второе == б.второе;
}

template <>
struct Хеш<ПараИмён> {
    using is_transparent = void;
    std::size_t operator()(const ВидПарыИмён& пара) const {
        return смешать_хеши(std::hash<std::string_view>{}(пара.первое), std::hash<std::string_view>{}(пара.второе));
    }
    std::size_t operator()(const ПараИмён& пара) const { return (*this)(ВидПарыИмён{пара.первое, пара.второе}); }
};

template <class К, class З>
class Таблица {
public:
    using Запись = std::pair<К, З>;

    template <class В>
    З* найти(const В& ключ) {
        if (записи_.empty()) return nullptr;  // most scopes are empty: skip hashing
        const auto место = индекс_.find(ключ);
        return место == индекс_.end() ? nullptr : &записи_[место->second].second;
    }
    template <class В>
    const З* найти(const В& ключ) const {
        if (записи_.empty()) return nullptr;
        const auto место = индекс_.find(ключ);
        return место == индекс_.end() ? nullptr : &записи_[место->second].second;
    }
    template <class В>
    bool содержит(const В& ключ) const {
        return индекс_.find(ключ) != индекс_.end();
    }

    // Inserts or replaces; a replaced entry keeps its place in the order.
    З& положить(К ключ, З значение) {
        if (З* есть = найти(ключ)) {
            *есть = std::move(значение);
            return *есть;
        }
        индекс_.emplace(ключ, записи_.size());
        записи_.emplace_back(std::move(ключ), std::move(значение));
        return записи_.back().second;
    }

    // The entry of the key, created empty on first use.
    З& operator[](const К& ключ) {
        if (З* есть = найти(ключ)) return *есть;
        return положить(ключ, З{});
    }

    std::size_t size() const { return записи_.size(); }
    bool empty() const { return записи_.empty(); }
    const std::vector<Запись>& записи() const { return записи_; }
    auto begin() const { return записи_.begin(); }
    auto end() const { return записи_.end(); }
    auto begin() { return записи_.begin(); }
    auto end() { return записи_.end(); }

    friend bool operator==(const Таблица& а, const Таблица& б) { return а.записи_ == б.записи_; }

private:
    std::vector<Запись> записи_;
    std::unordered_map<К, std::size_t, Хеш<К>, std::equal_to<>> индекс_;
};

template <class К>
class Множество {
public:
    // True when the key was new.
    bool добавить(К ключ) {
        if (содержит(ключ)) return false;
        индекс_.emplace(ключ, элементы_.size());
        элементы_.push_back(std::move(ключ));
        return true;
    }
    template <class В>
    bool содержит(const В& ключ) const {
        return индекс_.find(ключ) != индекс_.end();
    }

    std::size_t size() const { return элементы_.size(); }
    bool empty() const { return элементы_.empty(); }
    const std::vector<К>& элементы() const { return элементы_; }
    auto begin() const { return элементы_.begin(); }
    auto end() const { return элементы_.end(); }

    friend bool operator==(const Множество& а, const Множество& б) { return а.элементы_ == б.элементы_; }

private:
    std::vector<К> элементы_;
    std::unordered_map<К, std::size_t, Хеш<К>, std::equal_to<>> индекс_;
};

}  // namespace плома
