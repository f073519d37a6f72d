#pragma once
// An object's components in the order they were attached. Most objects (a block: its sprite and its
// collider) have one or two, which are kept inside the list itself; a third moves them all to the
// heap. Tens of thousands of blocks so save an allocation each, in the 24 bytes of a vector.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

class Component;

class ComponentList {
 public:
  using Item = std::unique_ptr<Component>;

  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Item* begin() { return data(); }
  Item* end() { return data() + size_; }
  const Item* begin() const { return data(); }
  const Item* end() const { return data() + size_; }
  const Item& operator[](size_t i) const { return data()[i]; }
  void reserve(size_t n);
  void push_back(Item item);

 private:
  static constexpr uint32_t kInline = 2;
  bool onHeap() const { return capacity_ > kInline; }
  Item* inlineItems() { return std::launder(reinterpret_cast<Item*>(storage_)); }
  const Item* inlineItems() const { return std::launder(reinterpret_cast<const Item*>(storage_)); }
  Item* heapItems() const { return *std::launder(reinterpret_cast<Item* const*>(storage_)); }
  Item* data() { return onHeap() ? heapItems() : inlineItems(); }
  const Item* data() const { return onHeap() ? heapItems() : inlineItems(); }

  // Up to kInline items, or (once capacity_ exceeds it) the pointer to the heap's items.
  alignas(Item) alignas(Item*) unsigned char storage_[kInline * sizeof(Item)];
  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
};
