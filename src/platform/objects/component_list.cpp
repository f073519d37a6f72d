/*
 * Builds and destroys the items by hand in raw storage, so size_ says how many are alive and a
 * capacity_ above two says that the storage holds a heap pointer.
 */
#include "platform/objects/component_list.h"

#include <utility>

#include "platform/objects/component.h"

ComponentList::~ComponentList() {
  Item* items = data();
  // In attach order, as a vector destroys its items.
  for (uint32_t i = 0; i < size_; ++i) items[i].~Item();
  if (onHeap()) ::operator delete(items);
}

void ComponentList::reserve(size_t n) {
  if (n <= capacity_) return;
  auto* grown = static_cast<Item*>(::operator new(n * sizeof(Item)));
  Item* old = data();
  for (uint32_t i = 0; i < size_; ++i) {
    new (grown + i) Item(std::move(old[i]));
    old[i].~Item();
  }
  // Asked before capacity_ changes, since onHeap judges the old block by it.
  if (onHeap()) ::operator delete(old);
  new (storage_) Item*(grown);  // the storage now holds the heap's pointer
  capacity_ = static_cast<uint32_t>(n);
}

void ComponentList::push_back(Item item) {
  if (size_ == capacity_) reserve(size_t{capacity_} * 2);
  new (data() + size_) Item(std::move(item));
  ++size_;
}
