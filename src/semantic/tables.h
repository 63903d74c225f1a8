// Insertion-ordered hash tables: every table and scope of the analyser is one of these.
//
// Entries live in a vector, so iteration follows insertion order and whatever reaches a message
// (name hints, candidate lists) is the same on every run and machine. A table of a few entries is
// searched by comparing keys in turn (most scopes hold a handful of names); a larger one also keeps
// an open-addressing index: one flat array of slots, each a 32-bit piece of the key's hash beside
// the entry's position, so a probe reads the entry only when the hash pieces agree and no key is
// stored twice. Tables only grow (scopes are dropped whole), so there is no erase. Text keys and
// name pairs can be looked up by view without building a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace плома {

// A fast hash of a text: eight bytes at a time, then a full mix. Names are short, so the setup
// cost of a general-purpose byte hash would dominate.
inline std::size_t хеш_текста(std::string_view текст) {
    constexpr std::uint64_t множитель = 0x9e3779b97f4a7c15ULL;
    std::uint64_t хеш = текст.size() * множитель;
    const char* байты = текст.data();
    std::size_t осталось = текст.size();
    for (; осталось >= 8; осталось -= 8, байты += 8) {
        std::uint64_t слово;
        std::memcpy(&слово, байты, 8);
        хеш = (хеш ^ слово) * множитель;
        хеш ^= хеш >> 32;
    }
    if (осталось > 0) {
        // The tail in whole loads (a byte-by-byte copy would stall the load that follows it): the
        // last eight bytes of a longer text, else two overlapping halves, else three single bytes.
        std::uint64_t слово;
        if (текст.size() >= 8) {
            std::memcpy(&слово, байты + осталось - 8, 8);
        } else if (осталось >= 4) {
            std::uint32_t начало, конец;
            std::memcpy(&начало, байты, 4);
            std::memcpy(&конец, байты + осталось - 4, 4);
            слово = (static_cast<std::uint64_t>(начало) << 32) | конец;
        } else {
            const auto байт = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(байты[i])); };
            слово = (байт(0) << 16) | (байт(осталось / 2) << 8) | байт(осталось - 1);
        }
        хеш = (хеш ^ слово) * множитель;
    }
    хеш ^= хеш >> 29;
    хеш *= 0xbf58476d1ce4e5b9ULL;
    return хеш ^ (хеш >> 32);
}

// Hash of a key type; specialised where the key allows lookups by a lighter view type.
template <class К>
struct Хеш : std::hash<К> {};

// A name with its hash worked out once, for probing several tables with the same name.
struct ХешированноеИмя {
    std::string_view текст;
    std::size_t хеш;
    explicit ХешированноеИмя(std::string_view т) : текст(т), хеш(хеш_текста(т)) {}
};

inline bool operator==(std::string_view а, const ХешированноеИмя& б) { return а == б.текст; }

template <>
struct Хеш<std::string> {
    std::size_t operator()(std::string_view текст) const { return хеш_текста(текст); }
    std::size_t operator()(const ХешированноеИмя& имя) const { return имя.хеш; }
};

template <>
struct Хеш<std::string_view> : Хеш<std::string> {};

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
    std::size_t operator()(const ВидПарыИмён& пара) const {
        return смешать_хеши(хеш_текста(пара.первое), хеш_текста(пара.второе));
    }
    std::size_t operator()(const ПараИмён& пара) const { return (*this)(ВидПарыИмён{пара.первое, пара.второе}); }
};

// Positions of entries by their keys' hashes (see the top of the file). The owner compares keys.
class ИндексПозиций {
public:
    static constexpr std::size_t нет = static_cast<std::size_t>(-1);

    // The position whose entry `совпадает`, among those added with this hash; `нет` when none.
    template <class Совпадает>
    std::size_t найти(std::size_t хеш, Совпадает&& совпадает) const {
        if (ячейки_.empty()) return нет;
        const std::uint32_t метка = метка_хеша(хеш);
        const std::size_t маска = ячейки_.size() - 1;
        for (std::size_t i = метка & маска;; i = (i + 1) & маска) {
            const Ячейка ячейка = ячейки_[i];
            if (ячейка.позиция == 0) return нет;
            if (ячейка.метка == метка && совпадает(ячейка.позиция - 1)) return ячейка.позиция - 1;
        }
    }

    // Files a new position; at most half of the slots are ever taken, so misses end quickly.
    void добавить(std::size_t хеш, std::size_t позиция) {
        if (2 * (занято_ + 1) > ячейки_.size()) расширить();
        положить(Ячейка{метка_хеша(хеш), static_cast<std::uint32_t>(позиция + 1)});
        ++занято_;
    }

