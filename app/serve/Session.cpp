/*
 * Carries commands from the connections' threads to the engine thread and finished frames back.
 * Apply queues a command and blocks on a future; Execute runs it on the engine thread and its
 * Reply fulfils the promise. Run paces the engine, lets AfterStep tick the autoplay player, then
 * builds a frame and publishes it through the hub, where Next wakes. The hub's mutex guards what
 * both sides share; player_, meta_ and nextTick_ have no lock, so they may be touched only on
 * Run's thread.
 */
#include "app/serve/Session.h"

#include <algorithm>
#include <future>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/autoplay/Hands.h"
#include "app/autoplay/Player.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Pacer.h"
#include "platform/media/Renderer.h"
#include "platform/sdk/controllers/ControllerInput.h"
#include "platform/sdk/controllers/Controllers.h"
#include "platform/sdk/popup/NativePopups.h"
#include "platform/sdk/adsim/AdSim.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"
#include "state/Keys.h"

namespace serve {

using nlohmann::json;

// ---- hub ------------------------------------------------------------------------------------------

void Hub::Publish(std::shared_ptr<const Frame> frame) {
  {
    std::lock_guard lock(mutex_);
    latest_ = std::move(frame);
  }
  changed_.notify_all();
}

// Skips to the newest frame: a caller holding 7 while 8, 9 and 10 are published gets 10. The
// predicate is tested before sleeping as well, so a frame that is already newer returns at once.
std::shared_ptr<const Frame> Hub::Next(uint64_t seq, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return closed_ || (latest_ && latest_->seq > seq); });
  // The wait also ends on timeout, so the test is repeated; a closed hub gives null even when it
  // holds a newer frame.
  if (closed_ || !latest_ || latest_->seq <= seq) return nullptr;
  return latest_;
}

