/*
 * Plays the scripted moments of particular levels: the trumpet, the waking daughter, the
 * expecting-mother look, the dress change, fixed placements, coins and the wardrobe turn. Scenes
 * start most of them through registered operations, which act at once and leave the timed part to
 * a routine. The trumpet's second performance reaches the daughter scene through
 * onPickTrampoline's shared instance, so that component must have started first. Progress goes out
 * through TaskHandeler for tasks and through the stored level and score keys. UI is hidden by
 * scaling it to 0, cameras and props by deactivating them.
 */
#include "level/SetPieces.h"

#include <cstdlib>

#include <fmt/format.h>

#include "level/Companions.h"
#include "level/LevelCommon.h"
#include "level/LevelHandeler.h"
#include "level/TaskHandeler.h"
#include "level/Wardrobe.h"
#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/io/SceneFile.h"
#include "platform/media/Animator.h"
#include "platform/media/Audio.h"
#include "platform/media/Renderer.h"
#include "state/Keys.h"

namespace {

// From this level on the character is an expecting mother.
constexpr int kExpectingFromLevel = 10;
// Weight that pregnantshape gives to the mesh's first blend shape.
constexpr float kFullBelly = 100;

// The task handler is looked up on the level root at each call. With no root or no handler an
// error naming `who` is logged and no task starts, while the caller's sequence carries on.
void StartNextTaskOf(const eng::Ref<eng::GameObject>& levelRoot, float delay, const char* who) {
  TaskHandeler* tasks = levelRoot ? levelRoot->GetComponent<TaskHandeler>() : nullptr;
  if (tasks) tasks->StartNewTask(delay);
  else eng::Debug::LogError(fmt::format("{}: CurrentLevelGO carries no TaskHandeler", who));
}

// Copies position and rotation but not scale. If either end is unset nothing moves, so a scene may
// leave unused markers empty.
void Place(const eng::Ref<eng::Transform>& moved, const eng::Ref<eng::Transform>& to) {
  if (!moved || !to) return;
  moved->SetPosition(to->position());
  moved->SetRotation(to->rotation());
}

}  // namespace

// ---- trumpet ------------------------------------------------------------------------------------------

void trumptplay::Start() {
  // The animator comes from Player and replaces a wired one. With no Player it becomes null, and
  // the performances run without character animation.
  animator = Player ? Player->GetComponent<eng::Animator>() : nullptr;
  // The first component to start takes the shared slot, and later ones leave it alone.
  if (!instanceTrump) instanceTrump = this;
}

void trumptplay::PlayTrumpet() {
  if (animator) animator->Play("Trumpetplay");
  if (clip) clip->Play();
}

void trumptplay::StartNextTask(float delay) { StartNextTaskOf(CurrentLevelGO, delay, "trumptplay"); }

void trumptplay::pick() {
  if (animator) animator->Play("PickTrumpet");
  StartCoroutine(PickSequence());
}

eng::Routine trumptplay::PickSequence() {
  // The prop changes 1.3 s into the pick animation: Trumpet goes off and Trumpet1 comes on in the
  // same step.
  co_await eng::WaitSeconds(1.3);
  level::SetActive(Trumpet, false);
  level::SetActive(Trumpet1, true);
}

void trumptplay::play() {
  PlayTrumpet();
  StartCoroutine(PlaySequence());
}

// Measured from the call, the button vanishes at 0 s, cts and the next task start at 3 s, and the
// last part runs at 21.6 s (3 + 18.6). The waits are fixed, so a change to the length of the
// cut-scene has to be matched here.
eng::Routine trumptplay::PlaySequence() {
  level::ScaleNow(Playbutton, 0);
  level::SetActive(tasktrigger, false);
  co_await eng::WaitSeconds(3);
  level::SetActive(cts, true);
  StartNextTask(timelineDelay);
  level::SetActive(Playbutton, false);
  co_await eng::WaitSeconds(18.6);
  // Switches both off a second time, which undoes anything that turned them on during the wait.
  level::SetActive(tasktrigger, false);
  level::SetActive(Playbutton, false);
  // Brings the scale back from 0, so the button is not left invisible when something activates it
  // again.
  level::ScaleOver(Playbutton, 1, 1);
}

// Runs the trumpet sequence and the daughter's camera side by side. Without a registered
// onPickTrampoline only the daughter's part is dropped.
void trumptplay::play2() {
  PlayTrumpet();
  StartCoroutine(SecondSequence());
  if (onPickTrampoline::instancePickTrampoline) onPickTrampoline::instancePickTrampoline->AwakeDaughter();
  else eng::Debug::LogWarning("trumptplay: no onPickTrampoline registered to wake the daughter");
}

