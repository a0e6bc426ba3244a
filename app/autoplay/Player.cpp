#include "app/autoplay/Player.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <unordered_map>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "ads/AdsManager.h"
#include "crosspromo/InHouseScreen.h"
#include "platform/net/Http.h"
#include "platform/sdk/adsim/AdSim.h"
#include "level/LevelHandeler.h"
#include "level/TaskHandeler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeptValues.h"
#include "platform/engine/Physics.h"
#include "platform/store/Store.h"
#include "platform/ui/WorldInput.h"
#include "state/Keys.h"
#include "state/Scenes.h"

namespace autoplay {

bool ParseLevels(std::string_view text, std::vector<int>& out, std::string& error) {
  std::set<int> levels;
  auto number = [&](std::string_view s, int& n) {
    if (s.empty() || s.size() > 2) return false;
    n = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    return n <= Keys::LastLevel;
  };
  if (text.empty()) {
    error = "no levels given";
    return false;
  }
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    size_t dash = part.find('-');
    int from = 0, to = 0;
    bool ok = dash == std::string_view::npos ? number(part, from) && number(part, to)
                                             : number(part.substr(0, dash), from) && number(part.substr(dash + 1), to);
    if (!ok || from > to) {
      error = fmt::format("'{}' is not a level or a range of levels (0 to {}, e.g. 0-{} or 1,4,9-12)", part,
                          Keys::LastLevel, Keys::LastStoryLevel);
      return false;
    }
    for (int l = from; l <= to; ++l) levels.insert(l);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  out.assign(levels.begin(), levels.end());
  return true;
}

const char* ScreenName(Screen s) {
  switch (s) {
    case Screen::Splash: return "splash";
    case Screen::Loading: return "loading";
    case Screen::Dialog: return "dialog";
    case Screen::Advert: return "advert";
    case Screen::InHouseAdvert: return "in-house advert";
    case Screen::MainMenu: return "main menu";
    case Screen::ModeChoice: return "mode choice";
    case Screen::LevelPanel: return "level panel";
    case Screen::MenuOverlay: return "menu overlay";
    case Screen::Shop: return "shop";
    case Screen::LevelDescription: return "level description";
    case Screen::Task: return "task";
    case Screen::TaskDone: return "task-done panel";
    case Screen::LevelComplete: return "completion panel";
    case Screen::Paused: return "pause menu";
  }
  return "unknown";
}

namespace {

constexpr double kTickSeconds = 0.2;           // how often the player looks at the screen
constexpr double kFruitlessAfterSeconds = 3;   // a press that changed nothing by then did nothing
constexpr int kFruitlessLimit = 2;             // presses that did nothing before a button is ignored
constexpr double kBetweenPresses = 0.5;

constexpr double kLingerSeconds = 1.0;        // stay a moment in a volume just reached
constexpr double kOtherMarkersAfter = 8.0;     // markers outside the current task, once it offers none
constexpr float kCloser = 0.5f;                // metres nearer the marker that count as progress

bool Within(const eng::GameObject* go, const eng::GameObject* ancestor) {
  for (const eng::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == ancestor) return true;
  return false;
}

template <class T>
T* EntryOf(std::vector<eng::Ref<T>>& items, int index) {
  return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)].get() : nullptr;
}

bool Has(const std::vector<SeenButton>& buttons, Role role) {
  return std::any_of(buttons.begin(), buttons.end(), [&](const SeenButton& b) { return b.role == role; });
}

}  // namespace

struct Player::Memory {
  std::mt19937_64 rng;

  // The scene being looked at; a reload of the same scene counts as a new one.
  eng::Scene* scene = nullptr;
  eng::Ref<eng::GameObject> sceneMarker;
  bool sceneMarked = false;

  // What is on screen and since when; the player reacts once it has been there a moment. The key is
  // made again only when the screen or the list of buttons seen has changed; its number goes up with
  // each new key.
  std::string screenKey;
  uint64_t screenKeyNumber = 0;
  Screen keyScreen = Screen::Splash;
  uint64_t keyButtons = 0;
  double screenSince = 0;
  double reaction = 0.6;
  double lastPressAt = -1e9;

  // Presses that changed nothing on screen: the screen key's number when the press was made.
  std::string pendingPath;
  uint64_t pendingKey = 0;
  double pendingAt = 0;
  std::unordered_map<std::string, int> fruitless;

  // Menu knowledge: which levels each mode's panel offers.
  std::set<int> modesSeen;
  std::map<int, std::set<int>> modeLevels;
  int chosenMode = 0;

  // The level run.
  bool completionSeen = false;
  bool leaving = false;  // on the way back to the menu
  bool skipPressed = false;
  bool rewardedPressed = false;  // the completion panel's double reward, once per level run

  // Walking: the markers reached in this level run and the one being walked to.
  std::set<std::string> visited;
  std::string walkTarget;
  float bestDistance = 0;
  float walkDistance = 0;  // from the marker being walked to
  double reachedAt = -1e9;
  double taskWithoutMarkerSince = -1;

