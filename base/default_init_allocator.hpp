// An allocator for the store's, the index's and the writer's big arrays: room that a resize makes
// is default-initialised. Records keep their member initialisers, while bytes and integers are
// left for the writes that follow, so no memory is zeroed only to be written over, and room that
// is reserved but not yet used is never touched.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace tomarigi {

template <class T>
struct DefaultInitAllocator {
  using value_type = T;

  DefaultInitAllocator() noexcept = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* memory, std::size_t) noexcept { ::operator delete(memory); }

  template <class U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class First, class... Rest>
  void construct(U* at, First&& first, Rest&&... rest) {
    ::new (static_cast<void*>(at)) U(std::forward<First>(first), std::forward<Rest>(rest)...);
  }

  template <class U>
  bool operator==(const DefaultInitAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tomarigi
