// A list with its capacity inside the object: outcome records hold at most one entry per cell
// or per sushi, so a replay of a whole game allocates nothing per event. Only the entries in
// use are written or copied.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace bp::rules {

template <class T, std::size_t Capacity>
class InlineList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    InlineList() = default;
    InlineList(const InlineList& other) { copyFrom(other); }
    InlineList& operator=(const InlineList& other) {
        if (this != &other) copyFrom(other);
        return *this;
    }

    // Entries past the capacity are dropped; every caller's bound is the board's cell count.
    void push_back(const T& value) {
        if (size_ < Capacity) ::new (static_cast<void*>(data() + size_++)) T(value);
    }
    void clear() { size_ = 0; }
    // For a writer that fills entries in place past size() (at most up to the capacity) and
    // then takes them in with setSize.
    T* storage() { return data(); }
    void setSize(std::size_t size) { size_ = size < Capacity ? size : Capacity; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr std::size_t capacity() { return Capacity; }

    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

    friend bool operator==(const InlineList& a, const InlineList& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

private:
    T* data() { return std::launder(reinterpret_cast<T*>(storage_)); }
    const T* data() const { return std::launder(reinterpret_cast<const T*>(storage_)); }
    void copyFrom(const InlineList& other) {
        size_ = 0;
        for (const T& item : other) push_back(item);
    }

    std::size_t size_ = 0;
    alignas(T) std::byte storage_[sizeof(T) * Capacity];
};

}  // namespace bp::rules
