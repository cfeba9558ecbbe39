// A list that keeps its elements in blocks of a fixed size, allocated one at a
// time as the list grows. An element never moves once it is in place: growing
// the list adds a block and leaves the others alone, so that a long list is
// neither copied again on the way nor asked to fit in one run of address space,
// and every page it takes is written once. Indexing is a shift and a mask.
//
// It reads like a std::vector (size, [], front/back, emplace_back, iterators
// that sort and search), without capacity: there is nothing to reserve.
#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

// Bytes of one block; a block holds the largest power of two of elements that
// fits (at least one).
inline constexpr size_t kListBlockBytes = size_t(64) << 10;

template <class T>
class BlockList {
 public:
  // Elements per block, and the shift that divides by it.
  static constexpr size_t kPerBlock =
      sizeof(T) >= kListBlockBytes ? 1 : std::bit_floor(kListBlockBytes / sizeof(T));
  static constexpr size_t kShift = size_t(std::countr_zero(kPerBlock));

  template <bool Const>
  class Iter {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;
    using Blocks = std::conditional_t<Const, T* const*, T**>;

    Iter() = default;
    Iter(Blocks blocks, size_t i) : blocks_(blocks), i_(i) {}
    // A const iterator from a mutable one.
    template <bool C = Const, class = std::enable_if_t<C>>
    Iter(const Iter<false>& o) : blocks_(o.blocks()), i_(o.index()) {}

    reference operator*() const { return blocks_[i_ >> kShift][i_ & (kPerBlock - 1)]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    Iter& operator++() {
      ++i_;
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++i_;
      return old;
    }
    Iter& operator--() {
      --i_;
      return *this;
    }
    Iter operator--(int) {
      Iter old = *this;
      --i_;
      return old;
    }
    Iter& operator+=(difference_type n) {
      i_ = size_t(difference_type(i_) + n);
      return *this;
    }
    Iter& operator-=(difference_type n) { return *this += -n; }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) {
      return difference_type(a.i_) - difference_type(b.i_);
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.i_ <=> b.i_; }

    Blocks blocks() const { return blocks_; }
    size_t index() const { return i_; }

   private:
    Blocks blocks_ = nullptr;
    size_t i_ = 0;
  };

  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  BlockList() = default;
  BlockList(std::initializer_list<T> items) { append(items.begin(), items.end()); }
  // From a vector, element by element (for records made in one piece, as in tests).
  BlockList(const std::vector<T>& items) { append(items.begin(), items.end()); }
  BlockList(std::vector<T>&& items) {
    for (T& item : items) push_back(std::move(item));
  }
  BlockList(const BlockList& o) { append(o.begin(), o.end()); }
  BlockList(BlockList&& o) noexcept
      : blocks_(std::move(o.blocks_)), size_(std::exchange(o.size_, 0)) {}
  BlockList& operator=(const BlockList& o) {
    if (this != &o) {
      BlockList copy(o);
      swap(copy);
    }
    return *this;
  }
  BlockList& operator=(BlockList&& o) noexcept {
    if (this != &o) {
      clear();
      release();
      blocks_ = std::move(o.blocks_);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  ~BlockList() {
    clear();
    release();
  }

  void swap(BlockList& o) noexcept {
    blocks_.swap(o.blocks_);
    std::swap(size_, o.size_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](size_t i) { return blocks_[i >> kShift][i & (kPerBlock - 1)]; }
  const T& operator[](size_t i) const { return blocks_[i >> kShift][i & (kPerBlock - 1)]; }
  // As std::vector's: an index past the end throws std::out_of_range.
  T& at(size_t i) {
    if (i >= size_) throw std::out_of_range("BlockList::at");
    return (*this)[i];
  }
  const T& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("BlockList::at");
    return (*this)[i];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  iterator begin() { return {blocks_.data(), 0}; }
  iterator end() { return {blocks_.data(), size_}; }
  const_iterator begin() const { return {blocks_.data(), 0}; }
  const_iterator end() const { return {blocks_.data(), size_}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    T* slot = place();
    ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }
  void push_back(const T& v) { emplace_back(v); }
  void push_back(T&& v) { emplace_back(std::move(v)); }

  void pop_back() {
    --size_;
    std::destroy_at(&(*this)[size_]);
  }

  // Shortens the list to `n` elements, or lengthens it with default ones. The
  // blocks stay, to be filled again.
  void resize(size_t n) {
    while (size_ > n) pop_back();
    while (size_ < n) emplace_back();
  }

  // Ends every element; the blocks stay, to be filled again.
  void clear() {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (size_t i = size_; i-- > 0;) std::destroy_at(&(*this)[i]);
    }
    size_ = 0;
  }

  // Blocks allocated (for tests and figures).
  size_t blocks() const { return blocks_.size(); }

  friend bool operator==(const BlockList& a, const BlockList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  template <class It>
  void append(It first, It last) {
    for (; first != last; ++first) emplace_back(*first);
  }

  // The slot of the next element, adding a block when the last one is full.
  T* place() {
    const size_t block = size_ >> kShift;
    if (block == blocks_.size()) {
      // The pointer table has room before the block is taken, so that a failed
      // allocation leaves nothing behind.
      if (blocks_.size() == blocks_.capacity())
        blocks_.reserve(std::max<size_t>(8, 2 * blocks_.size()));
      blocks_.push_back(
          static_cast<T*>(::operator new(kPerBlock * sizeof(T), std::align_val_t(alignof(T)))));
    }
    return blocks_[block] + (size_ & (kPerBlock - 1));
  }

  void release() {
    for (T* b : blocks_) ::operator delete(b, std::align_val_t(alignof(T)));
    blocks_.clear();
    blocks_.shrink_to_fit();
  }

  std::vector<T*> blocks_;
  size_t size_ = 0;
};

}  // namespace base
