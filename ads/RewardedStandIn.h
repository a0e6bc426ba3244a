#pragma once
// World side: a stand-in for the advertising networks' rewarded adverts, used until the network adapters
// exist. While `available` is on, a rewarded request shows a simulated advert that the player watches for
// `watchSeconds` of real time and then ends as `outcome` says. Tests and the autoplay player switch it
// on per engine:
//
//   eng::Engine::Current().Service<RewardedStandIn>().available = true;
struct RewardedStandIn {
  enum class Outcome {
    WatchedToEnd,  // the reward is earned: the reward action runs
    ClosedEarly,   // closed before the reward: no action, no popup
    FailsToShow    // the advert cannot be shown: the "Attention" popup
  };
  bool available = false;
  Outcome outcome = Outcome::WatchedToEnd;
  double watchSeconds = 5.0;
  int shown = 0;  // simulated adverts started
};
