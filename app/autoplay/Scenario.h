#pragma once
// Scenarios: a fixed list of world-side actions at given times, with probes of what the game shows and
// stores. `game script FILE` runs one from scene 0 and prints each probe's result as one JSON line.
//
// File format (JSON):
//
//   {
//     "description": "fresh install reaches the menu",   optional
//     "device": "devices/phone-2gb.json",                 optional device profile, relative to the assets
//     "store": { "OpneLevels": 3, "Volume": 1.0 },        optional entries written before the start
//                                                         (integer, float or text by their JSON type)
//     "frame": 0.0333,                                    optional frame step in seconds (default 1/30)
//     "networks": "ads/networks.json",                    optional behaviour profile of the advertising
//                                                         networks, relative to the assets; without it
//                                                         (and without game --networks) no advert fills
//     "steps": [ ... ]
//   }
//
// Steps run in order on the virtual clock. Any step may carry "at": T (seconds of unscaled time since the
// start); the clock first runs up to T. Actions:
//
//   { "do": "wait", "seconds": 9 }
//   { "do": "waitUntil", "probe": { <probe with "expect"> }, "timeout": 30 }   fails on timeout
//   { "do": "press", "path": "Canvas/MainMenu/Play" }          a tap; fails when it would not press
//   { "do": "walkTo", "path": "Level0/Task1/Door", "timeout": 60 }   walk (or drive) to the object
//   { "do": "enter", "path": "Level0/Task1/Trigger", "timeout": 60 } walk (or drive) into its volume
//   { "do": "answerPopup", "button": "first" | "second" }       the oldest native popup ("first" is also
//                                                               a message's only button)
//   { "do": "answerPopup", "button": "accept" | "decline" }     the consent dialog, personalised adverts
//                                                               switched on or off first
//   { "do": "purchase", "result": "complete" | "cancel" }      the purchase waiting for the player
//   { "do": "background" }   { "do": "foreground" }             leave the app and come back
//   { "do": "reachability", "value": "NotReachable" }          or ReachableViaCarrierDataNetwork,
//                                                               ReachableViaLocalAreaNetwork
//   { "do": "device", "profile": "devices/tablet.json" }        another device profile
//   { "do": "inhouse", "slot": "Interstitial", "button": "play" }   a button of the in-house advert of that
//                                                               slot on screen: "play", "ok" or "close"
//   { "do": "installed", "package": "com.lifesim.petvet", "value": true }   a game installed or removed
//   { "do": "advert", "answer": "watch" | "close" | "click" }   the full-screen network advert on screen:
//                                                               watched to its end, closed (once a close is
//                                                               offered), clicked; "click" also reaches a
//                                                               banner when no full-screen advert is up
//   { "do": "drag", "path": "WardrobePreview", "delta": [120, 0] }   a finger drawn across the object
//                                                               (screen pixels), as the preview turns
//
// Probes print {"step": n, "time": t, "probe": ..., "value": ..., "expect": ..., "ok": ...}. Without
// "expect" a probe only reports; with it, a mismatch fails the scenario:
//
//   { "probe": "store", "key": "Session", "expect": 1 }         value null when the entry is absent
//   { "probe": "active", "path": "Canvas/NoInternet", "expect": true }   active in the hierarchy
//   { "probe": "shown", "path": "Canvas/MainMenu", "expect": true }      active, not scaled to 0
//   { "probe": "pressable", "path": "Canvas/Mode2", "expect": false }    a tap would press it
//   { "probe": "text", "path": "Canvas/Coins", "expect": "200" }         the Text on or under it
//   { "probe": "log", "contains": "Graphic Quality is Medium", "expect": true }
//   { "probe": "event", "name": "mainmenu", "expect": true }   true/false: sent or not; a number: how often
//   { "probe": "scene", "expect": "MainMenu" }                  the active scene's name
//   { "probe": "timeScale", "expect": 0 }                       the game's time scale
//   { "probe": "popup", "expect": "No Internet" }               the oldest system dialog on screen
//                                                               ("title: message"; expect: a part of it,
//                                                               or null for none)
//   { "probe": "notifications", "expect": 1 }                   local notifications waiting to fire
//   { "probe": "material", "path": "Player/Body", "slot": 2,    the renderer's shared material in slot
//     "expect": {"color": "#4a2c17", "texture": "a.png"} }      (default 0): value {"color", "material",
//                                                               "texture"}; expect names the members
//                                                               to match (null: no such material)
//   { "probe": "inhouse", "slot": "Banner", "expect": "com.lifesim.petvet" }   the game the in-house advert of
//                                                               that slot shows on screen (null: none;
//                                                               true / false: any game / none)
//   { "probe": "opened", "expect": "id=com.lifesim.petvet" }    the addresses the device opened (store
//                                                               pages...), oldest first; expect: a part of
//                                                               the last, how many (2), or null for none
//   { "probe": "advert", "expect": "admob rewarded" }           the full-screen network advert on screen,
//                                                               "network format" (a part of it, or null)
//   { "probe": "banner", "expect": "admob banner bottom 320x50" }   the first network banner on screen:
//                                                               network, format, anchor, size (part, or null)
//   { "probe": "adRequests", "network": "admob interstitial",   the loads asked of that network and format
//     "expect": {"requests": 2, "filled": 2} }                  and their outcomes: requests, filled,
//                                                               noFill, pending, impressions, revenue
//   { "probe": "dialog", "expect": {"buttons": ["Rate Now", "Later"]} }   the oldest system dialog:
//                                                               {"text", "buttons"} (null: none)
//   { "probe": "device", "key": "qualityLevel", "expect": 3 }   also "targetFrameRate", "resolution"
//                                                               ("1080x2400")
//   { "probe": "notification", "index": 0, "expect": {"title": "Mother Life"} }   the pending local
//                                                               notification at that place (default 0):
//                                                               {"title", "text", "fireTime", "fireIn"}
//   { "probe": "position", "path": "Player", "expect": [0, 0, 12] }   world position (within 0.01)
//   { "probe": "hit", "path": "Canvas/ScreenUI/SkipButton", "expect": "Canvas/Panels/Loading" }
//                                                               what a tap at the element's centre lands
//                                                               on: an object path, an advert's name, or
//                                                               null; "point": [540, 1200] in place of
//                                                               "path" asks of a point (screen pixels from
//                                                               the bottom left)
//
// Object expectations (material, dialog, notification) name the members to match. Any expectation may
// instead be a range, {"min": 0, "max": 27} (either end may be left out; numbers), or a choice,
// {"oneOf": [3, 5, 7]}, matched against the probe's value.
//
// A failed action prints {"step": n, "time": t, "do": ..., "ok": false, "error": ...} and the scenario
// goes on. The run fails (exit status 1) when any action or expectation failed.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/io/Data.h"