  // Shops, once, on request.
  bool shopsDone = false;
  size_t shopStep = 0;
  int shopPresses = 0;
  double shopStepSince = -1;

  // The markers on show around the level being played, in the order a walk down from its root (then
  // the streamed sub-scenes) meets them, with their paths; found again when the hierarchy moves or a
  // trigger flag is written.
  struct Marker {
    eng::GameObject* object = nullptr;
    std::string path;
    std::vector<eng::Collider*> colliders;
    // Where to walk to, kept while the trigger's centre and the placements above it stay.
    eng::Vec3 point;
    bool pointKnown = false;
    eng::KeptValues placement;
    eng::Vec3 Point();
  };
  std::vector<Marker>& Markers(eng::Engine& engine, eng::GameObject* root, eng::GameObject* body);
  std::vector<Marker> markers;
  bool markersKnown = false;
  uint64_t markersStructure = 0;
  const eng::GameObject* markersRoot = nullptr;
  const eng::GameObject* markersBody = nullptr;
  const eng::Scene* markersScene = nullptr;
  eng::KeptValues markerFlags;

  // This look's screen key, kept to reuse its room.
  std::string lookKey;
  // An intent in words, with a format compiled in (FMT_COMPILE): the intents of most looks repeat the
  // last one, and the words keep their room from one look to the next.
  fmt::memory_buffer words;
  template <class Format, class... T>
  std::string_view Say(const Format& format, const T&... args) {
    words.clear();
    fmt::format_to(std::back_inserter(words), format, args...);
    return {words.data(), words.size()};
  }
  // The last state a look found (the set has it already).
  bool stateKnown = false;
  // The buttons seen less those ignored, when some are.
  std::vector<SeenButton> usable;

  // Progress: states seen in this run and the last time a new one appeared. A state: scene (by the
  // number of its name), screen, level, task, score, open levels, levels completed, markers reached.
  using State = std::tuple<int, Screen, int, int, int, int, size_t, size_t>;
  std::set<State> states;
  State lastState;
  std::map<std::string, int, std::less<>> sceneNumbers;
  std::string lastSceneName;
  int lastSceneNumber = 0;
  int SceneNumber(const std::string& name) {
    if (!sceneNumbers.empty() && name == lastSceneName) return lastSceneNumber;
    lastSceneName = name;
    auto it = sceneNumbers.try_emplace(name, static_cast<int>(sceneNumbers.size())).first;
    return lastSceneNumber = it->second;
  }
  double progressAt = 0;

  // The requested levels not yet completed, sorted (asked several times a look).
  std::vector<int> pending;

  // The advert requests known to be answered: every id up to this one.
  eng::Ref<AdsManager> adsSeen;
  uint64_t answeredThrough = 0;

  // The level being played and its task list, read once a look: only the player's own actions run the
  // game's code between two frames, and each of them forgets them.
  bool lookOpen = false;
  bool levelKnown = false, tasksKnown = false;
  int level = -1;
  TaskHandeler* tasks = nullptr;
  void Forget() { levelKnown = tasksKnown = false; }

  // Found by walking the hierarchy, so kept while it has not moved: the task list on a level root and
  // the colliders of the body the thumbs steer.
  const eng::GameObject* tasksRoot = nullptr;
  TaskHandeler* tasksOfRoot = nullptr;
  uint64_t tasksStructure = 0;
  const eng::GameObject* collidersBody = nullptr;
  std::vector<eng::Collider*> bodyColliders;
  uint64_t collidersStructure = 0;
};

Player::Player(eng::Engine& engine, PlayOptions options)
    : engine_(engine), options_(std::move(options)), hands_(engine), memory_(std::make_unique<Memory>()) {
  if (options_.levels.empty())
    for (int l = 0; l <= Keys::LastStoryLevel; ++l) options_.levels.push_back(l);
  std::sort(options_.levels.begin(), options_.levels.end());
  options_.levels.erase(std::unique(options_.levels.begin(), options_.levels.end()), options_.levels.end());
  memory_->rng.seed(options_.seed);
  memory_->shopsDone = !options_.visitShops;
  memory_->pending = options_.levels;
}

Player::~Player() = default;

TaskHandeler* Player::Tasks() const {
  Memory& m = *memory_;
  if (m.lookOpen && m.tasksKnown) return m.tasks;
  m.tasks = nullptr;
  m.tasksKnown = m.lookOpen;
  LevelHandeler* level = LevelHandeler::InstanceLevelH.get();
  if (!level) return nullptr;
  eng::GameObject* root = EntryOf(level->AllLevels, CurrentLevel());
  if (!root || !root->activeInHierarchy()) return nullptr;
  if (root != m.tasksRoot || m.tasksStructure != engine_.structureVersion()) {
    m.tasksRoot = root;
    m.tasksStructure = engine_.structureVersion();
    m.tasksOfRoot = root->GetComponent<TaskHandeler>();
  }
  return m.tasks = m.tasksOfRoot;
}

