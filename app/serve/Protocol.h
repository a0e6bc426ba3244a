#pragma once
// What a page may ask of the game, as posted JSON. Parsing checks everything before anything is applied,
// so a bad request changes nothing: it gets a reason and the game goes on.
//
//   {"action": "tap", "x": 540, "y": 1200}          a finger on the screen at that point (screen pixels,
//                                                  origin top-left)
//   {"action": "press", "path": "Canvas/Play"}      a tap on that button (pages without a layout)
//   {"action": "move", "x": 0.5, "y": 1}           the stick or keys: x right, y forward, each -1..1;
//                                                  0, 0 lets go
//   {"action": "slide", "path": "Canvas/Volume", "value": 0.5}   drags a slider to that point (0..1)
//   {"action": "scroll", "path": "Canvas/List", "value": 0.2}    drags a scroll view to that position (0 bottom)
//   {"action": "toggle", "path": "Canvas/Sound"}    flips a toggle
//   {"action": "answerPopup", "id": 3, "button": 0}  a button of a native popup
//   {"action": "advert", "id": 7, "answer": "watch"}  or "close" / "click": the advert on screen
//   {"action": "consent", "personalised": true}    closes the consent dialog with its switches set so
//   {"action": "purchase", "result": "complete"}   or "cancel": the purchase sheet on screen
//   {"action": "watch", "speed": 4, "levels": "0"}  hands the game to the autoplay player (1..16 x)
//   {"action": "speed", "speed": 8}                 the player's speed while it plays
//   {"action": "takeControl"}                       the person plays again
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace serve {

// Bodies above this size are refused unread.
inline constexpr size_t kMaxInputBytes = 16 * 1024;
inline constexpr int kMaxSpeed = 16;

struct Command {
  enum class Kind { Tap, Press, Move, Slide, Scroll, Toggle, AnswerPopup, Advert, Consent, Purchase, Watch, Speed, TakeControl };
  Kind kind = Kind::Tap;
  float x = 0, y = 0;  // tap point or stick
  std::string text;    // press path, purchase result, watch levels, advert answer
  int64_t id = 0;      // popup or advert id
  int button = 0;      // popup button
  bool flag = false;   // consent personalised
  int speed = 1;
};

// False with the reason (naming the field) for anything that is not a well-formed command.
bool ParseCommand(std::string_view body, Command& out, std::string& error);

}  // namespace serve
