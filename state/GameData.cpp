/*
 * Pairs each balance held by the running engine with its store entry; the setters update both
 * together.
 */
#include "state/GameData.h"

#include "platform/engine/Engine.h"
#include "state/Keys.h"

namespace {
// The held balances of one session, created on first use.
struct Balances {
  int coins = 0;
  int gems = 0;
  Balances() : coins(Keys::Score.Get()), gems(Keys::Gems.Get()) {}
};
Balances& Held() { return eng::Engine::Current().EnsureService<Balances>(); }
}  // namespace

int GameData::Coins() {
  Balances& b = Held();
  b.coins = Keys::Score.Get();
  return b.coins;
}

void GameData::SetCoins(int value) {
  Held().coins = value;
  Keys::Score.Set(value);
}

// Not re-read, unlike Coins: a direct write to Keys::Gems after first use does not show here.
int GameData::Gems() { return Held().gems; }

void GameData::SetGems(int value) {
  Held().gems = value;
  Keys::Gems.Set(value);
}
