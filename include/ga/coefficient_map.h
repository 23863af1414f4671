#pragma once
// Flat ordered map from blade id to coefficient: the entries sorted by id in
// one contiguous array, Capacity of them inside the object, a heap block only
// when more are stored (which needs ids beyond the algebra). It offers the
// ordered-map interface the algorithms use; unlike a node map, an insertion
// invalidates iterators and references.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Vek::GA {

// An id type that converts to a blade id without changing its value: a signed
// id would turn -1 into 4294967295, a wider one would drop its high bits.
template <class K>
concept BladeIdType =
    std::is_integral_v<K> && std::is_unsigned_v<K> && !std::is_same_v<K, bool> && sizeof(K) <= sizeof(std::uint32_t);

// One (id, coefficient) entry, read as .first/.second or by structured binding.
template <class T>
struct CCoefficientEntry {
    std::uint32_t first;
    T second;

    CCoefficientEntry() = default;
    // Converting like a map's pair does, so {id, value} of other unsigned id
    // types and of other scalar types is accepted.
    template <BladeIdType K, class V>
    constexpr CCoefficientEntry(K id, V value) : first(id), second(static_cast<T>(value)) {}
    template <BladeIdType K, class V>
    constexpr CCoefficientEntry(const std::pair<K, V>& p) : CCoefficientEntry(p.first, p.second) {}

    template <class K, class V>
    constexpr operator std::pair<K, V>() const {
        return {first, second};
    }

    friend constexpr bool operator==(const CCoefficientEntry& a, const CCoefficientEntry& b) {
        return a.first == b.first && a.second == b.second;
    }
};

template <class T, std::size_t Capacity>
class CFlatCoefficientMap {
    static_assert(Capacity >= 1);

public:
    using key_type = std::uint32_t;
    using mapped_type = T;
    using value_type = CCoefficientEntry<T>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static_assert(std::is_trivially_copyable_v<value_type> && std::is_trivially_default_constructible_v<value_type>);

    CFlatCoefficientMap() : data_(local_) {}
    CFlatCoefficientMap(std::initializer_list<value_type> entries) : CFlatCoefficientMap() { insert(entries); }
    template <class InputIt>
    CFlatCoefficientMap(InputIt first, InputIt last) : CFlatCoefficientMap() {
        insert(first, last);
    }

    CFlatCoefficientMap(const CFlatCoefficientMap& other) : CFlatCoefficientMap() { CopyFrom(other); }

    CFlatCoefficientMap(CFlatCoefficientMap&& other) noexcept : CFlatCoefficientMap() { StealFrom(other); }

    CFlatCoefficientMap& operator=(const CFlatCoefficientMap& other) {
        if (this != &other) {
            size_ = 0;
            CopyFrom(other);
        }
        return *this;
    }

    CFlatCoefficientMap& operator=(CFlatCoefficientMap&& other) noexcept {
        if (this != &other) {
            Release();
            StealFrom(other);
        }
        return *this;
    }

    CFlatCoefficientMap& operator=(std::initializer_list<value_type> entries) {
        clear();
        insert(entries);
        return *this;
    }

    ~CFlatCoefficientMap() { Release(); }

    // ---- Iteration, ascending id ----

    iterator begin() noexcept { return data_; }
    const_iterator begin() const noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator end() const noexcept { return data_ + size_; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    bool empty() const noexcept { return size_ == 0; }
    size_type size() const noexcept { return size_; }

    // ---- Lookup ----

    iterator lower_bound(key_type id) noexcept { return data_ + LowerIndex(id); }
    const_iterator lower_bound(key_type id) const noexcept { return data_ + LowerIndex(id); }
    iterator upper_bound(key_type id) noexcept { return id == UINT32_MAX ? end() : lower_bound(id + 1); }
    const_iterator upper_bound(key_type id) const noexcept { return id == UINT32_MAX ? end() : lower_bound(id + 1); }

    iterator find(key_type id) noexcept {
        iterator it = lower_bound(id);
        return it != end() && it->first == id ? it : end();
    }
    const_iterator find(key_type id) const noexcept {
        const_iterator it = lower_bound(id);
        return it != end() && it->first == id ? it : end();
    }
    size_type count(key_type id) const noexcept { return find(id) != end() ? 1 : 0; }
    bool contains(key_type id) const noexcept { return find(id) != end(); }

    T& at(key_type id) {
        iterator it = find(id);
        if (it == end()) throw std::out_of_range("map::at");
        return it->second;
    }
    const T& at(key_type id) const {
        const_iterator it = find(id);
        if (it == end()) throw std::out_of_range("map::at");
        return it->second;
    }

    // A missing id is inserted with a zero coefficient.
    T& operator[](key_type id) { return try_emplace(id).first->second; }

    // ---- Insertion: an id already stored keeps its entry ----

    std::pair<iterator, bool> insert(const value_type& entry) {
        const size_type at = LowerIndex(entry.first);
        if (at < size_ && data_[at].first == entry.first) return {data_ + at, false};
        return {InsertAt(at, entry), true};
    }

    template <class P>
        requires(std::is_constructible_v<value_type, P &&> && !std::is_same_v<std::remove_cvref_t<P>, value_type>)
    std::pair<iterator, bool> insert(P&& entry) {
        return insert(value_type(std::forward<P>(entry)));
    }

    // The hint is used when the id belongs right before it (appending at
    // end() is the common case); otherwise the id is searched.
    iterator insert(const_iterator hint, const value_type& entry) {
        return InsertHinted(size_type(hint - data_), entry);
    }

    template <class InputIt>
    void insert(InputIt first, InputIt last) {
        for (; first != last; ++first) InsertHinted(size_, value_type(*first));
    }

    void insert(std::initializer_list<value_type> entries) { insert(entries.begin(), entries.end()); }

    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) {
        return insert(value_type(std::forward<Args>(args)...));
    }

