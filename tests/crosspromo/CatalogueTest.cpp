/*
 * Checks how a promotion catalogue is read, picked from and turned into files and pictures,
 * without any server. Item and Catalogue build JSON text for ParseCatalogue, which fills a
 * descriptor with the entries fit for use and logs the rest. Weighted skips the JSON and feeds
 * PickWeighted, which returns an index and also writes ranges and percentages back into the items
 * it is given. The random sources have fixed seeds, so a result repeats from run to run. The last
 * test alone needs a game world, because paths and sprites are resolved through its data folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "crosspromo/CrossPromo.h"
#include "crosspromo/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/files/DataFolder.h"
#include "platform/media/Texture.h"
#include "tests/support/GameWorld.h"

namespace {

// Names the array to read inside the text, so it has to stay the same as the key written out in
// Catalogue.
constexpr const char* kList = "AppsList-Android";

// Probability and urls are pasted in as raw JSON, which lets a test pass a value of the wrong
// type: R"("heavy")" makes m_Probability a string. An empty probability leaves the key out
// altogether.
std::string Item(const std::string& id, const std::string& probability = R"({"m_ChanceWeight": 1})",
                 const std::string& urls = R"(["http://h/a.png"])") {
  std::string s = R"({"AppTitle": "T", "AppDescription": "D", "Id": ")" + id + R"(", "IconUrl": )" + urls;
  if (!probability.empty()) s += R"(, "m_Probability": )" + probability;
  return s + "}";
}

std::string Catalogue(const std::vector<std::string>& items) {
  std::string s = R"({"Version": 3, "AppsList-Android": [)";
  for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + items[i];
  return s + "]}";
}

// Sets no more than id and weight; the range and the percentage are filled in by PickWeighted.
AppItem Weighted(const std::string& id, float w) {
  AppItem a;
  a.Id = id;
  a.m_Probability.m_ChanceWeight = w;
  return a;
}

// Yields an empty string when the file cannot be opened, which the caller checks for. Binary mode
// keeps the picture's bytes unchanged on every platform.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Only the header a PNG reader looks at first: the signature and an IHDR chunk of the given size.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  // PNG numbers are stored with the highest byte first: 5000 is 0x1388 and is written as 00 00 13
  // 88.
  auto be = [&](uint32_t v) { for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
  // The length of the chunk's data: 4 bytes of width, 4 of height and the 5 bytes that follow
  // them.
  be(13);
  s += "IHDR";
  be(width);
  be(height);
  // Eight bits per channel with alpha, then three zero bytes. The length is given explicitly
  // because the text would otherwise end at the first zero.
  s += std::string("\x08\x06\x00\x00\x00", 5);
  // A plain zero where the checksum belongs. The size test further down expects the texture limit
  // as the reason, so the size has to be judged before the checksum matters.
  be(0);
  return s;
}

}  // namespace

// Ids become part of file names, which is why separators, double dots, control characters, blanks
// and colons are refused. The length limit is tested on both sides: 128 characters pass, 129 do
// not.
TEST(CatalogueTest, GameIdsThatCouldNameAnUnusualFileAreRefused) {
  const std::string tooLong(129, 'a');
  // One literal is split after \x01 because the following b would otherwise be read as another hex
  // digit of the escape.
  for (const std::string& bad : {std::string(""), std::string("../evil"), std::string("/etc/passwd"),
                                 std::string("a/b"), std::string("a\\b"), std::string(".."), std::string("a..b"),
                                 std::string("a\x01" "b"), std::string("a\nb"), std::string("com.x y"),
                                 std::string("C:evil"), tooLong}) {
    // Declared inside the loop, so a reason left by an earlier id cannot satisfy the check for
    // this one.
    std::string why;
    EXPECT_FALSE(crosspromo::IsSafeGameId(bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
  // A single leading dot is accepted although two dots in a row are not.
  for (const char* good : {"com.lifesim.farmstory", "id123456789", "com.maker.game_2-lite", ".hidden"})
    EXPECT_TRUE(crosspromo::IsSafeGameId(good)) << good;
  EXPECT_TRUE(crosspromo::IsSafeGameId(std::string(128, 'a')));
}

// Fifteen entries, of which the first and the last are good, so an entry refused in between must
// neither end the reading nor shift the items after it.
TEST(CatalogueTest, ItemsThatMustNotReachThePickAreSkippedWithALog) {
  std::vector<std::string> lines;
  CrossPromoDescriptor d;
  std::string error;
  // Besides wrong types there are two subtler entries: 1e300 is a valid JSON number but too large
  // for a float, and COM.OK.FIRST differs from the first id in its case alone, so the earlier one
  // is kept.
  const std::string text = Catalogue({
      Item("com.ok.first"),
      Item("../../outside"),
      Item("/abs/path"),
      Item("com.no.probability", ""),
      Item("com.bad.probability", R"("heavy")"),
      Item("com.no.weight", R"({})"),
      Item("com.text.weight", R"({"m_ChanceWeight": "2"})"),
      Item("com.negative", R"({"m_ChanceWeight": -1})"),
      Item("com.huge", R"({"m_ChanceWeight": 1e300})"),
      Item("com.no.pictures", R"({"m_ChanceWeight": 1})", "[]"),
      Item("com.bad.pictures", R"({"m_ChanceWeight": 1})", "[3]"),
      R"({"Id": "com.no.urls", "m_Probability": {"m_ChanceWeight": 1}})",
      Item("COM.OK.FIRST"),
      R"("not an object")",
      Item("com.ok.last", R"({"m_ChanceWeight": 0.5})", R"(["http://h/1.png", "http://h/2.png"])"),
  });
  ASSERT_TRUE(crosspromo::ParseCatalogue(text, kList, d, error, [&](const std::string& l) { lines.push_back(l); }))
      << error;
  // Counts the entries of the list as written, refused ones included, unlike Items.
  EXPECT_EQ(d.AppsCount, 15);
  // The text says 3, but the value is not taken over into the descriptor.
  EXPECT_EQ(d.Version, 0);
  ASSERT_EQ(d.Items.size(), 2u);
  EXPECT_EQ(d.Items[0].Id, "com.ok.first");
  EXPECT_EQ(d.Items[0].AppTitle, "T");
  EXPECT_EQ(d.Items[1].Id, "com.ok.last");
  EXPECT_FLOAT_EQ(d.Items[1].m_Probability.m_ChanceWeight, 0.5f);
  EXPECT_EQ(d.Items[1].IconUrl.size(), 2u);
  // "Null" for the item without a weight object, then one line per skipped item, each by its index.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Null"), 1);
  // One "Null" line plus thirteen skipped entries.
  EXPECT_EQ(lines.size(), 14u);
  for (int i = 1; i <= 13; ++i)
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) {
                             // Searching backwards from position 0 tests for a prefix. The word
                             // after the number keeps item 1 from matching the line of item 10.
                             return l.rfind("CrossPromo: item " + std::to_string(i) + " skipped: ", 0) == 0;
                           }),
              lines.end())
        << i;
  // Every slot reads the same text again: the same items, and the same lines in the same order.
  std::vector<std::string> again;
  CrossPromoDescriptor second;
  ASSERT_TRUE(
      crosspromo::ParseCatalogue(text, kList, second, error, [&](const std::string& l) { again.push_back(l); }));
  EXPECT_EQ(again, lines);
  ASSERT_EQ(second.Items.size(), 2u);
  EXPECT_EQ(second.Items[1].IconUrl, d.Items[1].IconUrl);
  // The result depends on the name of the list as well as on the text, so an earlier reading of
  // the same text must not answer for another list.
  EXPECT_FALSE(crosspromo::ParseCatalogue(text, "AppsList-iOS", second, error)) << "another list of the same text";
}

TEST(CatalogueTest, MalformedCataloguesAreRefusedAndLeaveTheOldDescriptor) {
  CrossPromoDescriptor d;
  // A value that a refused text must leave standing; every pass below looks for it again.
  d.AppsCount = 7;
  // The last entry is a good catalogue followed by 1,048,576 spaces. Blanks at the end are valid
  // JSON, so its size is the only ground for refusing it.
  for (const std::string& bad : {std::string(""), std::string("{not json"), std::string("[]"), std::string("42"),
                                 std::string("{}"), std::string(R"({"AppsList-Android": {}})"),
                                 std::string(R"({"AppsList-iOS": []})"),
                                 Catalogue({Item("com.a")}) + std::string(1 << 20, ' ')})
    for (int pass = 0; pass < 2; ++pass) {  // refused again when read again
      std::string error;
      EXPECT_FALSE(crosspromo::ParseCatalogue(bad, kList, d, error)) << bad.substr(0, 40);
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(d.AppsCount, 7);
    }
  std::string error;
  // An empty list is not an error: it is accepted and, unlike the texts above, replaces the old
  // count.
  EXPECT_TRUE(crosspromo::ParseCatalogue(R"({"AppsList-Android": []})", kList, d, error));
  EXPECT_EQ(d.AppsCount, 0);
}

// The weights are laid end to end on a line of length 4: a covers 0 to 1, b 1 to 2 and c 2 to 4,
// so c gets 2 / 4 = 50 percent.
TEST(CatalogueTest, WeightsOneOneTwoDrawTheThirdAboutHalfTheTime) {
  std::vector<AppItem> apps = {Weighted("a", 1), Weighted("b", 1), Weighted("c", 2)};
  eng::RandomSource random(20261224);
  int counts[3] = {0, 0, 0};
  const int draws = 40000;
  int noPick = 0;
  for (int i = 0; i < draws; ++i) {
    // The callback runs when no range contains the draw. The index returned is valid even then, so
    // such draws are counted and not treated as failures.
    int k = crosspromo::PickWeighted(apps, random, [&](const std::string&) { ++noPick; });
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 3);
    ++counts[k];
  }
  EXPECT_FLOAT_EQ(apps[0].m_Probability.m_ChancePercent, 25);
  EXPECT_FLOAT_EQ(apps[1].m_Probability.m_ChancePercent, 25);
  EXPECT_FLOAT_EQ(apps[2].m_Probability.m_ChancePercent, 50);
  EXPECT_FLOAT_EQ(apps[2].m_Probability.m_ChanceRangeFrom, 2);
  EXPECT_FLOAT_EQ(apps[2].m_Probability.m_ChanceRangeTo, 4);
  // One standard deviation of a share of 0.5 over 40,000 draws is 0.0025; allow six.
  EXPECT_NEAR(counts[2] / double(draws), 0.5, 0.015);
  // For a share of 0.25 one standard deviation is about 0.0022, so the same tolerance is nearly
  // seven of them.
  EXPECT_NEAR(counts[0] / double(draws), 0.25, 0.015);
  EXPECT_NEAR(counts[1] / double(draws), 0.25, 0.015);
  // Boundary draws (0, 1, 2, 4) are vanishingly rare with a float draw; a few are allowed.
  EXPECT_LT(noPick, 5);
}

TEST(CatalogueTest, EdgeCasesOfThePick) {
  eng::RandomSource random(7);
  std::vector<std::string> printed;
  auto print = [&](const std::string& s) { printed.push_back(s); };
  std::vector<AppItem> none;
  // An empty list gives -1 and prints nothing; the exact count of three messages further down
  // depends on that.
  EXPECT_EQ(crosspromo::PickWeighted(none, random, print), -1);

  // A single zero-weight item: never drawn, returned by the fall-back with its message.
  std::vector<AppItem> zero = {Weighted("z", 0)};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(crosspromo::PickWeighted(zero, random, print), 0);
  EXPECT_EQ(printed, std::vector<std::string>(3, "Item couldn't be picked... Be sure that you have at least one Promo Game"));
  // With a total weight of 0 the percentage has to come out as 0 and not as the result of a
  // division by zero.
  EXPECT_FLOAT_EQ(zero[0].m_Probability.m_ChancePercent, 0);

  // A zero weight after others is never picked.
  std::vector<AppItem> tail = {Weighted("a", 1), Weighted("z", 0)};
  // The second item's range starts and ends at 1, so it has no width for a draw to fall into.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(crosspromo::PickWeighted(tail, random), 0);

  // A negative weight set in code is reset to 0 with its message and keeps its old range.
  printed.clear();
  std::vector<AppItem> neg = {Weighted("a", 1), Weighted("n", -3)};
  // Recognisable values set beforehand, so that a range written by the pick would be noticed.
  neg[1].m_Probability.m_ChanceRangeFrom = 0.25f;
  neg[1].m_Probability.m_ChanceRangeTo = 0.75f;
  int k = crosspromo::PickWeighted(neg, random, print);
  EXPECT_FLOAT_EQ(neg[1].m_Probability.m_ChanceWeight, 0);
  EXPECT_FLOAT_EQ(neg[1].m_Probability.m_ChanceRangeFrom, 0.25f);
  EXPECT_FLOAT_EQ(neg[1].m_Probability.m_ChanceRangeTo, 0.75f);
  // Uses at() so that a missing message ends the test with an exception instead of reading past
  // the end.
  EXPECT_EQ(printed.at(0), "You can't have negative weight on an item. Reseting item's weight to 0.");
  EXPECT_EQ(k, 0);  // the first item spans the whole line and comes first
}

TEST(CatalogueTest, FileNamesAndPictures) {
  testing_support::GameWorld world;
  const std::string root = ::testing::TempDir() + "crosspromo_utils";
  // Points the data folder at a known temporary directory, which makes the full paths below
  // predictable.
  world.engine.InstallService<eng::DataFolder>(std::make_shared<eng::DataFolder>(root));
  EXPECT_EQ(Utils::SettingsFileName(InHouseImageType::Icon), "Icon_MoreApps.json");
  EXPECT_EQ(Utils::SettingsFileName(InHouseImageType::Render), "Render_MoreApps.json");
  // The name is the picture type, "Game", the id, "Image" and the index, joined without
  // separators.
  EXPECT_EQ(Utils::ImageFileName(InHouseImageType::Icon, "g", 0), "IconGamegImage0.png");
  EXPECT_EQ(Utils::GetSettingsFilePath(InHouseImageType::Render), root + "/Render_MoreApps.json");
  EXPECT_EQ(Utils::GetImagePath(InHouseImageType::Render, "com.x", 1), root + "/RenderGamecom.xImage1.png");
  // An id that is refused produces no path at all, so the caller has nothing to open or write.
  EXPECT_EQ(Utils::GetImagePath(InHouseImageType::Icon, "../x", 0), "");

  const std::string png =
      ReadFile(testing_support::GameWorld::RepoRoot() + "/assets/web/crosspromo/pictures/farmstory_render0.png");
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(Utils::IsUsablePicture(png));
  // Written under the name that type Render, id com.x and index 0 lead to, which is how the sprite
  // lookup below finds it.
  ASSERT_TRUE(world.engine.Service<eng::DataFolder>().Write("RenderGamecom.xImage0.png", png));
  auto sprite = Utils::GetPromoSprite(InHouseImageType::Render, "com.x", 0);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture->width(), 160);
  EXPECT_EQ(sprite->texture->height(), 90);
  EXPECT_FALSE(sprite->texture->mipChain());
  // At 40 pixels per unit the 160 by 90 picture measures 4 by 2.25 units.
  EXPECT_FLOAT_EQ(sprite->pixelsPerUnit, 40);
  EXPECT_FLOAT_EQ(sprite->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(sprite->rect.width, 160);
  EXPECT_FALSE(Utils::GetPromoSprite(InHouseImageType::Render, "com.x", 1));  // missing file

  std::string why;
  EXPECT_FALSE(Utils::IsUsablePicture("<html>not a picture</html>", &why));
  EXPECT_FALSE(Utils::IsUsablePicture(PngHeader(5000, 10), &why));
  EXPECT_NE(why.find("texture limit"), std::string::npos) << why;
  EXPECT_FALSE(Utils::IsUsablePicture(std::string((2u << 20) + 1, 'x'), &why));
  // Puts a file that is no picture directly into the folder: it has to give no sprite, just like a
  // missing file.
  ASSERT_TRUE(world.engine.Service<eng::DataFolder>().Write("IconGamebadImage0.png", "<html/>"));
  EXPECT_FALSE(Utils::GetPromoSprite(InHouseImageType::Icon, "bad", 0));
}
