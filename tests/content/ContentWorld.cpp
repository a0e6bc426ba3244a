/*
 * Plays a level by looking at the scene and reacting to it. LevelPlayer::Play repeats Step, with
 * 0.1 s of game time after each look, until the completion panel shows, a press fails or time runs
 * out. Step takes at most one action per look: panels come before level buttons, and steering is
 * reached only when neither claims the look. Body then picks the car or the character, and
 * NextMarker the volume to head for. What is remembered between looks lives in the player, so it
 * carries over to a further Play call.
 */
#include "tests/content/ContentWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "level/LevelComplete.h"
#include "level/LevelHandeler.h"
#include "level/SetPieces.h"
#include "level/TaskHandeler.h"
#include "platform/engine/Physics.h"
#include "platform/sdk/controllers/ControllerInput.h"
#include "platform/sdk/controllers/Controllers.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"
#include "state/Keys.h"

namespace content {

namespace ctl = sdk::controllers;

namespace {

constexpr const char* kCompletePanel = "Canvas/Panels/LevelComplete";
constexpr const char* kTaskDonePanel = "Canvas/Panels/TaskDone";
constexpr const char* kTaskDoneContinue = "Canvas/Panels/TaskDone/Continue";
constexpr const char* kWardrobe = "WardrobeCanvas/CustomPanel";
constexpr const char* kWardrobeWear = "WardrobeCanvas/CustomPanel/Select";
constexpr double kLook = 0.1;  // game time between two looks at the screen
// Longer than the completion sequence up to its panel, shorter than the panel's countdown.
constexpr double kAfterCompletion = 4.0;

// Takes the colliders on `target` itself but those of the whole hierarchy under `body`. Overlap is
// asked in both directions, and one yes is enough.
bool Touching(eng::GameObject& body, eng::GameObject& target) {
  for (eng::Collider* other : target.GetComponents<eng::Collider>()) {
    if (!other->isActiveAndEnabled()) continue;
    for (eng::Collider* mine : body.GetComponentsInChildren<eng::Collider>())
      if (mine->isActiveAndEnabled() && (mine->Overlaps(*other) || other->Overlaps(*mine))) return true;
  }
  return false;
}

// Returns the first trigger that is enabled and active, or null; a switched-off trigger does not
// count.
eng::Collider* TriggerOf(eng::GameObject& go) {
  for (eng::Collider* c : go.GetComponents<eng::Collider>())
    if (c->isTrigger && c->isActiveAndEnabled()) return c;
  return nullptr;
}

// A volume of a task path that leads the level on: walked or driven into, or offering a button.
bool IsTaskVolume(eng::GameObject& go) {
  // An object that carries `coin` is left out even if it also has one of the three components.
  return TriggerOf(go) && !go.GetComponent<coin>() &&
         (go.GetComponent<AutoTaskStart>() || go.GetComponent<TaskButtonEnabeler>() || go.GetComponent<LevelComplete>());
}

bool ControlsShown(const eng::Ref<eng::GameObject>& ui) { return ui && eng::IsShown(*ui); }

}  // namespace

std::string LevelPath(int level) { return testing_support::GameplayWorld::LevelPath(level); }

bool ContentWorld::Active(const std::string& path) {
  eng::GameObject* o = At(path);
  return o && o->activeInHierarchy();
}

// The frame is stepped even when the tap fails; the result tells only whether the tap worked.
bool ContentWorld::Press(const std::string& path) {
  eng::Result r = eng::PressButton(world.engine, path);
  world.engine.Step(kFrame);
  return r.ok;
}

LevelHandeler* ContentWorld::Level() const { return LevelHandeler::InstanceLevelH.get(); }

std::vector<std::string> ContentWorld::Errors() {
  std::vector<std::string> out;
  for (const eng::LogLine& l : world.log().lines())
    if (l.level == eng::LogLevel::Error) out.push_back(l.text);
  return out;
}

// ---- the player ---------------------------------------------------------------------------------------------

PlayLog LevelPlayer::Play(double seconds) {
  PlayLog log;
  // The limit is game time from the engine clock, not real time.
  double end = w_.world.engine.time().time + seconds;
  while (w_.world.engine.time().time < end) {
    if (!Step(log)) break;
    if (log.completed) break;
    w_.Run(kLook);
  }
  // Releases the controls however the loop ended, so the body is not steered on while the rest
  // plays out.
  ctl::ControllerInput::Get().Stop();
  if (log.completed) {
    // Whatever was still running when the level was won plays out under the completion panel.
    if (w_.RunUntil([&] { return w_.Shown(kTaskDonePanel); }, kAfterCompletion)) log.panelOverCompletion = true;
    // Searches inactive objects too and then tests activeSelf, so a marker that is switched on
    // counts even if a parent is hidden.
    if (eng::GameObject* root = w_.At(LevelPath(level_)))
      for (auto* marker : root->GetComponentsInChildren<TaskOnEnable>(true))
        if (marker->gameObject()->activeSelf()) ++log.tasksDone;
  }
  // A failed press has already left its own reason, which is kept; this message covers running out
  // of time. Task -1 means the level has no task handler.
  if (!log.completed && log.stuck.empty()) {
    TaskHandeler* tasks = w_.Tasks(level_);
    log.stuck = fmt::format("level {} task {}: no completion panel after {} s", level_, tasks ? tasks->taskNo : -1,
                            seconds);
  }
  return log;
}

// The car is tried first, so it wins if both sets of controls show. `driving` is written only when
// a body is found.
eng::GameObject* LevelPlayer::Body(bool& driving) {
  for (auto* car : w_.world.engine.FindObjectsOfType<ctl::CarController>())
    if (car->isActiveAndEnabled() && ControlsShown(car->carUI)) {
      driving = true;
      return car->gameObject();
    }
  for (auto* walker : w_.world.engine.FindObjectsOfType<ctl::ThirdPersonController>())
    if (walker->isActiveAndEnabled() && ControlsShown(walker->controlsUI)) {
      driving = false;
      return walker->gameObject();
    }
  return nullptr;
}

// Returns null when there is nothing to steer to: no valid current task, a hidden path, no active
// volume, or the body already standing in the next one. With three task entries, for example,
// taskNo 3 is out of range because the indexes end at 2.
eng::GameObject* LevelPlayer::NextMarker(eng::GameObject& body) {
  TaskHandeler* tasks = w_.Tasks(level_);
  if (!tasks || tasks->taskNo < 0 || static_cast<size_t>(tasks->taskNo) >= tasks->TaskAssets.size()) return nullptr;
  eng::GameObject* task = tasks->TaskAssets[static_cast<size_t>(tasks->taskNo)].get();
  eng::Transform* path = task ? task->transform().GetChild(0) : nullptr;
  if (!path || !path->gameObject()->activeInHierarchy()) return nullptr;
  // Child order decides, not distance: the first active volume is the target, and one that is
  // switched off gives way to the one after it.
  for (eng::Transform* child : path->children()) {
    eng::GameObject& go = *child->gameObject();
    if (!go.activeInHierarchy() || !IsTaskVolume(go)) continue;
    // Standing in it: its button or its next step is on the way.
    if (Touching(body, go)) return nullptr;
    return &go;
  }
  return nullptr;
}

bool LevelPlayer::Press(const std::string& path, PlayLog& log) {
  // Recorded before the tap, so a press that fails is still the last entry in the log.
  log.pressed.push_back(path);
  if (w_.Press(path)) return true;
  log.stuck = "could not press " + path;
  return false;
}

void LevelPlayer::Steer(eng::Vec3 point, bool driving) {
  auto& input = ctl::ControllerInput::Get();
  // Clears the previous input first, so walking input does not linger after a change to the car,
  // or the other way round.
  input.Stop();
  if (driving) input.DriveCarToward(point);
  else input.MovePlayerToward(point);
}

bool LevelPlayer::Step(PlayLog& log) {
  auto& input = ctl::ControllerInput::Get();
  // lastTask_ starts at 0, so a handler still at task 0 does not trigger the callback; the first
  // call comes when the number changes.
  if (TaskHandeler* tasks = w_.Tasks(level_); tasks && tasks->taskNo != lastTask_) {
    lastTask_ = tasks->taskNo;
    if (onTask) onTask(lastTask_);
  }
  if (w_.Shown(kCompletePanel)) {
    log.completed = true;
    return true;
  }
  // Latched: once the body has been seen kinematic, won_ stays true and is not read again.
  if (!won_)
    if (eng::GameObject* player = w_.At("Player"))
      if (auto* body = player->GetComponent<eng::Rigidbody>()) won_ = body->isKinematic;
  if (w_.Shown(kTaskDonePanel)) {
    input.Stop();
    if (won_) log.panelOverCompletion = true;
    // A panel stays up over several looks, for example about ten in one second, but is counted
    // only on the first. The flag is cleared once a look finds no panel, so the next one counts
    // again.
    if (!panelCounted_) ++log.taskDonePanels;
    panelCounted_ = true;
    // Returns before the wardrobe, the buttons and the steering, so nothing else is done while the
    // countdown runs.
    if (waitForCountdowns) return true;
    return Press(kTaskDoneContinue, log);
  }
  panelCounted_ = false;
  if (w_.Shown(kWardrobe)) {
    input.Stop();
    return Press(kWardrobeWear, log);
  }
  // The buttons a task offers sit on the level's own canvas.
  if (eng::GameObject* ui = w_.At(LevelPath(level_) + "/LevelUI")) {
    for (eng::Transform* child : ui->transform().children()) {
      eng::GameObject& b = *child->gameObject();
      auto* button = b.GetComponent<eng::Button>();
      // A hidden or disabled button is skipped, and the first usable one in child order is
      // pressed; others wait for a later look.
      if (!button || !button->IsInteractable() || !eng::IsShown(b)) continue;
      input.Stop();
      return Press(b.path(), log);
    }
  }
  bool driving = false;
  eng::GameObject* body = Body(driving);
  if (!body) {
    input.Stop();  // a cut-scene: nothing to steer
    return true;
  }
  eng::GameObject* marker = NextMarker(*body);
  if (!marker) {
    input.Stop();
    return true;
  }
  (driving ? log.drove : log.walked) = true;
  // TriggerOf cannot be null here, because NextMarker returns only objects that passed
  // IsTaskVolume, which requires an active trigger. The aim is the centre of the trigger's bounds,
  // which may lie away from the object's own position.
  Steer(TriggerOf(*marker)->bounds().center, driving);
  return true;
}

}  // namespace content
