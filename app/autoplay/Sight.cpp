/*
 * Turns the engine's list of pressable buttons into one that also says what a press is for, and
 * finds the trigger volumes a level leads to. SeeButtons passes the calls wired to a button's
 * click to RoleOf, which looks the method name up in a fixed table. The result is kept in a Seen
 * service of the engine and rebuilt when the engine's list generation changes, so repeated looks
 * cost little. Markers are handled apart from buttons: IsMarker decides whether an object is one,
 * then MarkerPoint gives the place to walk to.
 */
#include "app/autoplay/Sight.h"

#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/sdk/iap/IAPButton.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"

namespace autoplay {

const char* RoleName(Role r) {
  switch (r) {
    case Role::Play: return "play";
    case Role::Mode: return "mode";
    case Role::StartLevel: return "start level";
    case Role::Dismiss: return "dismiss";
    case Role::BackToModes: return "back to modes";
    case Role::BackToMenu: return "back to menu";
    case Role::NextTask: return "next task";
    case Role::NextLevel: return "next level";
    case Role::SkipLevel: return "skip level";
    case Role::Home: return "home";
    case Role::Resume: return "resume";
    case Role::Pause: return "pause";
    case Role::Restart: return "restart";
    case Role::TaskAction: return "task action";
    case Role::Shop: return "shop";
    case Role::Avoid: return "avoid";
    case Role::Unknown: return "unknown";
  }
  // Reached just for a value outside the enum. The switch has no default, so a compiler can warn
  // when a new Role gets no name.
  return "unknown";
}

namespace {

// Lookups are exact and case-sensitive, so the odd spellings must stay as the click calls carry
// them: unlockalllevels and unlockAllLevels are two separate entries. The keys are views of string
// literals, which outlive the table. A method missing here ends up as Unknown.
const std::unordered_map<std::string_view, Role>& RoleTable() {
  static const std::unordered_map<std::string_view, Role> table = {
      // main menu
      {"BtnPlay", Role::Play},
      {"BtnStartLevel", Role::StartLevel},
      {"BtnBackFromLevel", Role::BackToModes},
      {"BtnCloseModeSetting", Role::BackToMenu},
      {"BtnCloseLevelPurchansePopUp", Role::Dismiss},
      {"BtnCloseSettingPurchansePopUp", Role::Dismiss},
      {"BtnDontWanaExit", Role::Dismiss},
      {"BtnCloseSettingPanel", Role::Dismiss},
      {"CloseCoinPackPanel", Role::Dismiss},
      {"BtnCloseWatchAndWinPanel", Role::Dismiss},
      {"btnBackfromCustomplayer1", Role::Dismiss},
      {"btnBackfromPetSelection", Role::Dismiss},
      {"BtnClosePetPanel", Role::Dismiss},
      {"ClosePetColorPanel", Role::Dismiss},
      {"CloseUI", Role::Dismiss},
      // shops, pets, reward box
      {"BtnCustomPlayerSelection", Role::Shop},
      {"btnPlayerSelecitonFemale", Role::Shop},
      {"btnPlayerSelecitonMale", Role::Shop},
      {"btnPlayerSelecitonPet", Role::Shop},
      {"BtnChosePlayer", Role::Shop},
      {"btnChangeHairColorTemp", Role::Shop},
      {"btnChangeEyeColorTemp", Role::Shop},
      {"btnChangeClothColorTemp", Role::Shop},
      {"btnChangeHairColor", Role::Shop},
      {"btnChangeEye", Role::Shop},
      {"btnChangeCloth", Role::Shop},
      {"BtnBuy", Role::Shop},
      {"BisableBuyButton", Role::Shop},
      {"OpenPetColorPanel", Role::Shop},
      {"BtnChosePet", Role::Shop},
      {"buyPet", Role::Shop},
      {"selectPetColor", Role::Shop},
      {"selectPet", Role::Shop},
      {"OpenUI", Role::Shop},
      {"BtnWatchAndwinPanelOpen", Role::Shop},
      {"WatchAdButtonClick", Role::Shop},
      // level
      {"OnNextTask", Role::NextTask},
      {"LoadNextLVL", Role::NextLevel},
      {"BtnNextLevel", Role::NextLevel},
      {"onRewardedSkipLevel", Role::SkipLevel},
      {"BtnHome", Role::Home},
      {"BtnResume", Role::Resume},
      {"BtnPause", Role::Pause},
      {"BtnRestart", Role::Restart},
      {"BtnTaskPress", Role::TaskAction},
      {"StartNewTask", Role::TaskAction},
      {"pick", Role::TaskAction},
      {"play", Role::TaskAction},
      {"play2", Role::TaskAction},
      {"pickTrampoline", Role::TaskAction},
      {"Customization", Role::TaskAction},
      {"CustomizationPanel", Role::TaskAction},
      {"BackCustomization", Role::TaskAction},
      {"changeclothcutscene", Role::TaskAction},
      // never pressed while playing through
      {"BtnExitGame", Role::Avoid},
      {"BtnBackFromManue", Role::Avoid},
      {"BtnRateUs", Role::Avoid},
      {"BtnMoreGame", Role::Avoid},
      {"BtnPolicy", Role::Avoid},
      {"RateUs", Role::Avoid},
      {"RateGame", Role::Avoid},
      {"BtnClothChange", Role::Avoid},
      {"btnBackfromCustomplayerfemale", Role::Avoid},
      {"btnBackfromCustomplayermale", Role::Avoid},
      {"ByWatch_Ads", Role::Avoid},
      {"BtnDualCoin", Role::Avoid},
      {"BtnplayLevel", Role::Avoid},
      {"closeLevelDialoguefor2", Role::Avoid},
      {"OpenCoinBuyPack", Role::Avoid},
      {"buyCoinPack", Role::Avoid},
      {"BtnDailyReward", Role::Avoid},
      {"BtnSetting", Role::Avoid},
      {"VloumeOn", Role::Avoid},
      {"VolumeOff", Role::Avoid},
      {"BtnWatchAdsUnlock", Role::Avoid},
      {"RemoveAds", Role::Avoid},
      {"addCoins", Role::Avoid},
      {"sceneload", Role::Avoid},
      {"unlockEverything", Role::Avoid},
      {"unlockalllevels", Role::Avoid},
      {"unlockAllLevels", Role::Avoid},
      {"unlockcustomization", Role::Avoid},
      {"buyAllPet", Role::Avoid},
      {"BtnOpenAllCustomSetting", Role::Avoid},
      {"BtnOpenAllFemaleCustomSetting", Role::Avoid},
      {"BtnOpenAllMaleCustomSetting", Role::Avoid},
      {"showUnlockEverthing", Role::Avoid},
      {"unlockAddBtn", Role::Avoid},
  };
  return table;
}

}  // namespace

// Matches by name first, then lets the argument refine or reject the result. Test the returned
// role before using `number`: it can hold a digit even when the role is Unknown.
Role RoleOf(std::string_view method, const io::Arg& arg, int& number) {
  number = -1;
  // The prefix has 17 characters, so size 18 means exactly one more, read as a digit.
  // BtnModeSellection2 gives Mode with number 2; an ending of 7 gives Unknown and leaves number at
  // 7.
  if (method.starts_with("BtnModeSellection") && method.size() == 18) {
    number = method.back() - '0';
    return number >= 1 && number <= 3 ? Role::Mode : Role::Unknown;
  }
  auto it = RoleTable().find(method);
  if (it == RoleTable().end()) return Role::Unknown;
  // The variant of the next-level step that takes a number is the skip path.
  if (it->second == Role::NextLevel && method == "BtnNextLevel" && std::holds_alternative<int>(arg))
    return Role::SkipLevel;
  // A level start means nothing without its level, so a call whose argument is not an int is
  // Unknown and number stays -1. BtnStartLevel with the int 4 gives StartLevel and number 4.
  if (it->second == Role::StartLevel) {
    const int* level = std::get_if<int>(&arg);
    if (!level) return Role::Unknown;
    number = *level;
  }
  return it->second;
}

namespace {
// What the player saw at the last look, and of which list of buttons.
struct Seen {
  std::vector<SeenButton> buttons;
  // Generation that `buttons` was built from. The first fill relies on the engine's generation
  // differing from this 0.
  uint64_t list = 0;
};
}  // namespace

const std::vector<SeenButton>& SeeButtons(eng::Engine& engine, uint64_t* generation) {
  const eng::ButtonList& list = eng::ListButtons(engine);
  Seen& seenNow = engine.EnsureService<Seen>();
  // Set before the early return, so the caller gets the generation on a cached look too.
  if (generation) *generation = list.generation;
  if (seenNow.list == list.generation) return seenNow.buttons;
  seenNow.list = list.generation;
  // Filled in place: the texts keep their room from one list to the next.
  std::vector<SeenButton>& out = seenNow.buttons;
  // Elements that survive the resize still describe buttons of the previous list, so every field
  // has to be set again in the loop.
  out.resize(list.items.size());
  for (size_t i = 0; i < list.items.size(); ++i) {
    const eng::ButtonInfo& info = list.items[i];
    SeenButton& seen = out[i];
    seen.path = info.path;
    seen.label = info.label;
    // These four need an explicit reset because a button without click calls never enters the
    // inner loop and would keep the purpose of whichever button held this place before.
    seen.method.clear();
    seen.arg = io::Arg();
    seen.role = Role::Unknown;
    seen.number = -1;
    // The first call with a purpose decides; sounds and effects wired before it do not.
    for (const io::PersistentCall& call : info.button->onClick.calls) {
      // The first call is taken even when its role is Unknown, so a button with no known purpose
      // still reports a method. It gives way to the first call with a known role, and later ones
      // cannot displace that: an unlisted method, then BtnHome, then BtnPause gives BtnHome and
      // Home.
      int number = -1;
      Role role = RoleOf(call.method, call.arg, number);
      if (seen.method.empty() || (seen.role == Role::Unknown && role != Role::Unknown)) {
        seen.method = call.method;
        seen.arg = call.arg;
        seen.role = role;
        seen.number = number;
      }
    }
    // A store purchase costs real money: never part of playing through.
    if (info.button->gameObject()->GetComponent<sdk::iap::IAPButton>()) seen.role = Role::Avoid;
  }
  return out;
}

// A path that finds no object gives false, the same answer as for a hidden object.
bool Shown(eng::Engine& engine, std::string_view path) {
  eng::GameObject* go = engine.FindByPath(path);
  return go && eng::IsShown(*go);
}

namespace {
// Components that react when the player walks into their volume: the markers a level leads to.
constexpr std::string_view kMarkerTypes[] = {
    "AutoTaskStart", "TaskButtonEnabeler", "LevelComplete", "timelieContectActivator", "triggerevents",
    "EventsTrigger", "testScript", "CloseCarAssasoroes",
};

}  // namespace

// Needs two things on the same object: an enabled trigger collider and an enabled component whose
// type name is in kMarkerTypes. Parents and children are not searched, and whether the object
// itself is active is not checked here.
bool IsMarker(const eng::GameObject& go) {
  bool trigger = false;
  // A full pass of its own, since the collider may come after the reacting component in the list.
  for (const auto& c : go.components()) {
    auto* collider = eng::ComponentCast<eng::Collider>(c.get());
    if (collider && collider->isTrigger && collider->enabled()) trigger = true;
  }
  if (!trigger) return false;
  // Components without type information are passed over, as there is no name to compare.
  for (const auto& c : go.components())
    if (c->enabled() && c->typeInfo())
      for (std::string_view type : kMarkerTypes)
        if (c->typeInfo()->name == type) return true;
  return false;
}

// Uses the first trigger collider in component order. The centre of its bounds can lie away from
// the object's origin, so walking to the origin might never enter the volume.
eng::Vec3 MarkerPoint(const eng::GameObject& go) {
  for (const auto& c : go.components())
    if (auto* collider = eng::ComponentCast<eng::Collider>(c.get()); collider && collider->isTrigger)
      return collider->bounds().center;
  // With no trigger collider the object's own position is the best point left.
  return go.transform().position();
}

}  // namespace autoplay
