#pragma once
// What a person holding the phone can see: the scene, the buttons that would react to a tap and what each
// of them is for. A button's purpose is read from the operation its click calls, the way a player reads
// its label; nothing here calls into the game.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/io/Registry.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace autoplay {

// What pressing a button does, as far as playing through the game is concerned.
enum class Role {
  Play,          // main menu: on to the mode choice
  Mode,          // mode choice: opens the level panel of mode `number`
  StartLevel,    // level panel: starts level `number`
  Dismiss,       // closes an offer, a settings panel or a confirmation
  BackToModes,   // level panel back to the mode choice
  BackToMenu,    // mode choice back to the main menu
  NextTask,      // task-done panel: carry on
  NextLevel,     // completion panel: next level
  SkipLevel,     // skip the level being played
  Home,          // back to the main menu from a level
  Resume,        // pause menu: carry on
  Pause,
  Restart,
  TaskAction,    // the button a task offers (start it, pick up, play, open the wardrobe...)
  Shop,          // opens or works a shop, the pet screen or the reward box (visited on request)
  Avoid,         // leaves the game, opens a web page, spends money or asks for a rewarded advert
  Unknown,
};
const char* RoleName(Role r);

struct SeenButton {
  std::string path;
  std::string label;
  std::string method;  // the operation the click calls first (empty: none)
  io::Arg arg;
  Role role = Role::Unknown;
  int number = -1;     // the level of StartLevel, the mode of Mode
};

// The role of a click calling `method` with `arg`; `number` gets the level or mode it names.
Role RoleOf(std::string_view method, const io::Arg& arg, int& number);

// Every button a tap would press now, in scene order, with its purpose. Read again only when the list of
// pressable buttons changes (a button's click calls are fixed once it is loaded); the list holds until
// the next call for the same engine. `generation`, when given, gets a number that changes whenever the
// list is read again.
const std::vector<SeenButton>& SeeButtons(eng::Engine& engine, uint64_t* generation = nullptr);

// A trigger volume that something reacts to when the player walks into it: the markers a level leads to.
bool IsMarker(const eng::GameObject& go);
// Where to walk to reach a marker: the centre of its trigger volume.
eng::Vec3 MarkerPoint(const eng::GameObject& go);

// Whether the object at `path` is on screen (active, not scaled away, canvas on).
bool Shown(eng::Engine& engine, std::string_view path);

}  // namespace autoplay
