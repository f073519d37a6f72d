// Loose items in the real "Level": they do not collide with each other, so a heap released at one
// point lies on the ground as one layer; at rest they leave the simulation and still behave as
// items (they fall when the ground goes, the figure picks them up).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/kinds.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "support/real_level_fixture.h"

namespace {

constexpr float kCell = 1.6f;
constexpr float kOnGround = kCell / 2 + 0.3f;  // an item's centre resting on a block of row 0

struct Heap : RealLevelFixture {
  Heap() {
    LoadEmptyLevel({-20, 20});
    for (int i = -8; i <= 8; ++i) {
      Place(Code(Kind::Grass), static_cast<float>(i) * kCell, 0);
      Place(Code(Kind::Dirt), static_cast<float>(i) * kCell, -kCell);
    }
  }
  std::vector<ObjRef> Drop(int n, float x) {
    std::vector<ObjRef> out;
    for (int i = 0; i < n; ++i) {
      const Object& t = *c->itemsOri->child(static_cast<size_t>(i % 22));
      Object* o = engine->Instantiate(t, Vec3{x, 3, 0});
      o->SetActive(true);
      out.emplace_back(o);
    }
    return out;
  }
};

TEST(LooseItems, AHeapReleasedAtOnePointLiesOnTheGroundAndRestsOutOfTheSimulation) {
  Heap f;
  const size_t bodies = f.engine->physics().bodyCount();
  const std::vector<ObjRef> items = f.Drop(200, 0);
  f.Frames(120);
  for (const ObjRef& o : items) {
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->position().y, kOnGround, 0.05f);  // none on top of another
    EXPECT_NEAR(o->position().x, 0, 0.05f);
    auto* body = o->GetComponent<Rigidbody>();
    EXPECT_TRUE(body->parked());
    EXPECT_FALSE(body->isAwake());
  }
  EXPECT_EQ(f.engine->physics().bodyCount(), bodies);
}

// The block under a heap is broken: every item falls onto the row below and rests again.
TEST(LooseItems, ItemsAtRestFallWhenTheGroundUnderThemGoes) {
  Heap f;
  const std::vector<ObjRef> items = f.Drop(50, 0);
  f.Frames(120);
  Object* under = nullptr;
  for (Object* o : f.WorldNamed(std::string(CloneName(Kind::Grass))))
    if (std::fabs(o->position().x) < 0.01f) under = o;
  ASSERT_NE(under, nullptr);
  f.engine->Destroy(under);
  f.Frames(120);
  for (const ObjRef& o : items) {
    ASSERT_TRUE(o);
    EXPECT_NEAR(o->position().y, kOnGround - kCell, 0.05f);
    EXPECT_TRUE(o->GetComponent<Rigidbody>()->parked());
  }
}

// The figure walks into a heap at rest and takes every item of it.
TEST(LooseItems, TheFigureWalkingIntoAHeapAtRestPicksItAllUp) {
  Heap f;
  Inventory& inv = f.inventory();
  for (size_t i = 0; i < inv.size(); ++i) {
    inv.invName[i] = "";
    inv.invSize[i] = inv.invIndex[i] = 0;
  }
  f.SetPlayer({-6, kCell / 2 + 1.55f});
  const std::vector<ObjRef> items = f.Drop(30, 0);
  f.Frames(120);
  ASSERT_TRUE(items[0]->GetComponent<Rigidbody>()->parked());
  for (int i = 0; i < 240 && f.player()->position().x < 3; ++i) {
    f.player()->GetComponent<Rigidbody>()->SetVelocity({5, 0});
    f.Frames(1);
  }
  for (const ObjRef& o : items) EXPECT_FALSE(o);
  EXPECT_TRUE(f.LooseItems().empty());
  int32_t taken = 0;
  for (size_t i = 0; i < inv.size(); ++i) taken += inv.invSize[i];
  EXPECT_EQ(taken, 30);
}

}  // namespace