// Measured from the call: particles from 0.5 s to 3 s, cts1 and the next task at 3 s, and the UI
// growing back from 27 s (0.5 + 2.5 + 24).
eng::Routine trumptplay::SecondSequence() {
  level::ScaleNow(Playbutton1, 0);
  level::SetActive(tasktrigger1, false);
  // Dest may be unset or already gone, for example on a second performance.
  if (Dest) eng::Destroy(Dest.get());
  co_await eng::WaitSeconds(0.5);
  level::SetActive(Particles, true);
  co_await eng::WaitSeconds(2.5);
  level::SetActive(Particles, false);
  level::SetActive(cts1, true);
  StartNextTask(timelineDelay1);
  co_await eng::WaitSeconds(24);
  level::ScaleOver(mobileui, 1, 1);
  level::ScaleOver(screenui, 1, 1);
  level::SetActive(tasktrigger1, false);
  level::SetActive(Playbutton1, false);
  level::ScaleOver(Playbutton1, 1, 1);
}

// Hides both UI roots by scale alone; CtsinActive is the matching call that restores them.
void trumptplay::CtsActive() {
  level::ScaleNow(mobileui, 0);
  level::ScaleNow(screenui, 0);
}

void trumptplay::CtsinActive() { StartCoroutine(CutSceneEnded()); }

eng::Routine trumptplay::CutSceneEnded() {
  // The UI returns 0.2 s after the call, in one step and without a tween.
  co_await eng::WaitSeconds(0.2);
  level::ScaleNow(mobileui, 1);
  level::ScaleNow(screenui, 1);
}

// ---- daughter wakes ---------------------------------------------------------------------------------------

void onPickTrampoline::Start() {
  // trumptplay::play2 finds the daughter scene through this slot, which the first component to
  // start fills.
  if (!instancePickTrampoline) instancePickTrampoline = this;
}

void onPickTrampoline::pickTrampoline() { StartCoroutine(PickSequence()); }

// The pickup shot runs from 0.1 s to 2.3 s after the call. Camera, sound and UI are then put back,
// but the player stays where PickupPos placed it. What is switched in the first half needs its
// counterpart in the second.
eng::Routine onPickTrampoline::PickSequence() {
  co_await eng::WaitSeconds(0.1);
  Place(Player, PickupPos);
  level::SetActive(Camera, true);
  level::SetActive(DriveCamera, false);
  level::SetActive(Sound, true);
  level::ScaleNow(ScreenUI, 0);
  level::ScaleNow(GamePlayUI, 0);
  co_await eng::WaitSeconds(2.2);
  level::SetActive(Camera, false);
  level::SetActive(DriveCamera, true);
  level::SetActive(Sound, false);
  level::ScaleNow(ScreenUI, 1);
  level::ScaleNow(GamePlayUI, 1);
}

void onPickTrampoline::AwakeDaughter() {
  level::SetActive(DriveCamera, false);
  level::SetActive(CameraforDaughter, true);
  StartCoroutine(DaughterSequence());
}

// In play2 the trumpet's cts1 comes on at about 3 s, so this camera overlaps it for a second
// before it and _player go off at 4 s.
eng::Routine onPickTrampoline::DaughterSequence() {
  co_await eng::WaitSeconds(4);
  level::SetActive(CameraforDaughter, false);
  level::SetActive(_player, false);
}

// ---- expecting-mother look and walk -------------------------------------------------------------------------

void pregnantshape::Start() {
  // Level 9 leaves the mesh untouched and level 10 is the first to change it. The early return
  // also skips the mesh lookup, which is why SetBlendShape does its own.
  if (Keys::CurrentLevel.Get() < kExpectingFromLevel) return;
  mesh = GetComponent<eng::SkinnedMeshRenderer>();
  if (mesh) mesh->SetBlendShapeWeight(0, kFullBelly);
  else eng::Debug::LogWarning("pregnantshape on " + gameObject()->path() + " has no skinned mesh");
}

void pregnantshape::SetBlendShape(const std::string& blendShapeName, float value) {
  if (!mesh) mesh = GetComponent<eng::SkinnedMeshRenderer>();
  // An index of -1 stands for both an unknown shape name and an object without a skinned mesh, so
  // the same warning covers the two.
  int index = mesh ? mesh->GetBlendShapeIndex(blendShapeName) : -1;
  if (index < 0) {
    eng::Debug::LogWarning("Blend shape not found: " + blendShapeName);
    return;
  }
  mesh->SetBlendShapeWeight(index, value);
}