void Hub::Close() {
  {
    // Set under the mutex: a waiter cannot test closed_, miss the change and then sleep through
    // the notification.
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool Hub::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// The count decides whether Run builds frames, so each Join needs exactly one Leave; an extra
// Leave would take it below zero, past the reset at 0.
void Hub::Join() {
  std::lock_guard lock(mutex_);
  ++clients_;
}

void Hub::Leave() {
  std::lock_guard lock(mutex_);
  // Nobody watches, so no frames are built: the next page to come must not start from this old one.
  if (--clients_ == 0) latest_.reset();
}

int Hub::clients() const {
  std::lock_guard lock(mutex_);
  return clients_;
}

// ---- session --------------------------------------------------------------------------------------

namespace {

constexpr int kFrameRate = 30;
constexpr double kPlayerTickSeconds = 0.2;  // how often the autoplay player looks at the screen

Reply Ok(json extra = json::object()) {
  extra["ok"] = true;
  return {200, extra.dump()};
}

// Invalid UTF-8 in the reason is replaced, where a default dump would throw.
Reply Refused(const std::string& why) { return {400, json{{"ok", false}, {"error", why}}.dump(-1, ' ', false, json::error_handler_t::replace)}; }

// The stick in the camera's frame: up on the stick walks away from the camera.
eng::Vec3 StickToWorld(float x, float y) {
  eng::Vec3 forward{0, 0, 1};
  eng::Camera* camera = nullptr;
  // The greatest depth wins and a tie keeps the first, the same choice StateBuilder::World makes
  // for the page's view.
  for (eng::Camera* c : eng::Camera::allCameras())
    if (!camera || c->depth > camera->depth) camera = c;
  if (camera) {
    eng::Vec3 f = camera->transform().forward();
    f.y = 0;
    // A camera looking straight up or down leaves almost no horizontal part to normalise, so the
    // world's +z stays forward.
    if (f.magnitude() > 1e-3f) forward = f.normalized();
  }
  eng::Vec3 right = eng::Vec3::Cross(eng::Vec3::up(), forward);
  eng::Vec3 d = right * x + forward * y;
  // A diagonal (1, 1) has length 1.41 and is cut to 1; a half push keeps its length of 0.5.
  return d.magnitude() > 1 ? d.normalized() : d;
}

}  // namespace

Session::Session(app::GameApp& game, WebFiles* files, Hub& hub)
    : game_(game), hub_(hub), builder_(std::make_unique<StateBuilder>(game.engine(), files)) {}

// Defined here, where autoplay::Player is complete: the header only declares it, and unique_ptr
// needs the full type to delete.
Session::~Session() = default;

Reply Session::Apply(const Command& command, std::chrono::milliseconds timeout) {
  auto done = std::make_shared<std::promise<Reply>>();
  std::future<Reply> result = done->get_future();
  // The command is copied and the promise shared because the task can outlive this call: after a
  // 503 it stays queued and may still run. The session itself must outlive it, as `this` is
  // captured.
  game_.engine().mainThread()->Post([this, command, done] { done->set_value(Execute(command)); });
  if (result.wait_for(timeout) != std::future_status::ready)
    return {503, json{{"ok", false}, {"error", "the game did not take the input in time"}}.dump()};
  return result.get();
}

void Session::Run(const std::atomic<bool>& stop) {
  eng::Engine& engine = game_.engine();
  eng::Engine::Scope scope(engine);
  eng::RealTimePacer pacer(engine, kFrameRate);
  auto second = std::chrono::steady_clock::now();
  int64_t framesAtSecond = engine.time().frameCount;
  while (!stop && !engine.quitRequested()) {
    pacer.Frame(player_ ? meta_.speed : 1, [this] { AfterStep(); });
    auto now = std::chrono::steady_clock::now();
    if (now - second >= std::chrono::seconds(1)) {
      // Divided by the time really passed, since a window ends a little late: 61 frames in 1.02 s
      // give 59.8.
      double wall = std::chrono::duration<double>(now - second).count();
      meta_.engineFps = static_cast<double>(engine.time().frameCount - framesAtSecond) / wall;
      second = now;
      framesAtSecond = engine.time().frameCount;
    }
    if (hub_.clients() > 0) hub_.Publish(builder_->Build(meta_));
  }
  // Commands still queued get their answer from the queue's owner going away: the futures time out.
}

void Session::AfterStep() {
  if (!player_) return;
  double now = game_.engine().time().unscaledTime;
  if (now < nextTick_) return;
  // Counted from now, not from the due time: due at 10.0 but reached at 10.5, the next tick is at
  // 10.7, with no burst to catch up.
  nextTick_ = now + kPlayerTickSeconds;
  player_->Tick();
  meta_.intent = player_->intent().what;
  const auto& done = player_->result().completed;
  bool all = std::all_of(watchLevels_.begin(), watchLevels_.end(),
                         [&](int l) { return std::find(done.begin(), done.end(), l) != done.end(); });
  if (all) StopWatching("the player finished what it was asked to play");
}

// A list that does not parse returns before anything changes, so a player already running plays
// on; a good list replaces it.
void Session::StartWatching(int speed, const std::string& levels, Reply& reply) {
  autoplay::PlayOptions options;
  std::string error;
  if (!levels.empty() && !autoplay::ParseLevels(levels, options.levels, error)) {
    reply = Refused("levels: " + error);
    return;
  }
  if (options.levels.empty())
    for (int l = 0; l <= Keys::LastStoryLevel; ++l) options.levels.push_back(l);
  options.seed = game_.options().seed;
  // Copied before options is moved into the player; AfterStep compares this list with the
  // completed levels.
  watchLevels_ = options.levels;
  sdk::controllers::ControllerInput::Get().Stop();
  player_ = std::make_unique<autoplay::Player>(game_.engine(), std::move(options));
  nextTick_ = game_.engine().time().unscaledTime;
  meta_.watching = true;
  meta_.speed = speed;
  meta_.message.clear();
  reply = Ok();
}

// Without a player this does nothing, so the message of the last stop stays through later taps.
void Session::StopWatching(const std::string& why) {
  if (!player_) return;
  player_.reset();
  sdk::controllers::ControllerInput::Get().Stop();
  meta_.watching = false;
  meta_.speed = 1;
  meta_.intent.clear();
  meta_.message = why;
}

Reply Session::Execute(const Command& c) {
  eng::Engine& engine = game_.engine();
  using Kind = Command::Kind;
  // A person's hand on the game takes it back from the player.
  if (c.kind != Kind::Watch && c.kind != Kind::Speed) StopWatching("a person took control");
  autoplay::Hands hands(engine);
  switch (c.kind) {
    case Kind::Tap: {
      // The page counts from the top of the screen; the layout from the bottom.
      eng::Result r = eng::PressAt(engine, {c.x, eng::ScreenSize(engine).y - c.y});
      if (!r) return Refused(r.reason + (r.detail.empty() ? "" : ": " + r.detail));
      return Ok({{"pressed", r.detail}});
    }
    case Kind::Press: {
      eng::Result r = eng::PressButton(engine, c.text);
      if (!r) return Refused(r.reason + (r.detail.empty() ? "" : ": " + r.detail));
      return Ok({{"pressed", c.text}});
    }
    case Kind::Slide:
    case Kind::Scroll:
    case Kind::Toggle: {
      // What a finger does to these controls: a drag along them, or a flip; only where a person could reach.
      eng::GameObject* go = engine.FindByPath(c.text);
      std::string detail;
      if (!go) return Refused("not found: " + c.text);
      if (!eng::IsShown(*go, &detail)) return Refused("object inactive: " + detail);
      if (c.kind == Kind::Scroll) {
        auto* view = go->GetComponent<eng::ScrollRect>();
        if (!view || !view->enabled()) return Refused("no scroll view: " + c.text);
        view->SetVerticalNormalizedPosition(c.x);
        return Ok();
      }
      if (c.kind == Kind::Slide) {
        auto* slider = go->GetComponent<eng::Slider>();
        if (!slider) return Refused("no slider: " + c.text);
        if (!slider->IsInteractable()) return Refused("not interactable: " + c.text);
        // c.x is a fraction of the range: 0.25 on a slider from 10 to 20 sets 12.5.
        slider->SetValue(slider->minValue + c.x * (slider->maxValue - slider->minValue));
        return Ok({{"value", slider->value()}});
      }
      auto* toggle = go->GetComponent<eng::Toggle>();
      if (!toggle) return Refused("no toggle: " + c.text);
      if (!toggle->IsInteractable()) return Refused("not interactable: " + c.text);
      toggle->SetIsOn(!toggle->isOn());
      return Ok({{"on", toggle->isOn()}});
    }
    case Kind::Move: {
      auto& input = sdk::controllers::ControllerInput::Get();
      eng::GameObject* body = hands.Body();
      bool car = body && body->GetComponent<sdk::controllers::CarController>();
      // A centred stick releases both; otherwise the control not in use is stopped first, so a
      // push given before entering or leaving a car does not linger.
      if (c.x == 0 && c.y == 0) {
        input.Stop();
      } else if (car) {
        input.StopPlayer();
        input.DriveCar(c.y, c.x);
      } else {
        input.StopCar();
        input.MovePlayer(StickToWorld(c.x, c.y));
      }
      return Ok({{"steering", body ? (car ? "car" : "character") : "nothing"}});
    }
    case Kind::AnswerPopup: {
      std::string error;
      if (!sdk::popup::NativePopups::Get().Answer(static_cast<int>(c.id), c.button, &error)) return Refused(error);
      return Ok();
    }
    case Kind::Advert: {
      auto& ads = sdk::adsim::AdSim::Of(engine);
      auto id = static_cast<uint64_t>(c.id);
      std::string error;
      // Any text other than watch or close counts as a click.
      bool done = c.text == "watch" ? ads.Watch(id, &error) : c.text == "close" ? ads.Close(id, &error) : ads.Click(id, &error);
      return done ? Ok() : Refused(error);
    }
    case Kind::Consent: {
      autoplay::Outcome o = hands.AcceptConsent(c.flag);
      return o ? Ok() : Refused(o.error);
    }
    case Kind::Purchase: {
      autoplay::Outcome o = c.text == "complete" ? hands.CompletePurchase() : hands.CancelPurchase();
      return o ? Ok() : Refused(o.error);
    }
    case Kind::Watch: {
      Reply reply;
      StartWatching(c.speed, c.text, reply);
      return reply;
    }
    case Kind::Speed:
      if (!player_) return Refused("the player is not playing");
      meta_.speed = c.speed;
      return Ok();
    // The takeover already happened at the top, where StopWatching ran.
    case Kind::TakeControl:
      return Ok();
  }
  return Refused("unknown action");
}

}  // namespace serve
