/*
 * Drives the UI by object path, as a script would, and checks both the outcome and the reason
 * given for a refusal. The fixture builds a canvas with a menu, and buttons made by AddButton
 * report their clicks to one shared counter. The tests change components directly and then press,
 * list or drag, so each look must reflect the state at that moment. The last test builds its
 * objects from scene JSON instead, which needs the types registered beforehand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Engine.h"
#include "platform/io/Assets.h"
#include "platform/io/SceneFile.h"
#include "platform/media/Media.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"

using namespace eng;

namespace {
struct Counter : Component {
  int clicks = 0;
  void Hit() { ++clicks; }
};

// Records the order of the gesture callbacks and sums the deltas, so a test can check both the
// sequence and the distance dragged.
struct DragProbe : Component, IDragHandler, IBeginDragHandler, IEndDragHandler {
  std::vector<std::string> events;
  Vec2 total;
  void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
  void OnDrag(PointerEventData& d) override { events.push_back("drag"); total = total + d.delta; }
  void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

// The registry is global while the fixture is built anew for each test, so the static initialiser
// limits registration to the first call in the process.
void RegisterOnce() {
  static bool done = [] {
    auto& r = io::Registry::Global();
    io::RegisterEngineTypes(r);
    RegisterMediaTypes(r);
    RegisterUiTypes(r);
    r.Component<Counter>("Counter") IO_OPS(Counter, Hit);
    return true;
  }();
  (void)done;
}

// The counter sits on a root object of its own, so hiding or scaling the canvas in a test leaves
// it untouched.
class UiTest : public ::testing::Test {
 protected:
  Engine e;
  Engine::Scope scope{e};
  GameObject* canvas = nullptr;
  GameObject* menu = nullptr;
  Counter* counter = nullptr;
  int buttons = 0;
  void SetUp() override {
    RegisterOnce();
    e.log().SetEchoLevel(LogLevel::Error);
    canvas = e.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    menu = e.CreateGameObject("Menu", &canvas->transform());
    counter = e.CreateGameObject("Counter")->AddComponent<Counter>();
  }
  Button* AddButton(const std::string& name, GameObject* parent) {
    GameObject* go = e.CreateGameObject(name, &parent->transform());
    // Each button on a row of its own, so none covers another.
    auto* rt = go->AddComponent<RectTransform>();
    // Equal anchors pin the button to a point: the first sits at 0.1 of the parent's height, the
    // second at 0.2. A tenth would be centred on the top edge, at 1.0.
    rt->anchorMin = rt->anchorMax = {0.5f, 0.1f + 0.1f * static_cast<float>(buttons++)};
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    b->onClick.AddListener([this] { counter->Hit(); });
    return b;
  }
};
}  // namespace

TEST_F(UiTest, PressButtonReportsWhyNothingHappened) {
  Button* play = AddButton("Play", menu);
  e.CreateGameObject("Label", &menu->transform());
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* path;
    bool ok;
    const char* reason;
  };
  // Switching off an ancestor, flattening its x or y scale, or disabling the canvas all give
  // "object inactive". A button that is visible but disabled or locked gives "not interactable".
  std::vector<Case> cases = {
      {"pressable", [] {}, "Canvas/Menu/Play", true, ""},
      {"missing", [] {}, "Canvas/Menu/Nope", false, "not found"},
      {"no button", [] {}, "Canvas/Menu/Label", false, "no button"},
      {"parent inactive", [&] { menu->SetActive(false); }, "Canvas/Menu/Play", false, "object inactive"},
      {"root scaled to 0", [&] { canvas->transform().localScale = Vec3::zero(); }, "Canvas/Menu/Play", false,
       "object inactive"},
      {"flattened on y", [&] { menu->transform().localScale = {1, 0, 1}; }, "Canvas/Menu/Play", false,
       "object inactive"},
      {"canvas switched off", [&] { canvas->GetComponent<Canvas>()->SetEnabled(false); }, "Canvas/Menu/Play",
       false, "object inactive"},
      {"button disabled", [&] { play->SetEnabled(false); }, "Canvas/Menu/Play", false, "not interactable"},
      {"not interactable", [&] { play->interactable = false; }, "Canvas/Menu/Play", false, "not interactable"},
      {"group locked", [&] { menu->AddComponent<CanvasGroup>()->interactable = false; }, "Canvas/Menu/Play",
       false, "not interactable"},
  };
  // All cases share one scene, so whatever an earlier case changed is put back before the next one
  // is arranged.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    menu->SetActive(true);
    canvas->transform().localScale = Vec3::one();
    menu->transform().localScale = Vec3::one();
    canvas->GetComponent<Canvas>()->SetEnabled(true);
    play->SetEnabled(true);
    play->interactable = true;
    // The group is added by the "group locked" case and stays on the menu, so it needs unlocking
    // too if cases are added after that one.
    for (auto* g : menu->GetComponents<CanvasGroup>()) g->interactable = true;
    c.arrange();
    // The counter keeps its total across cases, so the difference is checked: 1 for a successful
    // press, 0 for a refused one.
    int before = counter->clicks;
    Result r = PressButton(e, c.path);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(counter->clicks - before, c.ok ? 1 : 0);
  }
}

TEST_F(UiTest, ZeroDepthScaleStillShowsAndDetailNamesTheHiddenRoot) {
  AddButton("Play", menu);
  // UI tweens scale to (x, y, 0); only a flat x or y hides.
  canvas->transform().localScale = {1, 1, 0};
  EXPECT_TRUE(PressButton(e, "Canvas/Menu/Play").ok);
  canvas->transform().localScale = {0, 0, 0};
  // The button itself has normal scale; the detail has to name the ancestor that hides it.
  Result r = PressButton(e, "Canvas/Menu/Play");
  EXPECT_NE(r.detail.find("Canvas is scaled to 0"), std::string::npos) << r.detail;
}

TEST_F(UiTest, ListButtonsShowsOnlyPressableOnesWithLabels) {
  AddButton("Play", menu);
  e.CreateGameObject("Text", &menu->Find("Play")->transform())->AddComponent<Text>()->text = "PLAY";
  // Shop is visible but not interactable, and Secret lies under a root scaled to zero, so Play is
  // the only entry left.
  AddButton("Shop", menu)->interactable = false;
  GameObject* hiddenRoot = e.CreateGameObject("Hidden");
  hiddenRoot->transform().localScale = Vec3::zero();
  AddButton("Secret", hiddenRoot);
  const auto& list = ListButtons(e).items;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, "Canvas/Menu/Play");
  EXPECT_EQ(list[0].label, "PLAY");
}

// The list is kept between looks; each write a script can make directly must still show at the next one.
TEST_F(UiTest, ListButtonsSeesEveryWriteMadeSinceTheLastLook) {
  Button* play = AddButton("Play", menu);
  Text* label = e.CreateGameObject("Text", &play->transform())->AddComponent<Text>();
  label->text = "PLAY";
  // A label passes presses on to its button. With this off, Play's Image is the only thing that
  // catches them, so the "raycast target" case can make Play unreachable.
  label->raycastTarget = false;
  auto* group = menu->AddComponent<CanvasGroup>();
  Button* cover = AddButton("Cover", canvas);  // stays where it is, over Play only when moved there
  auto* coverRect = cover->GetComponent<RectTransform>();
  // Cover's own anchor is kept so that the "rectangle" case can move it onto Play and back again.
  const Vec2 away = coverRect->anchorMin;
  auto shown = [&] {
    std::vector<std::string> out;
    for (const ButtonInfo& b : ListButtons(e).items) out.push_back(b.path + "=" + b.label);
    return out;
  };
  using Paths = std::vector<std::string>;
  // Entries come in hierarchy order, Menu before Cover, and a button without a Text gives an empty
  // label.
  const Paths both = {"Canvas/Menu/Play=PLAY", "Canvas/Cover="};
  ASSERT_EQ(shown(), both);
  struct Case {
    const char* what;
    std::function<void()> write, undo;
    Paths seen;
  };
  // Each case writes to a plain field or transform without telling the list, and undoes it
  // afterwards. In "rectangle", Cover is the later sibling and so lies on top, which drops Play
  // from the list.
  const Case cases[] = {
      {"interactable", [&] { play->interactable = false; }, [&] { play->interactable = true; }, {"Canvas/Cover="}},
      {"group interactable", [&] { group->interactable = false; }, [&] { group->interactable = true; }, {"Canvas/Cover="}},
      {"group blocks raycasts", [&] { group->blocksRaycasts = false; }, [&] { group->blocksRaycasts = true; },
       {"Canvas/Cover="}},
      {"raycast target", [&] { play->GetComponent<Image>()->raycastTarget = false; },
       [&] { play->GetComponent<Image>()->raycastTarget = true; }, {"Canvas/Cover="}},
      {"scale above the canvas", [&] { canvas->transform().localScale = Vec3::zero(); },
       [&] { canvas->transform().localScale = Vec3::one(); }, {}},
      {"rectangle", [&] { coverRect->anchorMin = coverRect->anchorMax = play->GetComponent<RectTransform>()->anchorMin; },
       [&] { coverRect->anchorMin = coverRect->anchorMax = away; }, {"Canvas/Cover="}},
      {"render mode", [&] { canvas->GetComponent<Canvas>()->renderMode = RenderMode::WorldSpace; },
       [&] { canvas->GetComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceOverlay; }, {}},
      {"label", [&] { label->text = "GO"; }, [&] { label->text = "PLAY"; }, {"Canvas/Menu/Play=GO", "Canvas/Cover="}},
      {"name", [&] { menu->name = "Main"; }, [&] { menu->name = "Menu"; }, {"Canvas/Main/Play=PLAY", "Canvas/Cover="}},
      {"order", [&] { cover->transform().SetAsFirstSibling(); }, [&] { menu->transform().SetAsFirstSibling(); },
       {"Canvas/Cover=", "Canvas/Menu/Play=PLAY"}},
  };
  for (const Case& c : cases) {
    c.write();
    EXPECT_EQ(shown(), c.seen) << c.what;
    c.undo();
    // Looking again after the undo catches a list that notices a button going but not coming back.
    EXPECT_EQ(shown(), both) << c.what << " undone";
  }
  // A cover given only a name spans the whole screen, so neither button can be pressed until it is
  // removed.
  ScreenCover banner;
  banner.name = "banner";
  const int id = ScreenCovers::Of(e).Add(banner);
  EXPECT_EQ(shown(), Paths{});
  ScreenCovers::Of(e).Remove(id);
  EXPECT_EQ(shown(), both);
}

TEST_F(UiTest, DragDeliversTheGestureAndRefusesHiddenOrHandlerlessObjects) {
  GameObject* preview = e.CreateGameObject("Preview");
  auto* probe = preview->AddComponent<DragProbe>();
  ASSERT_TRUE(DragObject(e, "Preview", {12, -3}).ok);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"begin", "drag", "end"}));
  EXPECT_EQ(probe->total, (Vec2{12, -3}));
  // DragStep sends a single "drag" with no begin or end, which makes four events in all and moves
  // the total from 12 to 13 on x.
  ASSERT_TRUE(DragStep(e, "Preview", {1, 0}).ok);
  EXPECT_EQ(probe->total, (Vec2{13, -3}));

  EXPECT_EQ(DragObject(e, "Canvas/Menu", {1, 1}).reason, "no drag handler");
  preview->SetActive(false);
  EXPECT_EQ(DragObject(e, "Preview", {1, 1}).reason, "object inactive");
  // The count is still four: refused drags deliver no callback, not even a begin.
  EXPECT_EQ(probe->events.size(), 4u);
}

TEST_F(UiTest, SliderAndToggleClampAndNotifyOnlyOnChange) {
  auto* slider = menu->AddComponent<Slider>();
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  slider->SetValue(0.4f);
  slider->SetValue(7);     // clamped to 1
  slider->SetValue(1);     // no change: no notification
  slider->SetValue(-2);    // clamped to 0
  // Listeners get the clamped value, not the one passed in: 7 arrives as 1 and -2 as 0. Setting 1
  // again equals the stored value and adds no entry.
  EXPECT_EQ(seen, (std::vector<float>{0.4f, 1.0f, 0.0f}));
  slider->SetValueWithoutNotify(0.5f);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  EXPECT_EQ(seen.size(), 3u);

  auto* image = menu->AddComponent<Image>();
  image->SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
  image->SetFillAmount(-1);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);

  auto* toggle = menu->AddComponent<Toggle>();
  int changes = 0;
  toggle->onValueChanged.AddListener([&](bool) { ++changes; });
  // The toggle starts on, so only the switch to off counts as a change.
  toggle->SetIsOn(true);  // already on
  toggle->SetIsOn(false);
  EXPECT_EQ(changes, 1);
}

TEST_F(UiTest, SceneFileWiresButtonsAndClampsValues) {
  // The values lie out of range on purpose: fillAmount 3 must load as 1 and slider value -4 as 0,
  // so loading clamps as the setters do. The onClick entry names its target object, component and
  // method, and Hit can be found because RegisterOnce listed it for Counter.
  const char* scene = R"({"objects": [
    {"name": "Managers", "components": [{"type": "Counter"}]},
    {"name": "UI", "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera"}], "children": [
      {"name": "Go", "components": [
        {"type": "Button", "onClick": [{"target": "Managers", "component": "Counter", "method": "Hit"}]},
        {"type": "Image", "fillAmount": 3, "color": [1, 0, 0]},
        {"type": "Slider", "value": -4},
        {"type": "Text", "text": "Go!"}]}]}]})";
  io::Data doc;
  std::string error;
  ASSERT_TRUE(io::Data::Parse(scene, doc, error)) << error;
  io::LoadContext ctx;
  ctx.file = "ui.json";
  ASSERT_TRUE(io::InstantiateScene(e, doc, e.CreateScene("ui"), ctx)) << (ctx.errors.empty() ? "" : ctx.errors[0]);
  GameObject* go = e.FindByPath("UI/Go");
  // Stops the test here if the path finds nothing, since the lines below dereference the pointer.
  ASSERT_TRUE(go);
  EXPECT_FLOAT_EQ(go->GetComponent<Image>()->fillAmount(), 1.0f);
  EXPECT_EQ(go->GetComponent<Image>()->color, Color::red());
  EXPECT_FLOAT_EQ(go->GetComponent<Slider>()->value(), 0.0f);
  EXPECT_EQ(e.FindByPath("UI")->GetComponent<Canvas>()->renderMode, RenderMode::ScreenSpaceCamera);
  // The press goes through the binding read from the file, with no listener added in code, and a
  // ScreenSpaceCamera canvas accepts it.
  ASSERT_TRUE(PressButton(e, "UI/Go").ok);
  EXPECT_EQ(e.FindByPath("Managers")->GetComponent<Counter>()->clicks, 1);
}
