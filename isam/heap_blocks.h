// The engine's objects live in blocks of the program's heap budget, so that a short heap gives
// the engine's own "insufficient memory" codes instead of failing elsewhere.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "platform/heap.h"

namespace isam {

// A T in a block of the heap, or nullptr when the budget cannot grant one.
template <class T, class... Args>
T* HeapNew(platform::Heap& heap, Args&&... args) {
  void* block = heap.Allocate(sizeof(T));
  return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void HeapDelete(platform::Heap& heap, T* object) {
  if (!object) return;
  object->~T();
  heap.Release(object, sizeof(T));
}

// count default-constructed Ts in one block, or nullptr.
template <class T>
T* HeapNewArray(platform::Heap& heap, std::size_t count) {
  void* block = heap.Allocate(sizeof(T) * count);
  if (!block) return nullptr;
  T* items = static_cast<T*>(block);
  for (std::size_t i = 0; i < count; ++i) new (items + i) T();
  return items;
}

template <class T>
void HeapDeleteArray(platform::Heap& heap, T* items, std::size_t count) {
  if (!items) return;
  for (std::size_t i = 0; i < count; ++i) items[i].~T();
  heap.Release(items, sizeof(T) * count);
}

}  // namespace isam