int Player::TaskNumber() const {
  TaskHandeler* tasks = Tasks();
  return tasks ? tasks->taskNo : -1;
}

int Player::CurrentLevel() const {
  Memory& m = *memory_;
  if (m.lookOpen && m.levelKnown) return m.level;
  eng::Store* store = engine_.TryService<eng::Store>();
  const int level = store && store->HasKey(Keys::CurrentLevel) ? store->GetInt(Keys::CurrentLevel) : -1;
  m.level = level;
  m.levelKnown = m.lookOpen;
  return level;
}

void Player::Acted() { memory_->Forget(); }

bool Player::Wanted(int level) const {
  return std::binary_search(memory_->pending.begin(), memory_->pending.end(), level);
}

int Player::Goal() const { return memory_->pending.empty() ? -1 : memory_->pending.front(); }

int Player::NextGoalAfter(int level) const {
  auto it = std::upper_bound(memory_->pending.begin(), memory_->pending.end(), level);
  return it == memory_->pending.end() ? -1 : *it;
}

void Player::SetIntent(std::string_view what, std::string_view target) {
  if (what == intent_.what && target == intent_.target) return;
  intent_.what = what;
  intent_.target = target;
  if (options_.trace)
    options_.trace(fmt::format("[{:.1f} s] {}: {}{}", engine_.time().unscaledTime, ScreenName(screen_), intent_.what,
                               intent_.target.empty() ? "" : " (" + intent_.target + ")"));
}

std::string Player::Where() const {
  const eng::Scene* scene = engine_.activeScene();
  std::string where = fmt::format("scene {}", scene ? scene->name : "(none)");
  if (scene && scene->buildIndex == Scenes::Gameplay) {
    where += fmt::format(", level {}", CurrentLevel());
    if (int task = TaskNumber(); task >= 0) where += fmt::format(", task {}", task);
  }
  where += fmt::format(", screen {}: {}", ScreenName(screen_), intent_.what.empty() ? "nothing yet" : intent_.what);
  if (!intent_.target.empty()) where += " (" + intent_.target + ")";
  if (!memory_->walkTarget.empty()) where += fmt::format(", {:.1f} m away", memory_->walkDistance);
  return where;
}

void Player::AnswerAdvert() {
  for (const sdk::adsim::ScreenAdvert& a : sdk::adsim::AdSim::Of(engine_).onScreen()) {
    if (!a.fullScreen) continue;
    const char* network = sdk::adsim::NetworkName(a.network);
    const char* format = sdk::adsim::FormatName(a.format);
    if (options_.closeAds && a.closeOffered) {
      SetIntent(memory_->Say(FMT_COMPILE("close the {} {} advert"), network, format));
      sdk::adsim::AdSim::Of(engine_).Close(a.id);
    } else {
      SetIntent(memory_->Say(FMT_COMPILE("watch the {} {} advert to its end"), network, format));
      if (!a.watching) sdk::adsim::AdSim::Of(engine_).Watch(a.id);
    }
    Acted();
    // Sitting through an advert is progress: the game is waiting for it.
    NoteProgress();
    return;
  }
  SetIntent("watch the advert to its end");
}

void Player::NoteProgress() { memory_->progressAt = engine_.time().unscaledTime; }

void Player::OnNewScene() {
  Memory& m = *memory_;
  m.fruitless.clear();
  m.pendingPath.clear();
  m.completionSeen = false;
  m.skipPressed = false;
  m.rewardedPressed = false;
  m.visited.clear();
  m.walkTarget.clear();
  m.taskWithoutMarkerSince = -1;
  hands_.StopSteering();
  const eng::Scene* scene = engine_.activeScene();
  if (scene && scene->buildIndex == Scenes::MainMenu) m.leaving = false;
}

bool Player::AdvertPending(const AdsManager& ads) const {
  // Request ids only grow and an answered request stays answered, so only those after the newest one
  // known to end a run of answered requests are looked at, newest first.
  Memory& m = *memory_;
  if (m.adsSeen.get() != &ads) {  // another manager (a Ref is null once its manager is gone)
    m.adsSeen = const_cast<AdsManager*>(&ads);
    m.answeredThrough = 0;
  }
  uint64_t oldestPending = 0, newest = 0;
  const auto& requests = ads.requests();
  for (auto it = requests.rbegin(); it != requests.rend() && it->id > m.answeredThrough; ++it) {
    newest = std::max(newest, it->id);
    if (it->result == AdRequestResult::Pending) oldestPending = it->id;
  }
  if (oldestPending) m.answeredThrough = oldestPending - 1;
  else if (newest) m.answeredThrough = newest;
  return oldestPending != 0;
}