// Takes name and weight in one string, as the registered operation passes them. "belly=40" sets
// belly to 40.
void pregnantshape::SetBlendShapeSetting(const std::string& setting) {
  // Splitting at the last '=' lets a shape name contain one: "a=b=40" gives the name "a=b" and the
  // weight 40.
  size_t eq = setting.rfind('=');
  char* end = nullptr;
  float value = eq == std::string::npos ? 0 : std::strtof(setting.c_str() + eq + 1, &end);
  // The npos test must come first, because without an '=' `end` is still null. The second test
  // catches "belly=", where no number was read, and the third catches "belly=40x", where text
  // follows the number.
  if (eq == std::string::npos || end == setting.c_str() + eq + 1 || *end != '\0') {
    eng::Debug::LogError("SetBlendShape needs \"<name>=<weight>\", got \"" + setting + "\"");
    return;
  }
  SetBlendShape(setting.substr(0, eq), value);
}

void pregnantwalk::Start() {
  animator = GetComponent<eng::Animator>();
  // Below level 10 the animator keeps the controller it came with.
  if (Keys::CurrentLevel.Get() >= kExpectingFromLevel) Use(0);
}

// The order of `controllers` is fixed by the callers: 0 is the expecting walk, 1 the parcel walk,
// 2 the normal walk. An entry that cannot be had leaves the present controller in place.
void pregnantwalk::Use(int entry) {
  auto* controller = level::Entry(controllers, entry, "pregnantwalk controllers");
  if (!controller) return;
  if (animator) animator->SetRuntimeAnimatorController(*controller);
}

void pregnantwalk::PregnantWalk() {
  Use(0);
  eng::Debug::Log("Expecting-mother walk");
}

void pregnantwalk::Level19Parcel() {
  Use(1);
  eng::Debug::Log("Parcel walk");
}

// The change comes a second after the call, so a walk chosen within that second is replaced by the
// normal one.
void pregnantwalk::NormalWalk() {
  StartCoroutine(NormalWalkLater());
  eng::Debug::Log("Normal walk in 1 s");
}

eng::Routine pregnantwalk::NormalWalkLater() {
  co_await eng::WaitSeconds(1);
  Use(2);
}

// ---- dress change -------------------------------------------------------------------------------------------

void Level10animator::ChangeController() { StartCoroutine(DressChange()); }

eng::Routine Level10animator::DressChange() {
  co_await eng::WaitSeconds(delay);
  // The dress and its spawn point are passed on first and switched off only afterwards.
  level::HandOverDress(player.get(), controllerWithdress, spawnOnly, dressSpawnpoint.get(), dress.get());
  level::SetActive(dress, false);
  level::SetActive(dressSpawnpoint, false);
}

// ---- fixed placements ---------------------------------------------------------------------------------------

void playerpositionandrotation::setPosRot1() { StartCoroutine(CameraLater()); }

// The camera is placed 0.2 s after the call, unlike the player placements below, which take effect
// at once.
eng::Routine playerpositionandrotation::CameraLater() {
  co_await eng::WaitSeconds(0.2);
  Place(_Camera, Level1);
}

void playerpositionandrotation::setplayerposinCts() { Place(_Player, Level1_1); }
void playerpositionandrotation::level3task2Pos() { Place(_Player, Level3); }
void playerpositionandrotation::level3task3Pos() { Place(_Player, Level3_1); }
void playerpositionandrotation::level3task4Pos() { Place(_Player, Level3_2); }
void playerpositionandrotation::level4task1Pos() { Place(_Player, Level4_1); }
void playerpositionandrotation::level4task2Pos() { Place(_Player, Level4_2); }

// ---- coin pickup --------------------------------------------------------------------------------------------

