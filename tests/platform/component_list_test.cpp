// An object's component list: order, growth past the components it holds inline, and the order
// in which its components are destroyed.
#include "platform/objects/component_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"

namespace {

// Notes its label when it is destroyed.
class Noted : public Component {
 public:
  COMPONENT_CLONE(Noted)
  Noted(std::vector<int>* gone, int label) : gone_(gone), label_(label) {}
  Noted(const Noted&) = default;
  ~Noted() override {
    if (gone_) gone_->push_back(label_);
  }
  int label() const { return label_; }

 private:
  std::vector<int>* gone_;
  int label_;
};

std::vector<int> Labels(const ComponentList& list) {
  std::vector<int> out;
  for (const auto& c : list) out.push_back(static_cast<const Noted&>(*c).label());
  return out;
}

TEST(ComponentList, KeepsOrderAndAddressesAsItGrowsAndDestroysInAttachOrder) {
  for (const int count : {0, 1, 2, 3, 5, 9}) {
    SCOPED_TRACE(count);
    std::vector<int> gone;
    std::vector<int> expected;
    {
      ComponentList list;
      std::vector<const Component*> addresses;
      for (int i = 0; i < count; ++i) {
        list.push_back(std::make_unique<Noted>(&gone, i));
        addresses.push_back(list[static_cast<size_t>(i)].get());
        expected.push_back(i);
        // Every item so far, in order, still the same component after the list grew.
        ASSERT_EQ(list.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(Labels(list), expected);
        for (size_t k = 0; k < addresses.size(); ++k) EXPECT_EQ(list[k].get(), addresses[k]);
      }
      EXPECT_EQ(list.empty(), count == 0);
      EXPECT_TRUE(gone.empty());
    }
    EXPECT_EQ(gone, expected);
  }
}

TEST(ComponentList, ReserveMovesInlineItemsToTheHeapIntact) {
  std::vector<int> gone;
  {
    ComponentList list;
    list.push_back(std::make_unique<Noted>(&gone, 7));
    list.reserve(1);  // within what it holds: nothing changes
    const Component* first = list[0].get();
    list.reserve(6);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), first);
    for (int i = 8; i < 13; ++i) list.push_back(std::make_unique<Noted>(&gone, i));
    EXPECT_EQ(Labels(list), (std::vector<int>{7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(gone.empty());  // moving the items destroyed none of the components
  }
  EXPECT_EQ(gone, (std::vector<int>{7, 8, 9, 10, 11, 12}));
}

// An object with more components than the list holds inline, copied: the copy has its own, in the
// same order, and references between them follow.
TEST(ComponentList, AnObjectWithManyComponentsCopiesThemInOrder) {
  std::vector<int> gone;  // outlives the engine, whose end destroys the template too
  Engine e;
  Object* o = e.CreateObject("many");
  for (int i = 0; i < 4; ++i) o->AddComponent<Noted>(&gone, i);
  Object* copy = e.Instantiate(*o);
  EXPECT_EQ(Labels(copy->components()), (std::vector<int>{0, 1, 2, 3}));
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(copy->components()[i].get(), o->components()[i].get());
  EXPECT_EQ(copy->GetComponentAt<Noted>(2)->label(), 2);
  e.DestroyImmediate(copy);
  EXPECT_EQ(gone, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Labels(o->components()), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