Screen Player::Classify(const std::vector<SeenButton>& buttons) const {
  // System dialogs and full-screen adverts cover whatever the scene shows; a network advert lies above
  // every canvas, the maker's own full-screen adverts included.
  if (hands_.DialogOpen() || !hands_.PendingPurchase().empty()) return Screen::Dialog;
  if (sdk::adsim::AdSim::Of(engine_).FullScreenShowing()) return Screen::Advert;
  for (const crosspromo::ScreenInHouseAdvert& a : crosspromo::InHouseOnScreen(engine_))
    if (a.fullScreen) return Screen::InHouseAdvert;
  if (AdsManager* ads = AdsManager::Instance(); ads && AdvertPending(*ads)) return Screen::Advert;
  const eng::Scene* scene = engine_.activeScene();
  if (!scene) return Screen::Loading;
  if (scene->buildIndex == Scenes::Splash) return Screen::Splash;
  if (scene->buildIndex == Scenes::MainMenu) {
    if (Has(buttons, Role::Dismiss)) return Screen::MenuOverlay;
    if (Has(buttons, Role::StartLevel)) return Screen::LevelPanel;
    if (Has(buttons, Role::Mode)) return Screen::ModeChoice;
    if (Has(buttons, Role::Play)) return Screen::MainMenu;
    if (Has(buttons, Role::Shop)) return Screen::Shop;
    return Screen::Loading;
  }
  if (scene->buildIndex == Scenes::Gameplay) {
    if (Has(buttons, Role::Resume)) return Screen::Paused;
    if (Has(buttons, Role::NextTask)) return Screen::TaskDone;
    if (Has(buttons, Role::NextLevel)) return Screen::LevelComplete;
    TaskHandeler* tasks = Tasks();
    if (tasks && tasks->LevelDecPanel && eng::IsShown(*tasks->LevelDecPanel)) return Screen::LevelDescription;
    if (buttons.empty() && !hands_.Body()) return Screen::Loading;
    return Screen::Task;
  }
  return Screen::Loading;
}

void Player::Tick() {
  eng::Engine::Scope scope(engine_);
  Memory& m = *memory_;
  struct Look {
    Memory& m;
    explicit Look(Memory& memory) : m(memory) {
      m.lookOpen = true;
      m.Forget();
    }
    ~Look() {
      m.lookOpen = false;
      m.Forget();
    }
  } look(m);
  double now = engine_.time().unscaledTime;

  // A reload of the same scene reuses nothing of the old one: its first root object is gone.
  eng::Scene* scene = engine_.activeScene();
  if (scene != m.scene || (m.sceneMarked && !m.sceneMarker)) {
    m.scene = scene;
    m.sceneMarked = scene && !scene->rootObjects().empty();
    m.sceneMarker = m.sceneMarked ? scene->rootObjects().front() : nullptr;
    OnNewScene();
  }

  uint64_t seen = 0;
  const std::vector<SeenButton>& buttons = SeeButtons(engine_, &seen);
  screen_ = Classify(buttons);

  if (m.screenKeyNumber == 0 || screen_ != m.keyScreen || seen != m.keyButtons) {
    m.keyScreen = screen_;
    m.keyButtons = seen;
    std::string& key = m.lookKey;
    key = ScreenName(screen_);
    for (const SeenButton& b : buttons) {
      key += '|';
      key += b.path;
    }
    if (key != m.screenKey) {
      m.screenKey.swap(key);
      ++m.screenKeyNumber;
      m.screenSince = now;
      m.reaction = std::uniform_real_distribution<double>(0.4, 0.9)(m.rng);
    }
  }
  if (!m.pendingPath.empty()) {
    if (m.pendingKey != m.screenKeyNumber) m.pendingPath.clear();
    else if (now - m.pendingAt >= kFruitlessAfterSeconds) {
      ++m.fruitless[m.pendingPath];
      m.pendingPath.clear();
    }
  }

  // A state not seen before in this run is progress; so is any change of the stored progress.
  eng::Store* store = engine_.TryService<eng::Store>();
  static const std::string kNoScene;
  const Memory::State state{m.SceneNumber(scene ? scene->name : kNoScene), screen_, CurrentLevel(), TaskNumber(),
                            store ? store->GetInt(Keys::Score) : 0, store ? store->GetInt(Keys::OpneLevels) : 0,
                            result_.completed.size(), m.visited.size()};
  if (!m.stateKnown || state != m.lastState) {
    m.stateKnown = true;
    m.lastState = state;
    if (m.states.insert(state).second) NoteProgress();
  }

  if (now - m.screenSince < m.reaction) return;
  Act(buttons);
}

bool Player::Press(const SeenButton& button, std::string_view what) {
  Memory& m = *memory_;
  double now = engine_.time().unscaledTime;
  SetIntent(what, button.path);
  if (now - m.lastPressAt < kBetweenPresses) return false;
  m.lastPressAt = now;
  Outcome done = hands_.Press(button.path);
  Acted();
  if (!done) {
    ++m.fruitless[button.path];
    return false;
  }
  m.pendingPath = button.path;
  m.pendingKey = m.screenKeyNumber;
  m.pendingAt = now;
  return true;
}

