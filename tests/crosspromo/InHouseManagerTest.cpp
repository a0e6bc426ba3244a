/*
 * Follows promotion slots from the catalogue download to the window on screen, against the server
 * that SlotWorld provides. A slot reads the catalogue, stores its text and pictures in the data
 * folder, drops the games it cannot use and shows a weighted pick. After AddSlot a downloading
 * slot has to be waited for with Loaded before its Apps mean anything. Slots added to the same
 * world share the data folder, so a first slot often serves to fill the cache for a later one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "crosspromo/InHouseManager.h"
#include "crosspromo/Utils.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/files/DataFolder.h"
#include "platform/ui/Ui.h"
#include "tests/crosspromo/SlotWorld.h"

using crosspromo_test::AppearCounter;
using crosspromo_test::SlotOptions;
using crosspromo_test::SlotWorld;

namespace {

// Counts how often the window has come up so far. The tests compare it with an earlier reading,
// since the number at any one moment depends on what was shown before.
int Appeared(InHouseManager* slot) {
  return slot->PromoWindow->GetComponent<AppearCounter>()->appeared;
}

// Keeps the order of the list, so comparisons with it check the order as well as the contents.
std::vector<std::string> Ids(const std::vector<AppItem>& apps) {
  std::vector<std::string> out;
  for (const AppItem& a : apps) out.push_back(a.Id);
  return out;
}

// In the order in which the slot lists them when nothing is left out.
const std::vector<std::string> kAllGames = {"com.lifesim.farmstory", "com.lifesim.citybus", "com.lifesim.babycare",
                                            "com.lifesim.petvet"};

}  // namespace

TEST(InHouseManagerTest, DownloadsCachesAndShowsAPickThatRotatesOnRealTime) {
  SlotWorld w;
  InHouseManager* slot = w.AddSlot({});
  ASSERT_TRUE(slot);
  ASSERT_TRUE(w.Loaded(slot));
  EXPECT_EQ(Ids(slot->Apps), kAllGames);
  EXPECT_TRUE(w.world.log().Contains("CrossPromo: Descriptor downloaded"));
  // The slot keeps the text exactly as served, and the same bytes have to end up in the cache
  // file.
  EXPECT_EQ(slot->parsedjson, SlotWorld::ReadAsset("web/crosspromo/catalogue_icon.json"));
  eng::DataFolder& folder = w.world.engine.Service<eng::DataFolder>();
  std::string cached;
  ASSERT_TRUE(folder.Read("Icon_MoreApps.json", cached));
  EXPECT_EQ(cached, slot->parsedjson);
  for (const std::string& id : kAllGames) EXPECT_TRUE(folder.Exists("IconGame" + id + "Image0.png")) << id;

  // Shown at once: picture, upper-cased texts, both buttons bound to the store action.
  ASSERT_TRUE(slot->IsShown());
  // Points into the slot's own list, so it is good only as long as that list is not rebuilt.
  const AppItem* shown = nullptr;
  for (const AppItem& a : slot->Apps)
    if (a.Id == slot->shownGame()) shown = &a;
  ASSERT_TRUE(shown);
  EXPECT_EQ(slot->shownPicture(), "IconGame" + shown->Id + "Image0.png");
  EXPECT_TRUE(slot->PromoImage->sprite);
  std::string upper = shown->AppTitle;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  EXPECT_EQ(slot->AppName->text, upper);
  EXPECT_EQ(slot->PlayBtn->onClick.listenerCount(), 1u);
  EXPECT_EQ(slot->OkBtn->onClick.listenerCount(), 1u);

  // The rotation counts real time: with the game paused the window turns every 5 s.
  eng::Time::SetTimeScale(0);
  // Read before time moves on. 4.8 s stays short of the first turn, 0.4 s more makes 5.2 s and
  // passes it, and another 5 s makes 10.2 s and passes the second.
  const int before = Appeared(slot);
  w.Run(4.8);
  EXPECT_EQ(Appeared(slot), before);
  w.Run(0.4);
  EXPECT_EQ(Appeared(slot), before + 1);
  w.Run(5);
  EXPECT_EQ(Appeared(slot), before + 2);
  EXPECT_EQ(slot->PlayBtn->onClick.listenerCount(), 1u);  // handlers replaced, not piled up

  slot->HideInhouseAd();
  EXPECT_FALSE(slot->IsShown());
  EXPECT_EQ(slot->shownGame(), "");
  // Long enough for two more turns, so an unchanged count shows that hiding also stops the
  // rotation.
  w.Run(11);
  EXPECT_EQ(Appeared(slot), before + 2);
}

TEST(InHouseManagerTest, InstalledGamesAreLeftOutAndAFailingLookupCountsAsNotInstalled) {
  SlotWorld w;
  // Has to be set before the slot is added, because the installed games are sorted out while it
  // loads.
  eng::Device::Of(w.world.engine).packageManager().SetInstalled("com.lifesim.citybus", true);
  InHouseManager* slot = w.AddSlot({});
  ASSERT_TRUE(w.Loaded(slot));
  EXPECT_EQ(Ids(slot->Apps), (std::vector<std::string>{"com.lifesim.farmstory", "com.lifesim.babycare",
                                                        "com.lifesim.petvet"}));
  EXPECT_TRUE(w.world.log().Contains(" ********LaunchOtherApp com.lifesim.citybus"));

  eng::Device::Of(w.world.engine).packageManager().FailLookups("package manager unavailable");
  // Starts from the file written by the first slot. City bus is still marked as installed, so its
  // return shows two things: the failing lookup counts as not installed, and the cached catalogue
  // was stored unfiltered.
  InHouseManager* second = w.AddSlot({.showAdOnStart = false, .useOldFile = true});
  w.Run(0.1);
  EXPECT_EQ(Ids(second->Apps), kAllGames);
  EXPECT_TRUE(w.world.log().Contains("exceptionpackage manager unavailable"));
}

// Closes one gate at a time on a slot that is otherwise ready, then opens both and expects the
// window.
TEST(InHouseManagerTest, GatesOfShowAd) {
  SlotWorld w;
  InHouseManager* slot = w.AddSlot({.showAdOnStart = false});
  ASSERT_TRUE(w.Loaded(slot));
  // With games at hand, a refusal below can be due only to the gate and not to an empty list.
  ASSERT_FALSE(slot->Apps.empty());

  w.host->DisableCPAds = true;  // remote "CP_Ads" false
  slot->ShowAd();
  EXPECT_FALSE(slot->IsShown());
  EXPECT_EQ(w.world.log().Count("orvel => No CP Ads Show"), 1u);

  w.host->DisableCPAds = false;
  w.host->removeCP = true;  // "RemoveCP" owned: nothing, silently
  // The next check wants a completely empty log, so everything printed so far has to go first.
  w.world.log().Clear();
  slot->ShowAd();
  EXPECT_FALSE(slot->IsShown());
  EXPECT_TRUE(w.world.log().lines().empty());

  w.host->removeCP = false;
  // The same slot now shows, so the gates are asked on each call and not remembered from loading.
  slot->ShowAd();
  EXPECT_TRUE(slot->IsShown());
}

TEST(InHouseManagerTest, StoreActionShowsAnotherPickOnABannerButNotOnTheInterstitial) {
  for (const char* kind : {"Banner", "InhouseAd"}) {
    SCOPED_TRACE(kind);
    // A new world for each kind, so the list of opened addresses starts empty and has to hold
    // exactly one entry.
    SlotWorld w;
    InHouseManager* slot = w.AddSlot({.kind = kind});
    ASSERT_TRUE(w.Loaded(slot));
    ASSERT_TRUE(slot->IsShown());
    // Noted before the click, because a banner may already show another game afterwards.
    const std::string game = slot->shownGame();
    const int before = Appeared(slot);
    ASSERT_TRUE(slot->PlayBtn->Click());
    const auto& urls = eng::Device::Of(w.world.engine).openedUrls();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "https://play.google.com/store/apps/details?id=" + game);
    // A banner comes up once more with its new pick; the interstitial stays as it is, still shown.
    EXPECT_EQ(Appeared(slot), before + (std::string(kind) == "Banner" ? 1 : 0));
    EXPECT_TRUE(slot->IsShown());
  }
}

TEST(InHouseManagerTest, CachedPathStartsFromTheFileAndADamagedFileCountsAsAbsent) {
  SlotWorld w;
  InHouseManager* first = w.AddSlot({.showAdOnStart = false});
  ASSERT_TRUE(w.Loaded(first));
  // The starting point for the later counts: filling the cache took a single request.
  const int requests = w.server.Hits("/crosspromo/catalogue_icon.json");
  EXPECT_EQ(requests, 1);

  // A slot that starts from the cache asks the server for nothing and is ready at once.
  InHouseManager* cached = w.AddSlot({.useOldFile = true});
  // Looked at without waiting for Loaded: a slot starting from the cache has its games by the time
  // AddSlot returns.
  EXPECT_EQ(Ids(cached->Apps), kAllGames);
  EXPECT_TRUE(cached->IsShown());
  // Gives a request that should not happen the time to reach the server before the count is
  // compared.
  w.Run(1);
  EXPECT_EQ(w.server.Hits("/crosspromo/catalogue_icon.json"), requests);

  // A damaged cache file is not used: the slot downloads instead.
  ASSERT_TRUE(w.world.engine.Service<eng::DataFolder>().Write("Icon_MoreApps.json", "{\"AppsList-Andr"));
  // Asks for the cached file like the slot before it, but has to end with exactly one request
  // more. Its download also puts a good catalogue back, which the last slot of this test starts
  // from.
  InHouseManager* repaired = w.AddSlot({.showAdOnStart = false, .useOldFile = true});
  ASSERT_TRUE(w.Loaded(repaired));
  EXPECT_EQ(w.server.Hits("/crosspromo/catalogue_icon.json"), requests + 1);
  EXPECT_EQ(Ids(repaired->Apps), kAllGames);
  EXPECT_TRUE(w.world.log().Contains("CrossPromo: the cached catalogue is damaged"));

  // A picture missing or cut short at display time leaves its game out instead of showing an empty picture.
  eng::DataFolder& folder = w.world.engine.Service<eng::DataFolder>();
  std::string picture;
  ASSERT_TRUE(folder.Read("IconGamecom.lifesim.farmstoryImage0.png", picture));
  // Half of the bytes, so the file exists and begins like a picture but cannot be read to its end.
  ASSERT_TRUE(folder.Write("IconGamecom.lifesim.farmstoryImage0.png", picture.substr(0, picture.size() / 2)));
  ASSERT_TRUE(folder.Write("IconGamecom.lifesim.citybusImage0.png", ""));
  ASSERT_TRUE(folder.Delete("IconGamecom.lifesim.babycareImage0.png"));
  // Of the four games only petvet still has a whole picture: one was cut short, one emptied and
  // one deleted.
  InHouseManager* sparse = w.AddSlot({.useOldFile = true});
  EXPECT_TRUE(sparse->IsShown());
  EXPECT_EQ(sparse->shownGame(), "com.lifesim.petvet");
  // The others are gone from the list itself, so later turns of the rotation do not meet them
  // again.
  EXPECT_EQ(Ids(sparse->Apps), std::vector<std::string>{"com.lifesim.petvet"});
}

TEST(InHouseManagerTest, DownloadErrorsLeaveTheSlotEmpty) {
  SlotWorld w;
  w.server.Status("/missing.json", 404);
  InHouseManager* slot = w.AddSlot({.url = w.server.Url("/missing.json")});
  ASSERT_TRUE(w.Loaded(slot));
  EXPECT_TRUE(slot->Apps.empty());
  EXPECT_TRUE(w.world.log().Contains("CrossPromo: WWW error: HTTP/1.1 404"));
  // Asking an empty slot to show is allowed and simply leaves it hidden.
  slot->ShowAd();
  EXPECT_FALSE(slot->IsShown());

  // A picture that fails on its last address leaves its game out; with Debugging off nothing is printed.
  w.server.Serve("/one.json", R"({"AppsList-Android": [
      {"Id": "com.a", "IconUrl": ["/nowhere.png"], "m_Probability": {"m_ChanceWeight": 1}},
      {"Id": "com.b", "IconUrl": ["/crosspromo/pictures/petvet_icon0.png"], "m_Probability": {"m_ChanceWeight": 1}}]})");
  // The 404 above has already printed a WWW error, which would spoil the checks that nothing is
  // printed.
  w.world.log().Clear();
  InHouseManager* quiet = w.AddSlot({.url = w.server.Url("/one.json"), .debugging = false});
  ASSERT_TRUE(w.Loaded(quiet));
  // One game's failed picture does not stop the next game from loading.
  EXPECT_EQ(Ids(quiet->Apps), std::vector<std::string>{"com.b"});
  EXPECT_FALSE(w.world.log().Contains("CrossPromo: Failded to load image"));
  EXPECT_FALSE(w.world.log().Contains("WWW error"));
}

TEST(InHouseManagerTest, HostileCatalogueWritesNothingOutsideTheDataFolderAndTheGameGoesOn) {
  SlotWorld w;
  const std::string picture = SlotWorld::ReadAsset("web/crosspromo/pictures/petvet_icon0.png");
  w.server.Serve("/p/good.png", picture, "image/png");
  // Sent with the type of a picture although it is a web page, so the bytes themselves have to
  // decide and not the header.
  w.server.Serve("/p/html.png", "<html><body>surprise</body></html>", "image/png");
  // Starts with a good picture and goes on with 3 MiB of zeros, so its beginning alone would pass.
  w.server.Serve("/p/huge.png", picture + std::string(3u << 20, '\0'), "image/png");
  // The id is pasted in without escaping, so the caller has to write it as JSON: "..\\\\windows"
  // in this source reaches the parser as two backslashes and comes out as one.
  auto item = [](const std::string& id, const std::string& url) {
    return R"({"AppTitle": "X", "Id": ")" + id + R"(", "IconUrl": [")" + url +
           R"("], "m_Probability": {"m_ChanceWeight": 1}})";
  };
  w.server.Serve("/hostile.json", std::string(R"({"AppsList-Android": [)") +
                                      item("../../escape", "/p/good.png") + "," +
                                      item("/tmp/absolute", "/p/good.png") + "," +
                                      item("..\\\\windows", "/p/good.png") + "," +
                                      item("com.html", "/p/html.png") + "," +
                                      item("com.huge", "/p/huge.png") + "," +
                                      item("com.good", "/p/good.png") + "]}");
  InHouseManager* slot = w.AddSlot({.url = w.server.Url("/hostile.json")});
  ASSERT_TRUE(w.Loaded(slot));
  // Three games fall to their ids and two to their pictures; the sixth shows that bad neighbours
  // do not cost a good entry its place.
  EXPECT_EQ(Ids(slot->Apps), std::vector<std::string>{"com.good"});
  // The names begin with data/, so the listing starts above the data folder and would also show a
  // file written beside it. The exact list rules out leftovers of refused pictures too.
  EXPECT_EQ(w.SandboxFiles(), (std::vector<std::string>{"data/IconGamecom.goodImage0.png", "data/Icon_MoreApps.json"}));
  // A refused picture is fetched once and not asked for again.
  EXPECT_EQ(w.server.Hits("/p/html.png"), 1);
  EXPECT_EQ(w.server.Hits("/p/huge.png"), 1);
  EXPECT_TRUE(w.world.log().Contains("is refused: not a readable image"));
  EXPECT_TRUE(slot->IsShown());
  EXPECT_EQ(slot->shownGame(), "com.good");
  // Passes one turn of 5 s. With a single game left, the pick has to land on it again.
  w.Run(6);  // rotates on
  EXPECT_EQ(slot->shownGame(), "com.good");
}

TEST(InHouseManagerTest, ARefusedDownloadKeepsTheCachedCatalogue) {
  SlotWorld w;
  InHouseManager* first = w.AddSlot({.showAdOnStart = false});
  ASSERT_TRUE(w.Loaded(first));
  std::string cached;
  ASSERT_TRUE(w.world.engine.Service<eng::DataFolder>().Read("Icon_MoreApps.json", cached));
  // Well-formed and with a valid, empty list; the padding of 2,097,152 characters is what makes it
  // too large.
  const std::string huge = R"({"AppsList-Android": [], "pad": ")" + std::string(2u << 20, 'x') + R"("})";
  // Empty, cut off, an array, a string and an object without the list: each arrives as a
  // successful download and is refused only when it is read.
  for (const std::string& body : {std::string(""), std::string("{\"AppsList-Android\": [ {"),
                                  std::string("[1, 2]"), std::string("\"text\""), std::string("{}")}) {
    SCOPED_TRACE(body.substr(0, 30));
    // Replaces the body at the same address on each pass, so every slot meets the next variant.
    w.server.Serve("/bad.json", body, "application/json");
    InHouseManager* slot = w.AddSlot({.url = w.server.Url("/bad.json")});
    ASSERT_TRUE(w.Loaded(slot));
    // None of these slots asked for the old file, yet they show all games: a refused text makes
    // them fall back on the cache.
    EXPECT_EQ(Ids(slot->Apps), kAllGames);
    EXPECT_TRUE(slot->IsShown());
    std::string now;
    ASSERT_TRUE(w.world.engine.Service<eng::DataFolder>().Read("Icon_MoreApps.json", now));
    // Compared byte for byte, since storing the refused text would harm the next slot that starts
    // from the file.
    EXPECT_EQ(now, cached);
  }
  // A body over the catalogue cap is a failed download: the slot stays empty, the cache stays as it was.
  w.server.Serve("/huge.json", huge, "application/json");
  InHouseManager* capped = w.AddSlot({.url = w.server.Url("/huge.json")});
  ASSERT_TRUE(w.Loaded(capped));
  // Unlike the refused texts above, a download that fails does not fall back on the cache, even
  // though a good one is there.
  EXPECT_TRUE(capped->Apps.empty());
  EXPECT_TRUE(w.world.log().Contains("CrossPromo: WWW error: "));
  std::string after;
  ASSERT_TRUE(w.world.engine.Service<eng::DataFolder>().Read("Icon_MoreApps.json", after));
  EXPECT_EQ(after, cached);

  // Without a cache a refused download leaves the slot empty.
  ASSERT_TRUE(w.world.engine.Service<eng::DataFolder>().Delete("Icon_MoreApps.json"));
  w.server.Serve("/bad.json", "{broken", "application/json");
  // Repeats the refusal of a broken text with the cache deleted, which shows that the games seen
  // in the loop came from that file.
  InHouseManager* empty = w.AddSlot({.url = w.server.Url("/bad.json")});
  ASSERT_TRUE(w.Loaded(empty));
  EXPECT_TRUE(empty->Apps.empty());
  EXPECT_FALSE(empty->IsShown());
}