void coin::OnTriggerEnter(eng::Collider& /*other*/) {
  // Two colliders entering in one physics step must not collect it twice.
  if (collected_) return;
  // Set before any other work, so a second entry stops at the check above even while the object
  // still exists.
  collected_ = true;
  level::DisableOwnCollider(*gameObject());
  // The stored score is raised before the handler is told, and it is raised even when no handler
  // is registered.
  Keys::Score.Add(score);
  if (LevelHandeler::InstanceLevelH) LevelHandeler::InstanceLevelH->scoreUpdate();
  eng::Vec3 at = transform().position();
  eng::Quat facing = transform().rotation();
  // Both effects are optional. An empty name is skipped, and a prefab that fails to load logs an
  // error without stopping the other one or the rest of the pickup.
  for (const std::string* prefab : {&explode, &scoreText}) {
    if (prefab->empty()) continue;
    std::string error;
    eng::GameObject* copy = io::InstantiatePrefab(gameObject()->engine(), *prefab, nullptr, &error);
    if (!copy) {
      eng::Debug::LogError("coin: " + error);
      continue;
    }
    copy->transform().SetPosition(at);
    copy->transform().SetRotation(facing);
  }
  eng::GameObject* doomed = gameObject();
  // Climbs from the coin itself towards the root and stops at the nearest object with HideMeshes,
  // which is destroyed with all its children. With coin under holder under a group that carries
  // HideMeshes, the group goes; with none on the way up, only the coin does.
  for (eng::Transform* t = &transform(); t; t = t->parent())
    if (t->gameObject()->GetComponent<HideMeshes>()) {
      doomed = t->gameObject();
      break;
    }
  eng::Destroy(doomed);
  level::Vibrate();
}

// ---- wardrobe preview turn ----------------------------------------------------------------------------------

void RotateChar::OnDrag(eng::PointerEventData& data) {
  // A turn about the world's vertical axis through the object's own position leaves the position as it is.
  float degrees = -(data.delta.x * speed);
  // The turn goes on the left so that it applies in world space; on the right it would follow the
  // object's own, perhaps tilted, axis. A drag of 10 to the right at speed 0.5 turns it by -5
  // degrees.
  transform().SetRotation(eng::Quat::Euler({0, degrees, 0}) * transform().rotation());
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(trumptplay) {
  using P = trumptplay;
  // The operations are the entry points for scenes. StartNextTask, which takes a delay, is called
  // only from the sequences.
  r.Component<P>("trumptplay")
      IO_FIELDS(P, clip, Player, animator, Trumpet, Trumpet1, cts, cts1, CurrentLevelGO, tasktrigger,
                   tasktrigger1, Dest, Particles, Playbutton, Playbutton1, timelineDelay, timelineDelay1,
                   mobileui, screenui)
      IO_OPS(P, pick, play, play2, CtsActive, CtsinActive);
}

IO_REGISTER(onPickTrampoline) {
  using O = onPickTrampoline;
  r.Component<O>("onPickTrampoline")
      IO_FIELDS(O, Camera, DriveCamera, Sound, ScreenUI, GamePlayUI, CameraforDaughter, PickupPos, Player,
                   _player)
      IO_OPS(O, pickTrampoline, AwakeDaughter);
}

IO_REGISTER(pregnantshape) {
  // The operation named SetBlendShape is bound to the one-string form, not to the method of that
  // name with two parameters.
  r.Component<pregnantshape>("pregnantshape")
      IO_FIELDS(pregnantshape, mesh)
      .Op("SetBlendShape", &pregnantshape::SetBlendShapeSetting);
}

IO_REGISTER(pregnantwalk) {
  r.Component<pregnantwalk>("pregnantwalk")
      IO_FIELDS(pregnantwalk, animator, controllers)
      IO_OPS(pregnantwalk, PregnantWalk, Level19Parcel, NormalWalk);
}

IO_REGISTER(Level10animator) {
  r.Component<Level10animator>("Level10animator")
      IO_FIELDS(Level10animator, delay, player, controllerWithdress, spawnOnly, dressSpawnpoint, dress)
      IO_OPS(Level10animator, ChangeController);
}

IO_REGISTER(playerpositionandrotation) {
  using Q = playerpositionandrotation;
  r.Component<Q>("playerpositionandrotation")
      IO_FIELDS(Q, Level1, Level1_1, Level3, Level3_1, Level3_2, Level4_1, Level4_2, _Camera, _Player)
      IO_OPS(Q, setPosRot1, setplayerposinCts, level3task2Pos, level3task3Pos, level3task4Pos,
                level4task1Pos, level4task2Pos);
}

IO_REGISTER(coin) {
  // collected_ is not among the stored fields, so it is run-time state alone.
  r.Component<coin>("coin")
      IO_FIELDS(coin, score, explode, scoreText);
}

IO_REGISTER(RotateChar) { r.Component<RotateChar>("RotateChar") IO_FIELDS(RotateChar, speed); }