void Player::Act(const std::vector<SeenButton>& seen) {
  Memory& m = *memory_;
  if (screen_ != Screen::Task) {
    hands_.StopSteering();
    m.walkTarget.clear();
  }
  auto ignored = [&m](const SeenButton& b) {
    auto it = m.fruitless.find(b.path);
    return it != m.fruitless.end() && it->second >= kFruitlessLimit;
  };
  // Mostly nothing is ignored, and the buttons seen serve as they are.
  const std::vector<SeenButton>* usable = &seen;
  if (!m.fruitless.empty() && std::any_of(seen.begin(), seen.end(), ignored)) {
    m.usable.clear();
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(m.usable), [&](const SeenButton& b) { return !ignored(b); });
    usable = &m.usable;
  }
  const std::vector<SeenButton>& buttons = *usable;
  auto first = [&](Role role) -> const SeenButton* {
    for (const SeenButton& b : buttons)
      if (b.role == role) return &b;
    return nullptr;
  };

  // The shop visit starts from the main menu and goes through whatever panels it opens.
  bool menuPanel = screen_ == Screen::MainMenu || screen_ == Screen::ModeChoice || screen_ == Screen::LevelPanel ||
                   screen_ == Screen::MenuOverlay || screen_ == Screen::Shop;
  if (menuPanel && !m.shopsDone && (m.shopStep > 0 || screen_ == Screen::MainMenu)) {
    ActShops(buttons);
    if (!m.shopsDone) return;
  }

  switch (screen_) {
    case Screen::Splash:
      SetIntent("wait for the splash screen to end");
      return;
    case Screen::Loading:
      SetIntent("wait while the screen loads");
      return;
    case Screen::Dialog:
      AnswerDialog();
      return;
    case Screen::Advert:
      AnswerAdvert();
      return;
    case Screen::InHouseAdvert:
      // The maker's own full-screen advert pauses the game until it is closed.
      for (const crosspromo::ScreenInHouseAdvert& a : crosspromo::InHouseOnScreen(engine_))
        if (a.fullScreen && !a.close.empty()) {
          SeenButton close;
          close.path = a.close;
          close.label = "X";
          Press(close, "close the in-house advert");
          return;
        }
      SetIntent("look at the in-house advert");
      return;
    case Screen::MenuOverlay:
      if (const SeenButton* b = first(Role::Dismiss)) Press(*b, "close the overlay");
      return;
    case Screen::MainMenu:
    case Screen::ModeChoice:
    case Screen::LevelPanel:
    case Screen::Shop:
      ActMenu(buttons);
      return;
    case Screen::LevelDescription:
      hands_.StopSteering();
      SetIntent(memory_->Say(FMT_COMPILE("read the description of level {}"), CurrentLevel()));
      return;
    case Screen::Task:
      ActLevel(buttons);
      return;
    case Screen::TaskDone:
      if (const SeenButton* b = first(Role::NextTask)) Press(*b, "carry on after the task");
      return;
    case Screen::LevelComplete:
      ActCompletion(buttons);
      return;
    case Screen::Paused:
      if (m.leaving) {
        if (const SeenButton* b = first(Role::Home)) Press(*b, "go back to the main menu");
      } else if (const SeenButton* b = first(Role::Resume)) {
        Press(*b, "resume the level");
      }
      return;
  }
}

void Player::AnswerDialog() {
  Memory& m = *memory_;
  double now = engine_.time().unscaledTime;
  if (now - m.lastPressAt < kBetweenPresses) return;
  m.lastPressAt = now;
  // A purchase sheet the player did not mean to open is closed; consent is given as offered; a
  // two-button popup (rate, update) is put off, a one-button one acknowledged.
  if (std::string product = hands_.PendingPurchase(); !product.empty()) {
    SetIntent("close the purchase sheet", product);
    hands_.CancelPurchase();
    Acted();
    return;
  }
  std::vector<Hands::Dialog> dialogs = hands_.Dialogs();
  if (dialogs.empty()) return;
  const Hands::Dialog& d = dialogs.front();
  SetIntent(d.buttons.size() > 1 ? "put off the dialog" : "acknowledge the dialog", d.text);
  if (d.consent) {
    hands_.AcceptConsent(true);
  } else {
    ++result_.popups[d.text.substr(0, d.text.find(": "))];
    hands_.AnswerPopup(d.buttons.size() > 1 ? 1 : 0);
  }
  Acted();
}

