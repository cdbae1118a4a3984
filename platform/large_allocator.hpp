// An allocator for the store's and the writer's big arrays: blocks of a megabyte or more come
// from AllocateLarge, smaller ones from the ordinary heap. Room that a resize makes is
// default-initialised: records keep their member initialisers, while bytes and integers are left
// for the writes that follow, so no memory is zeroed only to be written over.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace tomarigi::platform {

// Memory for the big arrays of a large selection. It is not asked for in huge pages: on a virtual
// machine that hands free memory back to its host, a huge page needs a whole free block of the
// size the host takes back, and first touching such memory cost several times what small pages
// cost. FreeLarge takes the size that was asked for.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes);
// Asks the system to back part of a block with memory now, leaving its bytes as they are, so
// that the first writes there cost no page faults: another thread can do this ahead of the
// writer. Only a hint; on a system without such a request it does nothing.
void PrepareLarge(void* memory, std::size_t bytes);

template <class T>
struct LargeAllocator {
  using value_type = T;
  static constexpr std::size_t kLargeBytes = std::size_t{1} << 20;

  LargeAllocator() noexcept = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLargeBytes) return static_cast<T*>(::operator new(bytes));
    void* memory = AllocateLarge(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }

  void deallocate(T* memory, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLargeBytes) {
      ::operator delete(memory);
    } else {
      FreeLarge(memory, bytes);
    }
  }

  template <class U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class First, class... Rest>
  void construct(U* at, First&& first, Rest&&... rest) {
    ::new (static_cast<void*>(at)) U(std::forward<First>(first), std::forward<Rest>(rest)...);
  }

  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tomarigi::platform
