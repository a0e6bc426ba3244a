#pragma once
// The reward package's claim handlers and the operations that completed in-app purchases call
// (bound per product in assets/catalog/products.json).
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class MainMenuUI;

// Adds a claimed daily reward to the coin balance.
class DailyRewardClaimHandler : public eng::Component {
 public:
  eng::Ref<MainMenuUI> MainUI;

  // Subscribes on the first enable and stays subscribed while disabled, so a claim is never missed; the
  // subscription ends with the component, so a claim is never counted twice.
  void OnEnable() override;
  void OnDestroy() override;
  void OnClaimPrize(int day);

 private:
  int subscription_ = 0;
};

// Adds a claimed timed reward to "MY_REWARD_KEY" (not to the coins).
class TimedRewardClaimHandler : public eng::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnClaimPrize(int index);

 private:
  int subscription_ = 0;
};

class iapbuy : public eng::Component {
 public:
  void unlockEverything();
  void unlockalllevels();
  void unlockcustomization();
  void RemoveAds();
  void addCoins(int coins);
  void sceneload();
};