void Player::ActMenu(const std::vector<SeenButton>& buttons) {
  Memory& m = *memory_;
  int goal = Goal();
  auto pick = [&](Role role, int number) -> const SeenButton* {
    for (const SeenButton& b : buttons)
      if (b.role == role && (number < 0 || b.number == number)) return &b;
    return nullptr;
  };
  // The level to start: the goal when unlocked, else the highest unlocked level below it (skipped from).
  auto startLevel = [&]() {
    int best = -1;
    for (auto& [mode, levels] : m.modeLevels)
      for (int l : levels)
        if (l <= goal && l > best) best = l;
    return best;
  };
  auto modeOffering = [&](int level) {
    for (auto& [mode, levels] : m.modeLevels)
      if (levels.count(level)) return mode;
    return 0;
  };

  if (screen_ == Screen::Shop) {
    for (const SeenButton& b : buttons)
      if (b.role == Role::Dismiss || b.role == Role::BackToMenu) {
        Press(b, "leave the shop");
        return;
      }
    SetIntent("find the way back to the main menu");
    return;
  }
  if (screen_ == Screen::MainMenu) {
    if (const SeenButton* b = pick(Role::Play, -1)) Press(*b, "open the mode choice");
    return;
  }
  if (screen_ == Screen::ModeChoice) {
    for (const SeenButton& b : buttons)
      if (b.role == Role::Mode) m.modesSeen.insert(b.number);
    int mode = modeOffering(goal);
    if (!mode)
      for (int seen : m.modesSeen)
        if (!m.modeLevels.count(seen)) {
          mode = seen;
          break;
        }
    if (!mode) mode = modeOffering(startLevel());
    if (const SeenButton* b = pick(Role::Mode, mode)) {
      m.chosenMode = mode;
      Press(*b, memory_->Say(FMT_COMPILE("choose mode {} to reach level {}"), mode, goal));
    } else {
      SetIntent(memory_->Say(FMT_COMPILE("find a mode that offers level {}"), goal));
    }
    return;
  }
  // Level panel: remember what it offers, then start the level or look in another mode.
  std::set<int>& offered = m.modeLevels[m.chosenMode];
  for (const SeenButton& b : buttons)
    if (b.role == Role::StartLevel) offered.insert(b.number);
  bool unexplored = std::any_of(m.modesSeen.begin(), m.modesSeen.end(),
                                [&](int mode) { return !m.modeLevels.count(mode); });
  int level = startLevel();
  if (level == goal || !unexplored) {
    if (const SeenButton* b = pick(Role::StartLevel, level)) {
      Press(*b, level == goal ? memory_->Say(FMT_COMPILE("start level {}"), level)
                              : memory_->Say(FMT_COMPILE("start level {} to skip on to level {}"), level, goal));
      return;
    }
  }
  if (const SeenButton* b = pick(Role::BackToModes, -1))
    Press(*b, memory_->Say(FMT_COMPILE("look for level {} in another mode"), goal));
  else
    SetIntent(memory_->Say(FMT_COMPILE("find the button of level {}"), goal));
}

namespace {

// The shop visit: the reward box first (it pays), then a hair colour and an outfit for the first
// character, then a pet. A step whose button does not show up in time is passed over.
struct ShopStep {
  const char* method;
  int arg;    // -1: any
  int times;  // presses
};
constexpr ShopStep kShopVisit[] = {
    {"BtnWatchAndwinPanelOpen", -1, 1}, {"WatchAdButtonClick", -1, 6}, {"CloseUI", -1, 1},
    {"BtnCustomPlayerSelection", -1, 1}, {"btnPlayerSelecitonFemale", 0, 1}, {"btnChangeHairColorTemp", 1, 1},
    {"BtnBuy", 0, 1}, {"btnChangeClothColorTemp", 1, 1}, {"BtnBuy", 2, 1}, {"BisableBuyButton", -1, 1},
    {"btnPlayerSelecitonPet", -1, 1}, {"BtnChosePet", 1, 1}, {"buyPet", -1, 1}, {"btnBackfromPetSelection", -1, 1},
};
constexpr double kShopStepPatience = 5;

}  // namespace

void Player::ActShops(const std::vector<SeenButton>& buttons) {
  Memory& m = *memory_;
  double now = engine_.time().unscaledTime;
  if (m.shopStep >= std::size(kShopVisit)) {
    m.shopsDone = true;
    return;
  }
  const ShopStep& step = kShopVisit[m.shopStep];
  if (m.shopStepSince < 0) m.shopStepSince = now;
  for (const SeenButton& b : buttons) {
    const int* arg = std::get_if<int>(&b.arg);
    if (b.method != step.method || (step.arg >= 0 && (!arg || *arg != step.arg))) continue;
    if (now - m.lastPressAt < kBetweenPresses) return;
    Press(b, memory_->Say(FMT_COMPILE("visit the shops: {}"), step.method));
    m.shopStepSince = -1;
    if (++m.shopPresses >= step.times) {
      ++m.shopStep;
      m.shopPresses = 0;
    }
    NoteProgress();
    return;
  }
  SetIntent(memory_->Say(FMT_COMPILE("visit the shops: wait for {}"), step.method));
  if (now - m.shopStepSince >= kShopStepPatience) {
    ++m.shopStep;
    m.shopPresses = 0;
    m.shopStepSince = -1;
  }
}

