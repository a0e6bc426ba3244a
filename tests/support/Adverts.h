#pragma once
// The AdMob adapter on a test's advertising object, fed by the simulated networks made quick (a load
// answers at once, a full-screen advert plays 1 s and offers its close after 0.5 s), and a person who
// answers every full-screen advert on screen: watches it to its end or closes it when the close appears.
//
//   auto* person = testing_support::AddSimulatedAdMob(servicesObject);
//   testing_support::LoadRewarded();   // a rewarded advert is ready a frame later
//   person->answer = testing_support::AdvertPerson::Answer::Close;
#include "platform/engine/Component.h"

namespace testing_support {

class AdvertPerson : public eng::Component {
 public:
  enum class Answer { Watch, Close };
  Answer answer = Answer::Watch;
  int answered = 0;
  void Update() override;
};

AdvertPerson* AddSimulatedAdMob(eng::GameObject* adsObject);
// Asks the AdMob adapter for a rewarded advert (after the manager's start, which learns the device memory).
void LoadRewarded();
// The next rewarded advert fails to show.
void FailNextRewardedShow();

}  // namespace testing_support