    template <class... Args>
    std::pair<iterator, bool> try_emplace(key_type id, Args&&... args) {
        const size_type at = LowerIndex(id);
        if (at < size_ && data_[at].first == id) return {data_ + at, false};
        return {InsertAt(at, value_type(id, T(std::forward<Args>(args)...))), true};
    }

    // By value: a value read from this map would be gone once an insertion
    // moves the entries.
    std::pair<iterator, bool> insert_or_assign(key_type id, T value) {
        auto [it, inserted] = try_emplace(id);
        it->second = value;
        return {it, inserted};
    }

    // ---- Removal ----

    // Returns the entry after the removed one.
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(iterator pos) { return erase(const_iterator(pos)); }

    iterator erase(const_iterator first, const_iterator last) {
        const size_type from = size_type(first - data_);
        const size_type to = size_type(last - data_);
        for (size_type i = 0; to + i < size_; ++i) data_[from + i] = data_[to + i];
        size_ -= to - from;
        return data_ + from;
    }

    // A template, so that erase(0) means the scalar blade rather than a null
    // iterator (the iterators are pointers).
    template <class K>
        requires std::is_integral_v<K>
    size_type erase(K id) {
        const_iterator it = find(key_type(id));
        if (it == end()) return 0;
        erase(it);
        return 1;
    }

    // Removes every entry for which pred(entry) holds in one pass; the order
    // of the rest stays.
    template <class Pred>
    friend size_type erase_if(CFlatCoefficientMap& m, Pred pred) {
        // Branch-free: every entry is written, the position advances past kept ones.
        value_type* out = m.data_;
        for (value_type* in = m.data_; in != m.data_ + m.size_; ++in) {
            const value_type entry = *in;
            *out = entry;
            out += pred(entry) ? 0 : 1;
        }
        const size_type removed = size_type(m.data_ + m.size_ - out);
        m.size_ -= removed;
        return removed;
    }

    void clear() noexcept {
        Release();
        data_ = local_;
        capacity_ = Capacity;
        size_ = 0;
    }

    friend bool operator==(const CFlatCoefficientMap& a, const CFlatCoefficientMap& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    // ---- Bulk access for kernels that build a map in ascending id ----

    // Makes room for n entries; the entries stay as they are.
    void reserve(size_type n) {
        if (n > capacity_) Grow(n);
    }

    // Replaces the contents by the entries fill(out) writes at out (at most
    // maxCount of them, ascending id); fill returns how many it wrote.
    // The map is emptied before fill runs, so fill must not read this map: a
    // kernel that fills its result this way needs a result that is none of its
    // operands (it asserts so).
    template <class Fill>
    void assign_ascending(size_type maxCount, Fill fill) {
        clear();
        if (maxCount > capacity_) Grow(maxCount);
        size_ = fill(data_);
    }

private:
    value_type* data_;
    size_type size_ = 0;
    size_type capacity_ = Capacity;
    value_type local_[Capacity];

    bool OnHeap() const noexcept { return data_ != local_; }

    void Release() noexcept {
        if (OnHeap()) delete[] data_;
    }

    // Index of the first entry whose id is not below `id`.
    size_type LowerIndex(key_type id) const noexcept {
        size_type lo = 0, n = size_;
        while (n > 0) {
            const size_type half = n / 2;
            if (data_[lo + half].first < id) {
                lo += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return lo;
    }

    iterator InsertHinted(size_type at, const value_type& entry) {
        if (at <= size_ && (at == size_ || entry.first < data_[at].first) &&
            (at == 0 || data_[at - 1].first < entry.first))
            return InsertAt(at, entry);
        return insert(entry).first;
    }

    iterator InsertAt(size_type at, value_type entry) {
        if (size_ == capacity_) Grow(size_ + 1);
        // Appending (the common case) moves nothing.
        for (size_type i = size_; i > at; --i) data_[i] = data_[i - 1];
        data_[at] = entry;
        ++size_;
        return data_ + at;
    }

    void Grow(size_type need) {
        size_type next = capacity_ * 2;
        if (next < need) next = need;
        value_type* block = new value_type[next];
        std::copy(data_, data_ + size_, block);
        Release();
        data_ = block;
        capacity_ = next;
    }

    void CopyFrom(const CFlatCoefficientMap& other) {
        reserve(other.size_);
        std::copy(other.data_, other.data_ + other.size_, data_);
        size_ = other.size_;
    }

    // Takes other's entries and leaves it empty and inline.
    void StealFrom(CFlatCoefficientMap& other) noexcept {
        if (other.OnHeap()) {
            data_ = other.data_;
            capacity_ = other.capacity_;
            size_ = other.size_;
            other.data_ = other.local_;
            other.capacity_ = Capacity;
        } else {
            data_ = local_;
            capacity_ = Capacity;
            std::copy(other.data_, other.data_ + other.size_, data_);
            size_ = other.size_;
        }
        other.size_ = 0;
    }
};

}  // namespace Vek::GA
