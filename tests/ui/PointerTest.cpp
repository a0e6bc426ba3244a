#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WorldInput.h"

using namespace eng;

namespace {

class PointerTest : public ::testing::Test {
 protected:
  Engine e;
  Engine::Scope scope{e};
  GameObject* canvas = nullptr;
  int clicks = 0;

  void SetUp() override {
    e.log().SetEchoLevel(LogLevel::Error);
    DeviceProfile phone;
    phone.screenWidth = 1000;
    phone.screenHeight = 2000;
    Device::Of(e).ApplyProfile(phone);
    canvas = Root("Canvas", 0);
  }
  GameObject* Root(const std::string& name, int order) {
    GameObject* go = e.CreateGameObject(name);
    go->AddComponent<Canvas>()->sortingOrder = order;
    return go;
  }
  // An element at anchors (x0, y0)-(x1, y1) of its parent.
  GameObject* Box(const std::string& name, GameObject* parent, Vec2 min, Vec2 max) {
    GameObject* go = e.CreateGameObject(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = min;
    rt->anchorMax = max;
    rt->sizeDelta = {0, 0};
    go->AddComponent<Image>();
    return go;
  }
  Button* ButtonAt(const std::string& name, GameObject* parent, Vec2 min, Vec2 max) {
    auto* b = Box(name, parent, min, max)->AddComponent<Button>();
    b->onClick.AddListener([this] { ++clicks; });
    return b;
  }
  Rect RectOf(GameObject* go) {
    const ScreenLayout& layout = ScreenLayout::Of(e);
    const ScreenElement* el = layout.Find(go);
    EXPECT_NE(el, nullptr) << go->path();
    return el ? el->rect : Rect{};
  }
};

void ExpectRect(Rect r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

TEST_F(PointerTest, RectanglesFollowAnchorsPivotSizeOffsetsScaleAndTheScaler) {
  GameObject* panel = e.CreateGameObject("Panel", &canvas->transform());  // no RectTransform: fills the canvas
  ExpectRect(RectOf(panel), 0, 0, 1000, 2000);

  GameObject* corner = e.CreateGameObject("Corner", &panel->transform());
  auto* rt = corner->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {1, 1};  // top-right corner
  rt->pivot = {1, 1};
  rt->sizeDelta = {200, 100};
  rt->anchoredPosition = {-10, -20};
  ExpectRect(RectOf(corner), 790, 1880, 200, 100);

  GameObject* strip = Box("Strip", panel, {0.1f, 0}, {0.9f, 0.1f});  // stretched: a band of the parent
  strip->GetComponent<RectTransform>()->sizeDelta = {-20, 0};
  ExpectRect(RectOf(strip), 110, 0, 780, 200);

  corner->transform().localScale = {0.5f, 0.5f, 1};  // about the pivot
  ExpectRect(RectOf(corner), 890, 1930, 100, 50);
  corner->transform().localScale = Vec3::one();

  // A layout made for 500 x 1000 on a 1000 x 2000 screen: a canvas unit is two pixels.
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {500, 1000};
  ExpectRect(RectOf(corner), 580, 1760, 400, 200);
  scaler->referenceResolution = {1000, 500};  // width ratio 1, height ratio 4
  scaler->matchWidthOrHeight = 0.5f;
  EXPECT_FLOAT_EQ(scaler->ScaleFor({1000, 2000}), 2);
  scaler->screenMatchMode = ScreenMatchMode::Expand;
  EXPECT_FLOAT_EQ(scaler->ScaleFor({1000, 2000}), 1);
  scaler->screenMatchMode = ScreenMatchMode::Shrink;
  EXPECT_FLOAT_EQ(scaler->ScaleFor({1000, 2000}), 4);

  GameObject* world = e.CreateGameObject("World");
  world->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  GameObject* sign = Box("Sign", world, {0, 0}, {1, 1});
  EXPECT_EQ(ScreenLayout::Of(e).Find(sign), nullptr);
}

TEST_F(PointerTest, TheTopmostTargetTakesThePressBySortOrderThenHierarchy) {
  Button* under = ButtonAt("Under", canvas, {0, 0}, {1, 0.5f});
  Button* over = ButtonAt("Over", canvas, {0, 0}, {1, 0.5f});  // later sibling: on top
  Result r = PressButton(e, *under);
  EXPECT_EQ(r.reason, "covered");
  EXPECT_EQ(r.detail, "Canvas/Over covers Canvas/Under");
  EXPECT_EQ(clicks, 0);

  // Canvases stack by their sort order, whatever the hierarchy says.
  Box("Sheet", Root("Low", -1), {0, 0}, {1, 1});
  EXPECT_TRUE(CanPress(e, *over));
  GameObject* top = Root("Top", 5);
  Box("Sheet", top, {0, 0}, {1, 1});
  EXPECT_EQ(PressButton(e, *over).detail, "Top/Sheet covers Canvas/Over");
  top->SetActive(false);

  // A label on the button passes the press on to it.
  GameObject* label = e.CreateGameObject("Label", &over->transform());
  label->AddComponent<Text>()->text = "OVER";
  PointerHit hit = ScreenLayout::Of(e).Raycast({500, 500});
  EXPECT_EQ(hit.target, label);
  EXPECT_EQ(hit.receiver, over->gameObject());
  ASSERT_TRUE(PressAt(e, {500, 500}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(PressAt(e, {500, 1500}).reason, "nothing there");
}

TEST_F(PointerTest, ManySortOrdersStackLikeAFewAndAPressReachesWhatHandlesItNow) {
  // More sort orders than a screen usually has: the highest takes the press, the later of equals on top.
  const int orders[] = {3, -2, 9, 0, 7, 1, 9, -5, 4, 6, 2};
  std::vector<GameObject*> roots, sheets;
  for (int order : orders) {
    roots.push_back(Root("R" + std::to_string(roots.size()), order));
    sheets.push_back(Box("Sheet", roots.back(), {0, 0}, {1, 1}));
  }
  EXPECT_EQ(ScreenLayout::Of(e).Raycast({500, 500}).target, sheets[6]);
  roots[6]->SetActive(false);
  EXPECT_EQ(ScreenLayout::Of(e).Raycast({500, 500}).target, sheets[2]);
  for (GameObject* r : roots) r->SetActive(false);

  // The receiver of a target follows its components: a label's press goes to the button above it
  // while the button is on, and nowhere once it is switched off.
  Button* b = ButtonAt("B", canvas, {0, 0}, {1, 1});
  GameObject* label = e.CreateGameObject("Label", &b->transform());
  label->AddComponent<Text>();
  EXPECT_EQ(ScreenLayout::Of(e).Raycast({500, 500}).receiver, b->gameObject());
  b->SetEnabled(false);
  PointerHit hit = ScreenLayout::Of(e).Raycast({500, 500});
  EXPECT_EQ(hit.target, label);
  EXPECT_EQ(hit.receiver, nullptr);
  b->SetEnabled(true);
  EXPECT_EQ(ScreenLayout::Of(e).Raycast({500, 500}).receiver, b->gameObject());
}

TEST_F(PointerTest, RaycastFlagsAndCanvasGroupsDecideWhatBlocks) {
  Button* play = ButtonAt("Play", canvas, {0.25f, 0.25f}, {0.75f, 0.75f});
  GameObject* glass = Box("Glass", canvas, {0, 0}, {1, 1});
  EXPECT_EQ(CanPress(e, *play).reason, "covered");

  glass->GetComponent<Image>()->raycastTarget = false;
  EXPECT_TRUE(CanPress(e, *play));
  glass->GetComponent<Image>()->raycastTarget = true;

  auto* group = glass->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_TRUE(CanPress(e, *play));

  // A group that switches interaction off leaves its buttons unpressable, though they still block.
  group->blocksRaycasts = true;
  glass->SetActive(false);
  play->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  EXPECT_EQ(PressButton(e, *play).reason, "not interactable");
  EXPECT_EQ(clicks, 0);

  // Off the screen.
  play->gameObject()->GetComponent<CanvasGroup>()->interactable = true;
  play->GetComponent<RectTransform>()->anchoredPosition = {5000, 0};
  EXPECT_EQ(PressButton(e, *play).reason, "not on screen");
}

TEST_F(PointerTest, ScreenCoversBlockWhatLiesUnderThemAndTakeThePress) {
  Button* play = ButtonAt("Play", canvas, {0, 0}, {1, 0.1f});  // along the bottom
  auto& covers = ScreenCovers::Of(e);
  std::vector<Vec2> presses;
  int banner = covers.Add({"Test banner", false, {0, 0, 1000, 150}, 0, [&](Vec2 p) { presses.push_back(p); }});
  Result r = PressButton(e, *play);
  EXPECT_EQ(r.reason, "covered");
  EXPECT_EQ(r.detail, "Test banner covers Canvas/Play");
  ASSERT_TRUE(PressAt(e, {100, 100}));
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].x, 100);

  // Moved up, the banner no longer covers the button's centre.
  ScreenCover moved;
  moved.name = "Test banner";
  moved.fullScreen = false;
  moved.rect = {0, 1850, 1000, 150};
  ASSERT_TRUE(covers.Update(banner, moved));
  EXPECT_TRUE(PressButton(e, *play));

  ScreenCover interstitial;
  interstitial.name = "Test interstitial";
  int full = covers.Add(interstitial);
  EXPECT_EQ(PressButton(e, *play).detail, "Test interstitial covers Canvas/Play");
  covers.Remove(full);
  covers.Remove(banner);
  EXPECT_TRUE(PressButton(e, *play));
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(covers.Update(full, {}));
}

// The layout starts at the canvases that are switched on, wherever they sit, and stacks them as a walk of
// every scene would meet them.
TEST_F(PointerTest, CanvasesAnywhereInTheWorldTakeTheirPlaceInHierarchyOrder) {
  GameObject* world = e.CreateGameObject("World");  // no canvas: the walk goes through it
  GameObject* room = e.CreateGameObject("Room", &world->transform());
  GameObject* hud = e.CreateGameObject("Hud", &room->transform());
  hud->AddComponent<Canvas>();
  Button* play = ButtonAt("Play", canvas, {0, 0}, {1, 1});
  Box("Sheet", hud, {0, 0}, {1, 1});
  // Same sort order: the later in the hierarchy is on top.
  EXPECT_EQ(CanPress(e, *play).detail, "World/Room/Hud/Sheet covers Canvas/Play");
  world->transform().SetAsFirstSibling();
  EXPECT_TRUE(CanPress(e, *play));
  world->transform().SetAsLastSibling();

  struct Case {
    const char* what;
    std::function<void()> cover, uncover;
  };
  auto* hudCanvas = hud->GetComponent<Canvas>();
  Canvas* roomCanvas = nullptr;
  const Case cases[] = {
      {"canvas switched off", [&] { hudCanvas->SetEnabled(false); }, [&] { hudCanvas->SetEnabled(true); }},
      {"ancestor inactive", [&] { world->SetActive(false); }, [&] { world->SetActive(true); }},
      {"ancestor with a canvas switched off",
       [&] { (roomCanvas = room->AddComponent<Canvas>())->SetEnabled(false); },
       [&] { roomCanvas->SetEnabled(true); }},
      {"moved under the first root", [&] { world->transform().SetParent(&canvas->transform(), false);
                                             world->transform().SetAsFirstSibling(); },
       [&] { world->transform().SetParent(nullptr, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.cover();
    EXPECT_TRUE(CanPress(e, *play));
    c.uncover();
    EXPECT_EQ(CanPress(e, *play).reason, "covered");
  }
  // The room's canvas, now switched on, is where the layout starts; a canvas on its way out is not.
  EXPECT_EQ(CanPress(e, *play).detail, "World/Room/Hud/Sheet covers Canvas/Play");
  e.Destroy(roomCanvas);
  e.Destroy(hudCanvas);
  EXPECT_TRUE(CanPress(e, *play));

  // Objects made in a batch are on the screen before their components wake up.
  {
    Engine::AwakeBatch batch(e);
    Box("Sheet", Root("Late", 0), {0, 0}, {1, 1});
    EXPECT_EQ(CanPress(e, *play).detail, "Late/Sheet covers Canvas/Play");
  }
  EXPECT_EQ(CanPress(e, *play).detail, "Late/Sheet covers Canvas/Play");
}

}  // namespace
