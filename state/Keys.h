#pragma once
// The one table of persistent settings keys: every key the game itself stores, with its type and the
// default a reader gets while the entry is absent. Names are those of installed games' stored data,
// misspellings included, so they never change.
//
//   int coins = Keys::Score.Get();                       // 0 when absent
//   Keys::MenuItem(3, "hair", 2).Set(1);                 // "p3hair2"
//   eng::PlayerPrefs::GetInt(Keys::OpneLevels);          // a key also reads as its name
#include <iosfwd>
#include <string>
#include <string_view>

namespace Keys {

// a + b held at the int limits instead of overflowing: stored counters can already sit at the limit
// (the menu stops there), and every addition to one goes through here.
int SaturatingAdd(int a, int b);

// A 32-bit integer entry. Flags are integers where exactly 1 means set.
struct IntKey {
  std::string name;
  int def = 0;

  operator const std::string&() const { return name; }
  bool Has() const;
  int Get() const;            // the entry, or `def` when absent
  void Set(int value) const;
  // Stores Get() + amount, saturated at the int limits; returns the stored value.
  int Add(int amount) const;
  bool IsSet() const { return Get() == 1; }
  void Delete() const;
};

struct FloatKey {
  std::string name;
  float def = 0;

  operator const std::string&() const { return name; }
  bool Has() const;
  float Get() const;
  void Set(float value) const;
};

struct TextKey {
  std::string name;
  std::string def;

