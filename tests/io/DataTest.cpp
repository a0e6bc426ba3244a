/*
 * Checks the JSON reader and the file layer beneath it, from raw text up to the scene build list.
 * The parsing tests feed text to `Parse`, then compare either the error message or the JSON
 * written back by `ToJson`. Number tests go one stage further and read a parsed value into a C++
 * type through a `LoadContext`, which collects the errors. The file tests share a fixture with a
 * folder of their own, created before and removed after each test. Where a call should fail,
 * several tests preload the output with a known value to show that failure leaves it alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io/Assets.h"
#include "platform/io/Data.h"
#include "platform/io/File.h"
#include "platform/io/Registry.h"
#include "platform/io/SceneFile.h"

namespace {

// Gives `depth` opening brackets followed by as many closing ones: `Nested(2)` is "[[]]", an array
// two levels deep.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(DataParse, EveryBadDocumentIsAnErrorWithLineAndColumn) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // Columns count from 1 and point at the offending token: in `  "b": 1e400` the number starts at
  // column 8. For nesting it is the first bracket past the limit, so 513 brackets fail at column
  // 513, and two leading newlines only move the line to 3.
  const Case cases[] = {
      {"{\"a\": tru}", "parse error at line 1, column"},
      {"{\n  \"a\": 1,\n  \"b\": 1e400\n}", "parse error at line 3, column 8: number overflow parsing '1e400'"},
      {"[-1e400]", "number overflow"},
      {"", "parse error at line 1, column 1"},
      {"{} x", "parse error at line 1, column 4"},
      {"\"\xff\"", "parse error"},
      {Nested(io::Data::kMaxDepth + 1), "parse error at line 1, column 513: nested deeper than 512 levels"},
      {"\n\n" + Nested(30000), "parse error at line 3, column 513: nested deeper than 512 levels"},
      {std::string(30000, '{'), "parse error"},
  };
  for (const Case& c : cases) {
    // Only the first 40 characters are traced, as the longest text here has some 60000.
    SCOPED_TRACE(c.text.substr(0, 40));
    io::Data out = io::Data::String("untouched");
    std::string error;
    EXPECT_FALSE(io::Data::Parse(c.text, out, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(out.asString(), "untouched");
  }
}

TEST(DataParse, ReadsValuesInOrderAndAcceptsTheDeepestAllowedNesting) {
  io::Data d;
  std::string error;
  ASSERT_TRUE(io::Data::Parse(R"({"b": [1, 2.5, "x", true, null], "a": {"k": -3}, "b": 7})", d, error)) << error;
  ASSERT_EQ(d.members().size(), 2u);  // a repeated key keeps its place and takes the last value
  EXPECT_EQ(d.members()[0].first, "b");
  EXPECT_EQ(d.GetInt("b"), 7);
  EXPECT_EQ(d.Get("a")->GetInt("k"), -3);
  // Parsing into the same `d` replaces the object from before, so the output below holds the array
  // alone.
  ASSERT_TRUE(io::Data::Parse(R"([1, 2.5, "x", true, null])", d, error));
  EXPECT_EQ(d.ToJson(), R"([1,2.5,"x",true,null])");

  ASSERT_TRUE(io::Data::Parse(Nested(io::Data::kMaxDepth), d, error)) << error;
  // 512 levels give 512 opening and 512 closing brackets, 1024 characters, which also shows that
  // `ToJson` adds no whitespace.
  EXPECT_EQ(d.ToJson().size(), 2u * io::Data::kMaxDepth);
}

TEST(DataParse, NumbersEscapesAndLayoutReadAsJsonDefinesThem) {
  struct Case {
    std::string text, json;
  };
  // Each text is paired with what `ToJson` gives back. An integer stays one up to
  // 9223372036854775807; one more becomes a float. `-0` reads as the integer 0, while `-0.0` keeps
  // its sign. A number too small for a double becomes 0.0, although one too large is an error. A
  // surrogate pair turns into a single four-byte UTF-8 character, and a leading byte order mark is
  // skipped.
  const Case cases[] = {
      {"[1.0, -0, -0.0, 1E2, 2e-5, 5e-324, 1e-400]", "[1.0,0,-0.0,100.0,2e-05,5e-324,0.0]"},
      {"[9223372036854775807, 9223372036854775808, -9223372036854775808, -9223372036854775809]",
       "[9223372036854775807,9.223372036854776e+18,-9223372036854775808,-9.223372036854776e+18]"},
      {R"("tab\t\"q\\\/\b\f\n\r")", R"("tab\t\"q\\/\b\f\n\r")"},
      {R"("\u00e9\ud83d\ude00")", "\"\xc3\xa9\xf0\x9f\x98\x80\""},
      {"\xef\xbb\xbf{\"a\": 1}", R"({"a":1})"},
      {" {\"a\" : [ ] ,\n\t\"b\":{ } } \r\n", R"({"a":[],"b":{}})"},
      {R"({"a": 1, "b": 2, "a": {"c": [true, false, null]}})", R"({"a":{"c":[true,false,null]},"b":2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    io::Data d;
    std::string error;
    ASSERT_TRUE(io::Data::Parse(c.text, d, error)) << error;
    EXPECT_EQ(d.ToJson(), c.json);
  }
  // Forms that lenient readers often accept: trailing commas, leading zeros, bare decimal points,
  // unknown escapes and raw control characters in strings.
  for (const char* bad : {"[1,]", "{\"a\": 1,}", "[01]", "[1.]", "[.5]", "[2e]", "\"a\\x\"", "\"ctl\x01\"", "[1 2]"}) {
    io::Data d;
    std::string error;
    EXPECT_FALSE(io::Data::Parse(bad, d, error)) << bad;
    EXPECT_NE(error.find("parse error at line 1, column"), std::string::npos) << error;
  }
}

TEST(DataParse, NumbersOutOfRangeAreFieldErrorsNamingTheField) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // All of these are valid JSON, so `Parse` succeeds and the failure comes from `ReadInt`.
  // 4294967296 is 2^32: it fits 64 bits but not an `int`, hence its separate message.
  const Case cases[] = {
      {"18446744073709551615", "field 'count': 1.8446744073709552e+19 is out of the 64-bit integer range"},
      {"1e300", "field 'count': 1e+300 is out of the 64-bit integer range"},
      {"-1e19", "out of the 64-bit integer range"},
      {"4294967296", "field 'count': integer out of the 32-bit range"},
      {"2.5", "field 'count': expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    io::Data d;
    std::string error;
    ASSERT_TRUE(io::Data::Parse(c.text, d, error)) << error;
    io::LoadContext ctx;
    ctx.file = "scene.json";
    ctx.objectPath = "Root";
    ctx.field = "count";
    int out = 42;
    EXPECT_FALSE(io::ReadInt(d, out, ctx));
    ASSERT_EQ(ctx.errors.size(), 1u);
    EXPECT_NE(ctx.errors[0].find(c.reason), std::string::npos) << ctx.errors[0];
    EXPECT_EQ(out, 42);
  }
  io::Data big = io::Data::Float(1e300);
  EXPECT_EQ(big.asInt(), INT64_MAX);  // saturating, never undefined
  EXPECT_FALSE(big.FitsInt64());
  io::LoadContext ctx;
  float f = 0;
  // 1e300 is a fine double, but the largest float is about 3.4e38.
  EXPECT_FALSE(io::ReadFloat(big, f, ctx));
  EXPECT_NE(ctx.errors.at(0).find("out of the range of a float"), std::string::npos);
  int64_t i64 = 0;
  // The message left by `ReadFloat` doubles as the error string here, so this line needs that
  // failed read before it: `at(0)` throws on an empty list.
  ASSERT_TRUE(io::Data::Parse("9223372036854775807", big, ctx.errors.at(0)));
  EXPECT_TRUE(io::ReadInt64(big, i64, ctx));
  EXPECT_EQ(i64, INT64_MAX);
}

TEST(DataTree, DestroyingAVeryDeepTreeDoesNotRecurse) {
  io::Data root = io::Data::Array();
  io::Data* at = &root;
  // Each round adds an object and an array inside it, so the tree ends up two million levels deep.
  // It is built by hand because `Parse` stops at 512. Each container gets a single child, so no
  // later insertion moves the element `at` points to.
  for (int i = 0; i < 1'000'000; ++i) {
    at->Push(io::Data::Object());
    at = &at->items().back();
    at->Set("k", io::Data::Array());
    at = at->Get("k");
  }
  root = io::Data();  // a recursive destructor overflows the stack here
  EXPECT_TRUE(root.isNull());
}

class ReadFileTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folder.
  std::string dir = ::testing::TempDir() + "/readfile_" + std::to_string(::getpid());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(ReadFileTest, OnlyRegularFilesUpToTheCapAreRead) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(dir + "/doc.json") << R"({"a": 1})";
  std::string text, error;
  ASSERT_TRUE(io::ReadFile(dir + "/doc.json", text, error)) << error;
  EXPECT_EQ(text, R"({"a": 1})");
  // The document is 8 bytes long, so a cap of 4 refuses it.
  EXPECT_FALSE(io::ReadFile(dir + "/doc.json", text, error, 4));
  EXPECT_NE(error.find("larger than 4 bytes"), std::string::npos) << error;

  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {dir + "/fifo", "is not a regular file"},  // opening it for reading would wait for a writer
      {"/dev/zero", "is not a regular file"},    // reading it would never end
      {dir, "is not a regular file"},
      {dir + "/absent.json", "cannot open"},
  };
  for (const Case& c : cases) {
    text = "untouched";
    EXPECT_FALSE(io::ReadFile(c.path, text, error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_EQ(text, "untouched");
  }
  io::Data doc;
  // `ParseFile` must refuse the pipe as well; if it blocked waiting for a writer, the test would
  // hang here.
  EXPECT_FALSE(io::Data::ParseFile(dir + "/fifo", doc, error));
}

TEST_F(ReadFileTest, ParseFileErrorsNameTheFile) {
  std::ofstream(dir + "/bad.json") << "{\n  \"x\": 1e400\n}";
  io::Data doc;
  std::string error;
  EXPECT_FALSE(io::Data::ParseFile(dir + "/bad.json", doc, error));
  // `rfind` with position 0 can only match at the start, so this checks that the message begins
  // with the file's path.
  EXPECT_EQ(error.rfind(dir + "/bad.json: parse error at line 2, column", 0), 0u) << error;
}

TEST_F(ReadFileTest, BuildListPathsStayInsideTheAssetFolder) {
  // The third path looks relative but leaves the folder: `scenes/..` is back at the root and the
  // next `..` goes above it.
  for (const char* path : {"../../etc/passwd", "/etc/passwd", "scenes/../../x.json", ""}) {
    SCOPED_TRACE(path);
    io::Data build = io::Data::Object();
    build.Set("scenes", io::Data::Array());
    build.Set("files", io::Data::Object());
    build.Get("files")->Set("Evil", io::Data::String(path));
    std::ofstream(dir + "/build.json") << build.ToJson();
    io::SceneLibrary library;
    std::string error;
    // The library has no asset database here, so the path is refused while the list loads, before
    // any scene is asked for.
    EXPECT_FALSE(library.LoadBuildList(dir + "/build.json", error));
    EXPECT_NE(error.find("file of scene 'Evil' ('" + std::string(path) + "') is not a relative path inside the asset folder"),
              std::string::npos) << error;
  }
}

TEST_F(ReadFileTest, AMissingSceneFileNamesTheSceneAndTheFile) {
  // The list names a file that is not in the folder. Loading the list still succeeds; the error
  // appears once the scene's document is requested.
  std::ofstream(dir + "/build.json") << R"({"scenes": ["Hospital"], "files": {"Hospital": "hospial.json"}})";
  io::SceneLibrary library;
  library.SetAssets(std::make_shared<io::AssetDb>(dir));
  std::string error;
  ASSERT_TRUE(library.LoadBuildList(dir + "/build.json", error)) << error;
  EXPECT_EQ(library.Document("Hospital", error), nullptr);
  EXPECT_EQ(error.rfind("scene 'Hospital' of the build list: cannot open " + dir + "/hospial.json", 0), 0u) << error;
}

}  // namespace
