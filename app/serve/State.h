#pragma once
// What a page is told about the game: one frame of state as named entries, each already JSON text, so a
// page can be sent everything once and afterwards only the entries that changed. Built on the engine's
// thread only; a built frame is immutable and may be read from any thread.
//
// Entries: "meta" (clock, scene, frame rate, who plays), "camera", "o:<path>" (one per world object
// drawn; the one the stick steers has "controlled"), "ui:<path>" (one per canvas on screen), "dialogs", "store", "events", "log".
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "app/autoplay/Hands.h"
#include "platform/engine/Log.h"

namespace eng { class Engine; }

namespace serve {

class WebFiles;

struct Frame {
  uint64_t seq = 0;
  std::map<std::string, std::string> entries;
};

// The event for a page: {"set": {...}, "del": [...]} with every entry when `previous` is null, else the
// entries that differ from it. Empty when nothing changed.
std::string FrameEvent(const Frame* previous, const Frame& next);

struct Meta {
  bool watching = false;  // the autoplay player has the game
  int speed = 1;
  double engineFps = 0;   // frames stepped per wall second
  std::string intent;     // what the player is doing, while watching
  std::string message;    // the last thing that went wrong in serving (a watch that could not start...)
};

class StateBuilder {
 public:
  // `files` learns the asset files the state names, so the page may fetch them.
  StateBuilder(eng::Engine& engine, WebFiles* files);
  ~StateBuilder();
  StateBuilder(const StateBuilder&) = delete;
  StateBuilder& operator=(const StateBuilder&) = delete;

  std::shared_ptr<const Frame> Build(const Meta& meta);

 private:
  void World(Frame& f);
  void Ui(Frame& f);
  void Dialogs(Frame& f);
  void Inspector(Frame& f);

  eng::Engine& engine_;
  WebFiles* files_;
  autoplay::Hands hands_;  // what the person steers now
  uint64_t seq_ = 0;
  int listener_ = 0;
  // The newest log lines and how many there have been in all, so a page can tell which are new.
  std::deque<eng::LogLine> log_;
  uint64_t logTotal_ = 0;
  std::string storeJson_ = "[]";
  double storeReadAt_ = -1;
};

}  // namespace serve