  operator const std::string&() const { return name; }
  bool Has() const;
  std::string Get() const;
  void Set(const std::string& value) const;
};

bool operator==(const IntKey& k, std::string_view name);
bool operator==(const FloatKey& k, std::string_view name);
bool operator==(const TextKey& k, std::string_view name);
std::ostream& operator<<(std::ostream& os, const IntKey& k);
std::ostream& operator<<(std::ostream& os, const FloatKey& k);
std::ostream& operator<<(std::ostream& os, const TextKey& k);

// ---- economy ------------------------------------------------------------------------------------
// Coin balance, the one spent currency. The menu creates it as 0.
inline const IntKey Score{"Score", 0};
inline constexpr int ScoreCreated = 0;
// Gem balance; only the reward box adds to it.
inline const IntKey Gems{"Gems", 0};

// ---- level progress -------------------------------------------------------------------------------
// Level numbers: 0 to LastStoryLevel are played in order, each with its menu button (the purchases that
// open every level write LastStoryLevel to "OpneLevels"); LastLevel is reached only by skipping
// LastStoryLevel. The gameplay scene has a level root for each; the content generators read the number
// from here.
inline constexpr int LastStoryLevel = 27;
inline constexpr int LastLevel = LastStoryLevel + 1;
// Level number to play (index of the gameplay scene's level roots).
inline const IntKey CurrentLevel{"CurrentLevel", 0};
// Highest unlocked level number. The menu creates it as 0.
inline const IntKey OpneLevels{"OpneLevels", 0};
inline constexpr int OpneLevelsCreated = 0;
// "OpneLevels" at least these values enables modes 2 and 3.
inline constexpr int Mode2Levels = 10;
inline constexpr int Mode3Levels = 20;

// ---- settings -------------------------------------------------------------------------------------
// Master volume; only 0.0 and 1.0 are written. The menu creates it as 1.0.
inline const FloatKey Volume{"Volume", 0.0f};
inline constexpr float VolumeCreated = 1.0f;
inline constexpr float VolumeOn = 1.0f;
inline constexpr float VolumeOff = 0.0f;

// ---- customisation --------------------------------------------------------------------------------
// Hand-off to the menu's customisation screen: 0 to 4 opens that character's screen, 5 means none.
inline const IntKey ClothChange{"ClothChange", 0};
inline constexpr int ClothChangeNone = 5;
// The customisation and unlock-everything purchases write this character.
inline constexpr int ClothChangeAfterPurchase = 4;
// Menu shop item owned: "p" + character + kind + item, kind "hair", "eye" or "cloth", item from 1.
IntKey MenuItem(int character, std::string_view kind, int item);
IntKey MenuHair(int character, int item);
IntKey MenuEye(int character, int item);
IntKey MenuCloth(int character, int item);
// In-level wardrobe item owned: kind + item, item from 0 ("hair1", "cloth0"). Separate from the menu's.
IntKey WardrobeItem(std::string_view kind, int item);
IntKey WardrobeHair(int item);
IntKey WardrobeEye(int item);
IntKey WardrobeCloth(int item);
// Shoes shown with the chosen outfit: 0-1 first pair, 2-3 second, 4-5 third; other values change nothing.
inline const IntKey SelectedShoes{"SelectedShoes", 0};
// The shoe cut-scene writes this.
inline constexpr int SelectedShoesCutScene = 4;

// ---- pets -----------------------------------------------------------------------------------------
// Pet n (0, 1, 2) owned: "Pet" + n + "buy".
IntKey PetBuy(int pet);
// Pet in levels: 0 none, k = pet k - 1.
inline const IntKey SelectedPet{"SelectedPet", 0};

// ---- purchases ------------------------------------------------------------------------------------
inline const IntKey AllUnlocked{"AllUnlocked", 0};
inline const IntKey LevelsPurchase{"LevelsPurchase", 0};
// At every menu start all items of all characters are marked owned.
inline const IntKey Customizayion{"Customizayion", 0};
// Read by the menu start only; nothing in the game writes them.
inline const IntKey CustomPurchase{"CustomPurchase", 0};
inline const IntKey CustomFemalePurchase{"CustomFemalePurchase", 0};
inline const IntKey CustomMalePurchase{"CustomMalePurchase", 0};
inline const IntKey BuyAllPet{"BuyAllPet", 0};

// ---- advertising ----------------------------------------------------------------------------------
// Ad removal purchase; the ads manager treats any non-zero value as set.
inline const IntKey RemoveAds{"RemoveAds", 0};
// Cross-promotion removal purchase; any non-zero value counts as set.
inline const IntKey RemoveCP{"RemoveCP", 0};
// Network app-open adverts may be shown; 0 at every advertising start-up, 1 once interstitials load.
inline const IntKey EnableAds{"EnableAds", 0};
// The player followed the in-level rate link.
inline const IntKey RateUs{"RateUs", 0};

// ---- rewards --------------------------------------------------------------------------------------
// Reward box: rewards granted in the current cycle, 0 to 6.
inline const IntKey CurrentRewardIndex{"CurrentRewardIndex", 0};
// Reward box: local date-time of the sixth reward, in the text form of menu/RewardTime.h; emptied when
// the cycle restarts.
inline const TextKey RewardsCompletionDateTime{"RewardsCompletionDateTime", ""};
// Running total of timed rewards claimed.
inline const IntKey MY_REWARD_KEY{"MY_REWARD_KEY", 0};

// ---- services -------------------------------------------------------------------------------------
// +1 each time the analytics component starts.
inline const IntKey Session{"Session", 0};
inline const IntKey GDPR{"GDPR", 0};
// 1 when the player accepted personalised adverts.
inline const IntKey NPA{"NPA", 0};

// ---- resolution fallback --------------------------------------------------------------------------
inline const IntKey GotOriginals{"GotOriginals", 0};
inline const IntKey OriginalResolutionWidth{"OriginalResolutionWidth", 0};
inline const IntKey OriginalResolutionHeight{"OriginalResolutionHeight", 0};
inline const IntKey ScreenResolutionWidth{"ScreenResolutionWidth", 0};
inline const IntKey ScreenResolutionHeight{"ScreenResolutionHeight", 0};
// Step of the fallback, 0 to 4.
inline const IntKey ScreenResolutionCounter{"ScreenResolutionCounter", 0};

}  // namespace Keys
