/*
 * Small scene components that swap walking objects for driving ones, record that an object was
 * enabled, turn towards a target, steer a pet and mirror a mesh's visibility. They share no state
 * with one another. The pet holds the most logic: its Update sends the agent to a child of the
 * selected character, and one flag carries over between frames whether a trip is under way, so
 * that a follow point or idle animation is drawn once per trip and not on every frame.
 */
#include "level/Companions.h"

#include <algorithm>

#include <fmt/format.h>

#include "level/LevelCommon.h"
#include "platform/io/Registry.h"
#include "platform/media/Animator.h"
#include "platform/media/NavMesh.h"
#include "platform/media/Renderer.h"

namespace {
// Closer than this to its follow point, the pet counts as arrived.
constexpr float kPetArrivedDistance = 0.2f;
// The four follow points around a character are its children 0 to 3.
constexpr int kFollowPoints = 4;
}  // namespace

void level26::Awake() {
  if (!Instance) Instance = this;
}

void level26::Level26call() {
  level::SetActive(MobileUI, false);
  level::SetActive(TpCamera, false);
  level::SetActive(DriveUI, true);
  level::SetActive(DriveCamera, true);
}

void carsUI::Awake() {
  if (!Instance) Instance = this;
}

void carsUI::OnEnable() { Car = true; }

void destinationDirection::Update() {
  if (target) transform().LookAt(target->transform().position());
}

// Overwrites the reference without a test, so among several pets the last to wake is the one found
// through Petinstance.
void pet::Awake() { Petinstance = this; }

void pet::Start() { anim = GetComponent<eng::Animator>(); }

void pet::Update() {
  if (selectedPlayer < 0 || static_cast<size_t>(selectedPlayer) >= Player.size() || !Player[selectedPlayer]) {
    if (reportedPlayer_ != selectedPlayer) {
      eng::Debug::LogError(fmt::format("pet: character {} has no entry ({} characters); the pet stays",
                                       selectedPlayer, Player.size()));
      reportedPlayer_ = selectedPlayer;
    }
    return;
  }
  eng::Transform* point = Player[selectedPlayer]->transform().GetChild(selectSpawn);
  if (!point) return;
  eng::Vec3 goal = point->position();
  if (agent) agent->SetDestination(goal);
  dis = eng::Vec3::Distance(transform().position(), goal);
  // The flag is true during a trip. The first far frame after an arrival draws a new point, but
  // goal was read above, so the agent turns to it on the next frame. As the flag starts out true,
  // the first trip keeps the preset selectSpawn.
  if (dis > kPetArrivedDistance) {
    if (anim) anim->SetBool("run", true);
    if (!idleAnimselectionFlag) selectSpawn = level::RandomInt(0, kFollowPoints - 1);
    idleAnimselectionFlag = true;
  } else if (idleAnimselectionFlag) {
    // Reached once per arrival, because the flag is cleared below. With MaxIdleAniations at 5 the
    // draw is from 1 to 4.
    if (anim) {
      anim->SetBool("run", false);
      // An empty idle range (fewer than two idle animations) picks the first idle animation.
      anim->SetInteger("idle", level::RandomInt(1, std::max(1, MaxIdleAniations - 1)));
    }
    idleAnimselectionFlag = false;
  }
}

void HideMeshes::Awake() { meshRenderer = GetComponent<eng::MeshRenderer>(); }

void HideMeshes::UpdateAfter() {
  if (!meshRenderer) {
    eng::Debug::LogWarning("HideMeshes on " + gameObject()->path() + " has no mesh renderer");
    return;
  }
  bool seen = meshRenderer->isVisible();
  // Comparing activeSelf skips objects already switched the right way, even those under an
  // inactive parent.
  for (auto& o : objectToDisable)
    if (o && o->activeSelf() != seen) o->SetActive(seen);
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(level26) {
  r.Component<level26>("level26")
      IO_FIELDS(level26, MobileUI, TpCamera, DriveUI, DriveCamera)
      IO_OPS(level26, Level26call);
}

IO_REGISTER(carsUI) { r.Component<carsUI>("carsUI") IO_FIELDS(carsUI, Car); }

IO_REGISTER(destinationDirection) {
  r.Component<destinationDirection>("destinationDirection") IO_FIELDS(destinationDirection, target);
}

IO_REGISTER(pet) {
  r.Component<pet>("pet")
      IO_FIELDS(pet, Player, selectedPlayer, MaxIdleAniations, idleAnimselection, idleAnimselectionFlag,
                     anim, dis, agent, selectSpawn);
}

IO_REGISTER(playerPet) { r.Component<playerPet>("playerPet"); }

IO_REGISTER(HideMeshes) {
  r.Component<HideMeshes>("HideMeshes")
      IO_FIELDS(HideMeshes, objectToDisable, meshRenderer)
      IO_OPS(HideMeshes, UpdateAfter);
}
