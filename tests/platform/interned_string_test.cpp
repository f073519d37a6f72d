// Interned texts: one entry per distinct text, comparisons against every kind of string, and the
// names of copies made from templates.
#include "platform/objects/interned_string.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"

namespace {

TEST(InternedString, EqualTextsShareOneEntryAndCompareWithAnyString) {
  const std::string built = std::string("Gr") + "ass";
  const InternedString a("Grass");
  const InternedString b(built);
  // The view stops before the "y" with no terminator at its end, so the text must be taken by
  // length to come out as "Grass".
  const InternedString c(std::string_view("Grassy").substr(0, 5));
  // EXPECT_EQ on C string pointers compares addresses, not characters, so this holds only if both
  // texts share one entry.
  EXPECT_EQ(a.c_str(), b.c_str());
  EXPECT_EQ(a.c_str(), c.c_str());
  EXPECT_TRUE(a == b);

  const InternedString other("Stone");
  EXPECT_FALSE(a == other);
  EXPECT_NE(a.c_str(), other.c_str());

  EXPECT_TRUE(a == "Grass");
  EXPECT_TRUE("Grass" == a);
  EXPECT_TRUE(a == built);
  EXPECT_TRUE(a == std::string_view("Grass"));
  // A prefix and a trailing space both count as different, so the whole length takes part in the
  // comparison.
  EXPECT_FALSE(a == "Gras");
  EXPECT_FALSE(a == "Grass ");
  EXPECT_EQ(a.size(), 5u);

  const InternedString none;
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none == InternedString(std::string()));
}

TEST(InternedString, AppendingMakesTheLongerTextAndLeavesOtherCopiesAlone) {
  InternedString name("Door");
  const InternedString kept = name;
  // Appending must move this name to another entry; writing into the shared characters would
  // change the earlier copy too.
  name += "(Open)";
  EXPECT_EQ(name.str(), "Door(Open)");
  EXPECT_EQ(kept.str(), "Door");
  EXPECT_EQ(name.c_str(), InternedString("Door(Open)").c_str());
  EXPECT_EQ(kept + "!", "Door!");
  EXPECT_EQ("A " + kept, "A Door");
}

TEST(InternedString, CopiesOfATemplateAreNamedAfterItsNameAtTheTime) {
  EngineOptions options;
  options.headless = true;
  Engine engine(options);
  Object* templ = engine.CreateObject("Chest");
  templ->tag = "container";
  Object* first = engine.Instantiate(*templ, nullptr);
  EXPECT_EQ(first->name, "Chest(Clone)");
  EXPECT_EQ(first->tag, "container");
  // Renaming after the first copy shows that the suffix goes onto the template's current name.
  templ->name = "Big Chest";
  Object* second = engine.Instantiate(*templ, nullptr);
  EXPECT_EQ(second->name, "Big Chest(Clone)");
  // A copy used as a template gains a second suffix; the first is not stripped.
  Object* third = engine.Instantiate(*first, nullptr);
  EXPECT_EQ(third->name, "Chest(Clone)(Clone)");
  EXPECT_EQ(first->name, "Chest(Clone)");
}

}  // namespace
