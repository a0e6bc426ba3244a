#include <climits>

#include <gtest/gtest.h>

#include "platform/store/PlayerPrefs.h"
#include "state/GameData.h"
#include "state/Keys.h"
#include "World.h"

namespace PP = eng::PlayerPrefs;

TEST(KeysTest, ComposedKeysHaveNoSeparators) {
  struct Case {
    Keys::IntKey key;
    const char* name;
  } cases[] = {
      {Keys::MenuHair(3, 2), "p3hair2"},   {Keys::MenuEye(0, 1), "p0eye1"},
      {Keys::MenuCloth(4, 12), "p4cloth12"}, {Keys::MenuItem(1, "hair", 4), "p1hair4"},
      {Keys::WardrobeCloth(0), "cloth0"},  {Keys::WardrobeEye(3), "eye3"},
      {Keys::WardrobeHair(1), "hair1"},    {Keys::PetBuy(2), "Pet2buy"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key.name, c.name);
}

TEST(KeysTest, AbsentEntriesReadTheirDefaultsAndMenuAndWardrobeOwnershipAreSeparate) {
  World w;
  EXPECT_EQ(Keys::Score.Get(), 0);
  EXPECT_EQ(Keys::Volume.Get(), 0.0f);
  EXPECT_EQ(Keys::ClothChange.Get(), 0);
  EXPECT_FALSE(Keys::OpneLevels.Has());

  Keys::MenuHair(0, 1).Set(1);
  EXPECT_TRUE(Keys::MenuHair(0, 1).IsSet());
  EXPECT_FALSE(Keys::WardrobeHair(1).IsSet());
  EXPECT_EQ(PP::GetInt("p0hair1"), 1);
  // A key reads as its name wherever the store wants one.
  PP::SetInt(Keys::OpneLevels, 40);
  EXPECT_EQ(Keys::OpneLevels.Get(), 40);
  // Only exactly 1 counts as a set flag.
  Keys::RemoveAds.Set(2);
  EXPECT_FALSE(Keys::RemoveAds.IsSet());
}

TEST(KeysTest, CountersStopAtTheLimitsInsteadOfWrappingRound) {
  struct Case {
    int a, b, sum;
  } cases[] = {
      {2, 3, 5},         {INT_MAX, 1, INT_MAX},      {INT_MAX - 10, 200, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, -1, INT_MIN}, {INT_MIN, INT_MAX, -1}, {INT_MAX, -1, INT_MAX - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys::SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;

  World w;
  Keys::Score.Set(INT_MAX - 5);
  EXPECT_EQ(Keys::Score.Add(200), INT_MAX);
  EXPECT_EQ(Keys::Score.Add(1), INT_MAX);
  EXPECT_EQ(PP::GetInt("Score"), INT_MAX);
  // An absent counter adds to its default.
  EXPECT_EQ(Keys::OpneLevels.Add(1), 1);
}

TEST(GameDataTest, CoinsStartFromTheStoredBalanceAfterADirectScoreWrite) {
  World w;
  Keys::Score.Set(500);
  EXPECT_EQ(GameData::Coins(), 500);  // first use loads the balance
  // Level completion adds to "Score" directly, not through GameData.
  Keys::Score.Set(Keys::Score.Get() + 200);
  // A reward of 100 through GameData must not write the older balance back.
  GameData::SetCoins(GameData::Coins() + 100);
  EXPECT_EQ(Keys::Score.Get(), 800);
  EXPECT_EQ(GameData::Coins(), 800);
}

TEST(GameDataTest, GemsAreHeldAndWrittenAndEachSessionLoadsItsOwn) {
  {
    World w;
    Keys::Gems.Set(7);
    EXPECT_EQ(GameData::Gems(), 7);
    GameData::SetGems(9);
    EXPECT_EQ(Keys::Gems.Get(), 9);
    // The gem getter returns the held balance, not the store.
    Keys::Gems.Set(1);
    EXPECT_EQ(GameData::Gems(), 9);
  }
  World fresh;
  EXPECT_EQ(GameData::Gems(), 0);
  EXPECT_EQ(GameData::Coins(), 0);
}
