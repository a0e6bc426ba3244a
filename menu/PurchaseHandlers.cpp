/*
 * Turns claimed rewards and completed purchases into persistent entries. The two claim handlers
 * subscribe to the reward services and add the claimed amount to a balance, Score for daily
 * rewards and MY_REWARD_KEY for timed ones. The iapbuy operations set the unlock flags and level
 * progress a purchase stands for, and both ways of buying ad removal go through RecordAdRemoval.
 */
#include "menu/PurchaseHandlers.h"

#include "ads/AdsManager.h"
#include "menu/MainMenuUI.h"
#include "menu/MenuCommon.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/io/Registry.h"
#include "platform/sdk/rewards/Rewards.h"
#include "platform/store/PlayerPrefs.h"
#include "state/Keys.h"
#include "state/Scenes.h"

// ---- daily and timed rewards ------------------------------------------------------------------------

void DailyRewardClaimHandler::OnEnable() {
  // OnEnable runs again on every re-enable. A nonzero id means the earlier subscription still
  // stands, and a second one would credit each claim twice.
  if (subscription_) return;
  // The callback holds a Ref instead of a bare pointer, so a claim that arrives after the
  // component is gone does nothing.
  subscription_ = sdk::rewards::DailyRewards::Get().SubscribeClaimPrize([self = eng::Ref<DailyRewardClaimHandler>(this)](int day) {
    if (self) self->OnClaimPrize(day);
  });
}

void DailyRewardClaimHandler::OnDestroy() {
  if (!subscription_) return;
  // The service may be absent at this point; then there is nothing to unsubscribe from and only
  // the id is cleared.
  if (auto* daily = eng::Engine::Current().TryService<sdk::rewards::DailyRewards>())
    daily->UnsubscribeClaimPrize(subscription_);
  subscription_ = 0;
}

void DailyRewardClaimHandler::OnClaimPrize(int day) {
  int amount = sdk::rewards::DailyRewards::Get().GetReward(day).reward;
  Keys::Score.Set(Keys::SaturatingAdd(Keys::Score.Get(), amount));
  eng::PlayerPrefs::Save();
  if (MainUI) MainUI->scoreUpdate();
}

void TimedRewardClaimHandler::OnEnable() {
  if (subscription_) return;
  subscription_ = sdk::rewards::TimedRewards::Get().SubscribeClaimPrize([self = eng::Ref<TimedRewardClaimHandler>(this)](int index) {
    if (self) self->OnClaimPrize(index);
  });
}

// Unlike the daily handler, this one gives up its subscription when disabled, and clearing the id
// lets the next OnEnable subscribe again.
void TimedRewardClaimHandler::OnDisable() {
  if (!subscription_) return;
  if (auto* timed = eng::Engine::Current().TryService<sdk::rewards::TimedRewards>())
    timed->UnsubscribeClaimPrize(subscription_);
  subscription_ = 0;
}

void TimedRewardClaimHandler::OnClaimPrize(int index) {
  int amount = sdk::rewards::TimedRewards::Get().GetReward(index).reward;
  Keys::MY_REWARD_KEY.Set(Keys::SaturatingAdd(Keys::MY_REWARD_KEY.Get(), amount));
  eng::PlayerPrefs::Save();
}

// ---- purchases --------------------------------------------------------------------------------------

namespace {

// The ad-removal purchase goes through the ads manager; without one loaded (a scene started on its own)
// the purchase is still recorded, so it is never lost.
void RecordAdRemoval() {
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->RemoveAds();
    return;
  }
  eng::Debug::LogWarning("no AdsManager is loaded; the ad removal is stored directly");
  Keys::RemoveAds.Set(1);
}

}  // namespace

void iapbuy::unlockEverything() {
  eng::Debug::Log("Unlock_All");
  Keys::AllUnlocked.Set(1);
  RecordAdRemoval();
  Keys::OpneLevels.Set(Keys::LastStoryLevel);
  Keys::ClothChange.Set(Keys::ClothChangeAfterPurchase);
  Keys::Customizayion.Set(1);
}

void iapbuy::unlockalllevels() {
  Keys::LevelsPurchase.Set(1);
  Keys::OpneLevels.Set(Keys::LastStoryLevel);
}

void iapbuy::unlockcustomization() {
  Keys::Customizayion.Set(1);
  Keys::ClothChange.Set(Keys::ClothChangeAfterPurchase);
}

void iapbuy::RemoveAds() {
  RecordAdRemoval();
  // The reload comes after the removal is recorded, so the restarted scene already finds it.
  if (eng::Scene* active = eng::SceneManager::GetActiveScene()) eng::SceneManager::LoadScene(active->name);
}

void iapbuy::addCoins(int coins) {
  // A negative pack is refused before the balance is touched; zero passes and adds nothing.
  if (coins < 0) {
    menu::LogOutOfRange("addCoins", "coin pack", coins);
    return;
  }
  Keys::Score.Set(Keys::SaturatingAdd(Keys::Score.Get(), coins));
  // Without a main menu instance the coins are still stored; only the display refresh is skipped.
  if (MainMenuUI::instance) MainMenuUI::instance->scoreUpdate();
}

void iapbuy::sceneload() { eng::SceneManager::LoadScene(Scenes::MainMenu); }

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(DailyRewardClaimHandler) {
  r.Component<DailyRewardClaimHandler>("DailyRewardClaimHandler") IO_FIELDS(DailyRewardClaimHandler, MainUI);
}

IO_REGISTER(TimedRewardClaimHandler) { r.Component<TimedRewardClaimHandler>("TimedRewardClaimHandler"); }

IO_REGISTER(iapbuy) {
  r.Component<iapbuy>("iapbuy")
      IO_OPS(iapbuy, unlockEverything, unlockalllevels, unlockcustomization, RemoveAds, addCoins, sceneload);
}