void Player::ActLevel(const std::vector<SeenButton>& buttons) {
  Memory& m = *memory_;
  int level = CurrentLevel();
  auto first = [&](Role role) -> const SeenButton* {
    for (const SeenButton& b : buttons)
      if (b.role == role) return &b;
    return nullptr;
  };
  // A level that is not wanted is skipped on the way up to the next wanted one, or left for the menu
  // when that one lies below (the skip only goes up, and from the last level to a random one).
  if (!m.leaving && !Wanted(level)) {
    int next = NextGoalAfter(level);
    bool upward = next >= 0 && level >= 0 && level < Keys::LastLevel;
    if (!upward) {
      m.leaving = true;
    } else if (const SeenButton* skip = first(Role::SkipLevel)) {
      if (!m.skipPressed &&
          Press(*skip, memory_->Say(FMT_COMPILE("skip level {} on the way to level {}"), level, next))) {
        m.skipPressed = true;
        ++result_.skipped;
      }
      return;
    }
    // Without a skip button on screen the level is played through.
  }
  if (m.leaving) {
    if (const SeenButton* b = first(Role::Home)) Press(*b, "go back to the main menu");
    else if (const SeenButton* p = first(Role::Pause)) Press(*p, "open the pause menu to go home");
    else SetIntent("find the way back to the main menu");
    return;
  }
  if (const SeenButton* b = first(Role::TaskAction)) {
    Press(*b, memory_->Say(FMT_COMPILE("press the task button of level {}"), level));
    return;
  }
  if (WalkToMarker()) return;
  SetIntent(memory_->Say(FMT_COMPILE("wait for the next step of level {}"), level));
}

eng::Vec3 Player::Memory::Marker::Point() {
  if (pointKnown && placement.Same()) return point;
  placement.Clear();
  for (const auto& c : object->components())
    if (auto* collider = eng::ComponentCast<eng::Collider>(c.get()); collider && collider->isTrigger) {
      placement.Keep(collider->center);
      break;
    }
  for (const eng::Transform* t = &object->transform(); t; t = t->parent()) {
    placement.Keep(t->localPosition);
    placement.Keep(t->localRotation);
    placement.Keep(t->localScale);
  }
  point = MarkerPoint(*object);
  pointKnown = true;
  return point;
}

std::vector<Player::Memory::Marker>& Player::Memory::Markers(eng::Engine& engine, eng::GameObject* root,
                                                             eng::GameObject* body) {
  if (markersKnown && markersStructure == engine.structureVersion() && markersRoot == root && markersBody == body &&
      markersScene == engine.activeScene() && markerFlags.Same())
    return markers;
  markersKnown = true;
  markersStructure = engine.structureVersion();
  markersRoot = root;
  markersBody = body;
  markersScene = engine.activeScene();
  markers.clear();
  markerFlags.Clear();
  // The level's own objects, and those of the sub-scenes streamed in around it (the house, the hospital).
  std::vector<eng::GameObject*> stack = {root};
  for (const auto& scene : engine.scenes())
    if (scene.get() != engine.activeScene() && scene->isLoaded && scene->buildIndex < 0)
      for (eng::GameObject* go : scene->rootObjects()) stack.push_back(go);
  while (!stack.empty()) {
    eng::GameObject* go = stack.back();
    stack.pop_back();
    if (!go->activeInHierarchy() || go == body) continue;
    for (eng::Transform* child : go->transform().children()) stack.push_back(child->gameObject());
    for (const auto& c : go->components())
      if (auto* collider = eng::ComponentCast<eng::Collider>(c.get())) markerFlags.Keep(collider->isTrigger);
    if (!IsMarker(*go)) continue;
    Marker& marker = markers.emplace_back();
    marker.object = go;
    marker.path = go->path();
    marker.colliders = go->GetComponents<eng::Collider>();
  }
  return markers;
}

