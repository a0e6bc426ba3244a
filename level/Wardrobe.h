#pragma once
// The components around the in-level wardrobe (whose operations live on LevelHandeler): the panel's
// tabs and preview copy, the shoes of cut-scene doubles, and the delayed dress and animation swaps.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace eng {
class Material;
class Animator;
class AnimatorController;
}  // namespace eng

namespace level {
// Shows exactly the shoe pair that outfit `outfit` wears (outfits 0-1 pair 0, 2-3 pair 1, 4-5 pair 2) and
// hides the other pairs; any other outfit number changes nothing.
void ShowShoesOfOutfit(std::vector<eng::Ref<eng::GameObject>>& pairs, int outfit);
// The dress hand-over shared by changeDressScript and Level10animator: unless `spawnOnly`, `player` gets
// `controller` (an animator is added when it has none); then `dress` moves to and under `spawnPoint`.
void HandOverDress(eng::GameObject* player, const std::shared_ptr<eng::AnimatorController>& controller,
                   bool spawnOnly, eng::GameObject* spawnPoint, eng::GameObject* dress);
}  // namespace level

class CustomizationInGame : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> smallPanels;
  std::shared_ptr<eng::Material> eyesMaterial;
  std::shared_ptr<eng::Material> hairsMaterial;
  std::shared_ptr<eng::Material> clothsMaterial;
  std::shared_ptr<eng::Material> eyesMaterial1;
  std::shared_ptr<eng::Material> hairsMaterial1;
  std::shared_ptr<eng::Material> clothsMaterial1;

  void OnEnable() override;
  void openPanel(int index);
};

class CutsceneShoes : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> ShoesCutscenes;

  void Awake() override;
};

class changeDressScript : public eng::Component {
 public:
  float delay = 0;
  eng::Ref<eng::GameObject> player;
  std::shared_ptr<eng::AnimatorController> controllerWithdress;
  bool spawnOnly = false;
  eng::Ref<eng::GameObject> dressSpawnpoint;
  eng::Ref<eng::GameObject> dress;

  void Start() override;

 private:
  eng::Routine HandOver();
};

class changeAnimationController : public eng::Component {
 public:
  float delay = 0;
  std::shared_ptr<eng::AnimatorController> newController;
  eng::Ref<eng::Animator> anim;

  void Start() override;

 private:
  eng::Routine Swap();
};
