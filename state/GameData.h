#pragma once
// Static holder of the coin and gem balances ("Score" and "Gems"). Most code changes "Score" directly in
// the store, so the coin getter always re-reads the stored balance: an addition made through GameData
// starts from what is stored and never writes an older balance back.
//
//   GameData::SetCoins(Keys::SaturatingAdd(GameData::Coins(), 100));
//
// The balances belong to the running session (the current engine), so sessions on other threads and
// engines built one after another in tests each start from their own store.
class GameData {
 public:
  GameData() = delete;

  // The current "Score" entry (default 0); refreshes the held balance from it.
  static int Coins();
  // Holds the value and writes it to "Score" at once.
  static void SetCoins(int value);
  // The held gem balance, loaded from "Gems" (default 0) on first use.
  static int Gems();
  // Holds the value and writes it to "Gems" at once.
  static void SetGems(int value);
};
