/*
 * Builds, on request, the list of in-house adverts on screen: woken slots are narrowed to the
 * shown ones with a game, then matched with the screen layout for their rectangles. InHouseButton
 * goes through the same list, so it finds buttons only on adverts that the list reports. Nothing
 * is kept between calls.
 */
#include "crosspromo/InHouseScreen.h"

#include "crosspromo/InHouseManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Ui.h"

namespace crosspromo {

namespace {
// The button under `window` whose click hides `slot`.
eng::Button* CloseButton(eng::GameObject& window, const InHouseManager& slot) {
  // The close button is known by its wiring, not its name: a persistent click call must target the
  // slot's own object and name HideInhouseAd. Renaming that method would leave the close path
  // empty.
  for (eng::Button* b : window.GetComponentsInChildren<eng::Button>(true))
    for (const io::PersistentCall& call : b->onClick.calls)
      if (call.target.get() == slot.gameObject() && call.method == "HideInhouseAd") return b;
  return nullptr;
}
std::string PathOf(const eng::Button* b) { return b ? b->gameObject()->path() : std::string(); }
}  // namespace

std::vector<ScreenInHouseAdvert> InHouseOnScreen(eng::Engine& engine) {
  std::vector<ScreenInHouseAdvert> out;
  eng::Engine::Scope scope(engine);
  std::vector<InHouseManager*> shown;
  // A destroyed slot leaves an empty reference in the list, so the reference is tested before it
  // is used.
  for (const eng::Ref<InHouseManager>& slot : InHouseManager::All(engine))
    if (slot && slot->IsShown() && !slot->shownGame().empty()) shown.push_back(slot.get());
  if (shown.empty()) return out;  // the screen layout is built only when there is something to find
  const eng::ScreenLayout& layout = eng::ScreenLayout::Of(engine);
  for (InHouseManager* slot : shown) {
    const eng::ScreenElement* element = layout.Find(slot->PromoWindow.get());
    // A window without an element in the layout has no rectangle to report and is left out.
    if (!element) continue;
    ScreenInHouseAdvert a;
    a.slot = slot->gameObject()->name;
    a.path = slot->gameObject()->path();
    a.kind = slot->inHouse;
    a.game = slot->shownGame();
    a.picture = slot->shownPicture();
    a.title = slot->AppName ? slot->AppName->text : std::string();
    a.fullScreen = slot->inHouse == InHouse::InhouseAd || slot->inHouse == InHouse::AppOpen;
    a.rect = element->rect;
    a.play = PathOf(slot->PlayBtn.get());
    a.ok = PathOf(slot->OkBtn.get());
    a.close = PathOf(CloseButton(*slot->PromoWindow, *slot));
    out.push_back(std::move(a));
  }
  return out;
}

std::string InHouseButton(eng::Engine& engine, const std::string& slot, const std::string& which, std::string& error) {
  if (which != "play" && which != "ok" && which != "close") {
    error = "the button must be \"play\", \"ok\" or \"close\"";
    return {};
  }
  // The first advert with the slot's name decides, even when it lacks the button asked for.
  for (const ScreenInHouseAdvert& a : InHouseOnScreen(engine)) {
    if (a.slot != slot) continue;
    const std::string& path = which == "play" ? a.play : which == "ok" ? a.ok : a.close;
    if (path.empty()) error = "the in-house advert of " + slot + " has no " + which + " button";
    return path;
  }
  error = "no in-house advert of " + slot + " is on screen";
  return {};
}

}  // namespace crosspromo
