/*
 * Checks that KeptValues notices when a field no longer holds the value it had when kept, and that
 * a copy watches the same fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/KeptValues.h"
#include "platform/engine/Math.h"

using eng::KeptValues;

namespace {

struct Fields {
  eng::Vec2 a, b, c, d, e, f;  // adjacent: kept as one range up to its limit, then another
  bool flag = false;
  int number = 0;
  std::string text = "a label longer than a short string";
};

TEST(KeptValuesTest, AnyWriteToAKeptValueIsSeenAndCopiesCompareTheirOwnValues) {
  Fields x;
  KeptValues kept;
  auto keepAll = [&](KeptValues& k) {
    // Without this, a second call would add to the earlier records, and those still hold the old
    // values.
    k.Clear();
    for (const eng::Vec2* v : {&x.a, &x.b, &x.c, &x.d, &x.e, &x.f}) k.Keep(*v);
    k.Keep(x.flag);
    k.Keep(x.number);
    k.Keep(x.text);
  };
  keepAll(kept);
  ASSERT_TRUE(kept.Same());
  const struct {
    const char* what;
    void (*write)(Fields&);
  } writes[] = {
      {"first of a range", [](Fields& f) { f.a.x = 1; }},
      {"last of a full range", [](Fields& f) { f.e.y = 1; }},
      {"past a full range", [](Fields& f) { f.f.x = 1; }},
      {"flag", [](Fields& f) { f.flag = true; }},
      {"number", [](Fields& f) { f.number = -1; }},
      {"text of the same length", [](Fields& f) { f.text.back() = 'X'; }},
      {"shorter text", [](Fields& f) { f.text.pop_back(); }},
  };
  // Each write starts from the same state. The fields are restored by assigning into x, so the
  // addresses being watched stay valid and the comparison must hold again. The text row of equal
  // length shows that the characters count, not just the size.
  for (const auto& w : writes) {
    Fields before = x;
    w.write(x);
    EXPECT_FALSE(kept.Same()) << w.what;
    KeptValues copy = kept;  // compares the same fields
    EXPECT_FALSE(copy.Same()) << w.what;
    x = before;
    EXPECT_TRUE(kept.Same()) << w.what << " undone";
    EXPECT_TRUE(copy.Same()) << w.what << " undone";
  }
  x.number = 7;
  keepAll(kept);  // kept again after a change: the new value holds
  EXPECT_TRUE(kept.Same());
}

}  // namespace
