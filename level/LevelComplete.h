#pragma once
// The end of a level run: the completion volume at the end of the last task path, and the countdown on
// the completion or task-done panel that carries on for the player when it runs out.
#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace eng {
class Text;
class Collider;
}  // namespace eng

class LevelComplete : public eng::Component {
 public:
  eng::Ref<eng::Text> LastTaskDescription;
  eng::Ref<eng::GameObject> playButtonOnLastLevel;
  eng::Ref<eng::GameObject> nextBtnForLastLevel;
  eng::Ref<eng::GameObject> CompleteLevelPanel;
  float delay = 0;
  bool HasEndingTimeline = false;
  eng::Ref<eng::GameObject> EndingTimeLine;
  eng::Ref<eng::GameObject> LastTaskPathAssets;
  eng::Ref<eng::GameObject> RateUsPanel;
  int currentLevel = 0;

  void OnTriggerEnter(eng::Collider& other) override;

 private:
  eng::Routine PanelSequence();
};

class CountDouwn : public eng::Component {
 public:
  int countdownDuration = 5;
  int timer = 0;
  eng::Ref<eng::Text> countdownText;
  eng::Ref<eng::GameObject> Timer;
  bool LoadNextLevel = false;
  eng::Ref<eng::GameObject> LevelComplete;
  eng::Ref<eng::GameObject> TaskComplete;

  void Start() override;
  // The run-out action.
  void LoadNextLVL();
  // Closes the task-done panel and gives the controls back.
  void OnNextTask();

 private:
  eng::Routine Countdown();
  void ShowTimer();
};