    bool пуст() const { return ячейки_.empty(); }

private:
    struct Ячейка {
        std::uint32_t метка = 0;
        std::uint32_t позиция = 0;  // one more than the entry's position; 0 marks a free slot
    };

    // Fibonacci hashing: the high half of the product depends on every bit of the hash.
    static std::uint32_t метка_хеша(std::size_t хеш) {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(хеш) * 0x9e3779b97f4a7c15ULL) >> 32);
    }

    void положить(Ячейка ячейка) {
        const std::size_t маска = ячейки_.size() - 1;
        std::size_t i = ячейка.метка & маска;
        while (ячейки_[i].позиция != 0) i = (i + 1) & маска;
        ячейки_[i] = ячейка;
    }

    void расширить() {
        std::vector<Ячейка> прежние(ячейки_.empty() ? 32 : 2 * ячейки_.size());
        прежние.swap(ячейки_);
        for (const Ячейка& ячейка : прежние) {
            if (ячейка.позиция != 0) положить(ячейка);
        }
    }

    std::vector<Ячейка> ячейки_;
    std::size_t занято_ = 0;
};

// Up to this many entries a table is searched without its index.
inline constexpr std::size_t записей_без_индекса = 8;

// Position of `ключ` among `ключи` (the key of each entry by position), by the rule above.
template <class К, class В, class КлючЗаписи>
std::size_t найти_позицию(const ИндексПозиций& индекс, std::size_t записей, const В& ключ, КлючЗаписи&& ключ_записи) {
    if (индекс.пуст()) {
        for (std::size_t i = 0; i < записей; ++i) {
            if (ключ_записи(i) == ключ) return i;
        }
        return ИндексПозиций::нет;
    }
    return индекс.найти(Хеш<К>{}(ключ), [&](std::size_t i) { return ключ_записи(i) == ключ; });
}

// Files the newest of `записей` entries; the index is built once the table outgrows a plain search.
template <class К, class КлючЗаписи>
void проиндексировать_новую(ИндексПозиций& индекс, std::size_t записей, КлючЗаписи&& ключ_записи) {
    if (!индекс.пуст()) {
        индекс.добавить(Хеш<К>{}(ключ_записи(записей - 1)), записей - 1);
    } else if (записей > записей_без_индекса) {
        for (std::size_t i = 0; i < записей; ++i) индекс.добавить(Хеш<К>{}(ключ_записи(i)), i);
    }
}

template <class К, class З>
class Таблица {
public:
    using Запись = std::pair<К, З>;

    template <class В>
    З* найти(const В& ключ) {
        const std::size_t место = позиция(ключ);
        return место == ИндексПозиций::нет ? nullptr : &записи_[место].second;
    }
    template <class В>
    const З* найти(const В& ключ) const {
        const std::size_t место = позиция(ключ);
        return место == ИндексПозиций::нет ? nullptr : &записи_[место].second;
    }
    template <class В>
    bool содержит(const В& ключ) const {
        return позиция(ключ) != ИндексПозиций::нет;
    }

    // Inserts or replaces; a replaced entry keeps its place in the order.
    З& положить(К ключ, З значение) {
        if (З* есть = найти(ключ)) {
            *есть = std::move(значение);
            return *есть;
        }
        записи_.emplace_back(std::move(ключ), std::move(значение));
        проиндексировать_новую<К>(индекс_, записи_.size(), ключ_записи());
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
    auto ключ_записи() const {
        return [this](std::size_t i) -> const К& { return записи_[i].first; };
    }
    template <class В>
    std::size_t позиция(const В& ключ) const {
        return найти_позицию<К>(индекс_, записи_.size(), ключ, ключ_записи());
    }

    std::vector<Запись> записи_;
    ИндексПозиций индекс_;
};

template <class К>
class Множество {
public:
    // True when the key was new.
    bool добавить(К ключ) {
        if (содержит(ключ)) return false;
        элементы_.push_back(std::move(ключ));
        проиндексировать_новую<К>(индекс_, элементы_.size(), ключ_элемента());
        return true;
    }
    template <class В>
    bool содержит(const В& ключ) const {
        return найти_позицию<К>(индекс_, элементы_.size(), ключ, ключ_элемента()) != ИндексПозиций::нет;
    }

    std::size_t size() const { return элементы_.size(); }
    bool empty() const { return элементы_.empty(); }
    const std::vector<К>& элементы() const { return элементы_; }
    auto begin() const { return элементы_.begin(); }
    auto end() const { return элементы_.end(); }

    friend bool operator==(const Множество& а, const Множество& б) { return а.элементы_ == б.элементы_; }

private:
    auto ключ_элемента() const {
        return [this](std::size_t i) -> const К& { return элементы_[i]; };
    }

    std::vector<К> элементы_;
    ИндексПозиций индекс_;
};

}  // namespace плома