bool Player::WalkToMarker() {
  Memory& m = *memory_;
  double now = engine_.time().unscaledTime;
  eng::GameObject* body = hands_.Body();
  LevelHandeler* level = LevelHandeler::InstanceLevelH.get();
  eng::GameObject* root = level ? EntryOf(level->AllLevels, CurrentLevel()) : nullptr;
  if (!body || !root || !root->activeInHierarchy()) {
    hands_.StopSteering();
    return false;
  }
  // Just arrived somewhere: give what the volume started a moment to show.
  if (now - m.reachedAt < kLingerSeconds) return true;

  // The markers on show: those of the current task first; the others of the level only once the
  // current task has offered none for a while (they may belong to a later step).
  TaskHandeler* tasks = Tasks();
  eng::GameObject* task = tasks ? EntryOf(tasks->TaskAssets, tasks->taskNo) : nullptr;
  eng::Vec3 here = body->transform().position();
  Memory::Marker* best = nullptr;
  float bestDistance = 0;
  bool bestInTask = false;
  bool reached = false;
  for (Memory::Marker& marker : m.Markers(engine_, root, body)) {
    eng::GameObject* go = marker.object;
    if (m.visited.count(marker.path)) continue;
    if (body != m.collidersBody || m.collidersStructure != engine_.structureVersion()) {
      m.collidersBody = body;
      m.collidersStructure = engine_.structureVersion();
      m.bodyColliders = body->GetComponentsInChildren<eng::Collider>();
    }
    if (Hands::Touching(m.bodyColliders, marker.colliders)) {
      if (marker.path == m.walkTarget) reached = true;
      m.visited.insert(marker.path);
      continue;
    }
    bool inTask = task && Within(go, task);
    float d = eng::Vec3::Distance(here, marker.Point());
    if (!best || (inTask && !bestInTask) || (inTask == bestInTask && d < bestDistance)) {
      best = &marker;
      bestDistance = d;
      bestInTask = inTask;
    }
  }
  if (reached) {
    hands_.StopSteering();
    m.reachedAt = now;
    SetIntent(memory_->Say(FMT_COMPILE("stay in the volume just reached (task {})"), TaskNumber()), m.walkTarget);
    m.walkTarget.clear();
    NoteProgress();
    return true;
  }
  if (best && !bestInTask) {
    if (m.taskWithoutMarkerSince < 0) m.taskWithoutMarkerSince = now;
    if (now - m.taskWithoutMarkerSince < kOtherMarkersAfter) best = nullptr;
  } else {
    m.taskWithoutMarkerSince = -1;
  }
  if (!best) {
    hands_.StopSteering();
    m.walkTarget.clear();
    return false;
  }

  const std::string& path = best->path;
  if (path != m.walkTarget) {
    m.walkTarget = path;
    m.bestDistance = bestDistance;
    NoteProgress();
  } else if (bestDistance < m.bestDistance - kCloser) {
    m.bestDistance = bestDistance;
    NoteProgress();
  }
  hands_.SteerToward(best->Point());
  m.walkDistance = bestDistance;
  SetIntent(memory_->Say(FMT_COMPILE("{} to the marker of task {}"),
                    body->GetComponent<sdk::controllers::CarController>() ? "drive" : "walk", TaskNumber()),
            path);
  return true;
}

void Player::ActCompletion(const std::vector<SeenButton>& buttons) {
  Memory& m = *memory_;
  int level = CurrentLevel();
  if (!m.completionSeen) {
    m.completionSeen = true;
    if (std::find(result_.completed.begin(), result_.completed.end(), level) == result_.completed.end()) {
      result_.completed.push_back(level);
      std::erase(m.pending, level);
    }
    NoteProgress();
  }
  int goal = Goal();
  if (goal < 0) {
    SetIntent("done: every requested level is completed");
    return;
  }
  if (options_.pressRewarded && !m.rewardedPressed)
    for (const SeenButton& b : buttons)
      if (b.method == "BtnDualCoin" && Press(b, "double the reward with a rewarded advert")) {
        m.rewardedPressed = true;
        ++result_.rewardedPressed;
        return;
      }
  const SeenButton* next = nullptr;
  const SeenButton* home = nullptr;
  for (const SeenButton& b : buttons) {
    if (b.role == Role::NextLevel && !next) next = &b;
    if (b.role == Role::Home && !home) home = &b;
  }
  // The next-level step goes up by one to the last story level and then to a random one; anything else
  // goes through the menu.
  bool onward = level < Keys::LastStoryLevel && goal > level;
  if ((!onward && home) || !next) {
    if (home) Press(*home, memory_->Say(FMT_COMPILE("go to the menu to reach level {}"), goal));
    else SetIntent("find the next-level button");
    return;
  }
  Press(*next, memory_->Say(FMT_COMPILE("go on to level {}"), level + 1));
}

PlayResult Player::Run() {
  auto wallStart = std::chrono::steady_clock::now();
  eng::Engine::Scope scope(engine_);
  double nextTick = engine_.time().unscaledTime;
  memory_->progressAt = engine_.time().unscaledTime;
  int64_t frames = 0;
  while (!engine_.quitRequested()) {
    double now = engine_.time().unscaledTime;
    if (now >= nextTick) {
      Tick();
      nextTick = now + kTickSeconds;
      if (Goal() < 0) {
        result_.finished = true;
        break;
      }
      bool stalled = now - memory_->progressAt >= options_.stuckSeconds;
      if (stalled || now >= options_.maxSeconds) {
        result_.stuck = true;
        std::string visible;
        for (const SeenButton& b : SeeButtons(engine_))
          visible += fmt::format("\n  {} [{}{}{}]", b.path, RoleName(b.role), b.method.empty() ? "" : ": ",
                                 b.method);
        std::string why = stalled ? fmt::format("no progress for {:.0f} s", now - memory_->progressAt)
                                  : fmt::format("out of time ({:.0f} s)", options_.maxSeconds);
        result_.stuckReport = fmt::format("{} at {:.1f} s: {}{}{}", why, now, Where(),
                                          visible.empty() ? "" : "\nvisible buttons:", visible);
        break;
      }
    }
    // Loopback answers arrive in the next frame, however loaded the machine is.
    if (auto* http = engine_.TryService<eng::HttpClient>()) http->WaitIdle(2);
    engine_.Step(options_.frameSeconds);
    ++frames;
  }
  result_.frames = frames;
  result_.simulatedSeconds = engine_.time().unscaledTime;
  result_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return result_;
}

}  // namespace autoplay