namespace app { class GameApp; }

namespace autoplay {

struct ScenarioProbe {
  enum class Kind {
    Store, Active, Shown, Pressable, Text, Log, Event, Scene, TimeScale, Popup, Notifications, Material, InHouse, Opened,
    Advert, Banner, AdRequests, Dialog, Device, Notification, Position, Hit,
  };
  Kind kind = Kind::Store;
  std::string subject;  // the key, path, log fragment or event name (empty for scene and time scale)
  int index = 0;        // the material slot, the notification's place in the queue
  bool atPoint = false;      // a hit asked of `point` rather than of the element at `subject`
  double point[2] = {0, 0};  // screen pixels from the bottom left
  bool rangeOrOneOf = false;  // expect is {"min", "max"} or {"oneOf"} rather than a value
  bool hasExpect = false;
  io::Data expect;
};

struct ScenarioStep {
  enum class Kind {
    Wait, WaitUntil, Press, WalkTo, Enter, AnswerPopup, Purchase, Background, Foreground, Reachability,
    Device, InHouse, Installed, Advert, Drag, Probe,
  };
  Kind kind = Kind::Wait;
  double at = -1;        // run the clock up to this time first (negative: no)
  double seconds = 0;    // wait, and the timeout of waitUntil / walkTo / enter
  double delta[2] = {0, 0};  // drag, screen pixels
  std::string text;      // path, popup button, purchase result, reachability, profile, slot, package
  std::string option;    // the in-house advert's button
  bool flag = false;     // installed or not
  ScenarioProbe probe;   // of a probe or waitUntil step
};

struct Scenario {
  std::string description;
  std::string device;
  std::string scene;  // a named scene of the build list to start from; empty: scene 0
  std::string networks;  // advertising network profile; empty: the command line's, else none fills
  io::Data store;  // object or null
  double frame = 1.0 / 30.0;
  std::vector<ScenarioStep> steps;

  // Checks the whole document first; nothing runs from a scenario that has a bad step.
  static bool Parse(const std::string& text, Scenario& out, std::string& error);
  static bool Load(const std::string& file, Scenario& out, std::string& error);
};

// Runs `scenario` on a booted game from scene 0 (or its named scene), writing one JSON line per probe and failed action to
// `out`. Returns the number of failures.
int RunScenario(app::GameApp& game, const Scenario& scenario, std::ostream& out);

}  // namespace autoplay
