// The registry checked over every type the game registers, and every operation that a committed content
// file names (button and event calls, purchase bindings, animation events) checked against it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "platform/io/Data.h"
#include "platform/io/Registry.h"

namespace fs = std::filesystem;

namespace {

// Each type is looked up both by name and by C++ type, and both lookups must lead back to the same
// record. The sets rely on insert().second being false for a repeat, so every duplicate in a type
// is reported rather than just the first.
TEST(RegistryTest, EveryRegisteredTypeHasUniqueNamesAndRegisteredBases) {
  app::RegisterAllTypes();
  const io::Registry& r = io::Registry::Global();
  std::vector<const io::TypeInfo*> all = r.All();
  ASSERT_GT(all.size(), 100u);
  for (const io::TypeInfo* t : all) {
    SCOPED_TRACE(t->name);
    EXPECT_EQ(r.Find(t->name), t);
    EXPECT_EQ(r.Find(t->type), t) << "its C++ type is registered under another name";
    std::set<std::string> fields;
    for (const io::FieldInfo& f : t->fields) EXPECT_TRUE(fields.insert(f.name).second) << "field " << f.name;
    // An operation is identified by its name together with its argument kind, so one name may
    // appear twice with different kinds; only an equal pair counts as a duplicate.
    std::set<std::pair<std::string, io::ArgKind>> ops;
    for (const io::OpInfo& o : t->ops) EXPECT_TRUE(ops.insert({o.name, o.arg}).second) << "operation " << o.name;
    std::set<std::string> values;
    for (const auto& [name, value] : t->enumValues) EXPECT_TRUE(values.insert(name).second) << "value " << name;
    // Compares addresses, not names: a base must be the very record that the registry returns for
    // that name.
    for (const io::TypeInfo* base : t->bases) EXPECT_EQ(r.Find(base->name), base) << "base " << base->name;
  }
}

// Collects every call ({component, method[, arg]}) and animation event ({functionName[, arg]}) in a document.
struct NamedOp {
  std::string component;  // empty for an animation event: any component of the object may take it
  std::string op;
  io::ArgKind arg = io::ArgKind::None;
};
// Walks the whole document depth first and appends to `out` in the order met. Scalars end the
// recursion, so a file without matching objects leaves `out` unchanged.
void CollectOps(const io::Data& d, std::vector<NamedOp>& out) {
  if (d.isArray()) {
    for (const io::Data& item : d.items()) CollectOps(item, out);
    return;
  }
  if (!d.isObject()) return;
  // One argument serves both forms below. An object without "arg" is recorded with the kind of a
  // default-constructed io::Arg.
  io::Arg arg;
  io::LoadContext ctx;
  if (const io::Data* a = d.Get("arg")) io::ReadArg(*a, arg, ctx);
  const io::Data* component = d.Get("component");
  const io::Data* method = d.Get("method");
  // Both keys must hold strings; an object with only one of them is not taken for a call.
  if (component && component->isString() && method && method->isString())
    out.push_back({component->asString(), method->asString(), io::KindOf(arg)});
  // An empty functionName is passed over, so it never reaches the check as an operation without a
  // name.
  if (const io::Data* fn = d.Get("functionName"); fn && fn->isString() && !fn->asString().empty())
    out.push_back({"", fn->asString(), io::KindOf(arg)});
  // Descends even into an object that was just recorded, since further calls may be nested in its
  // members.
  for (const auto& [key, value] : d.members()) CollectOps(value, out);
}

// The path "assets" is relative, so the test needs a working directory that holds it; the iterator
// throws if the directory does not exist.
TEST(RegistryTest, EveryOperationNamedInAContentFileResolves) {
  app::RegisterAllTypes();
  const io::Registry& r = io::Registry::Global();
  std::vector<const io::TypeInfo*> all = r.All();
  size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator("assets")) {
    if (entry.path().extension() != ".json") continue;
    io::Data doc;
    std::string error;
    ASSERT_TRUE(io::Data::ParseFile(entry.path().string(), doc, error)) << error;
    std::vector<NamedOp> ops;
    CollectOps(doc, ops);
    for (const NamedOp& n : ops) {
      SCOPED_TRACE(entry.path().string() + ": " + (n.component.empty() ? "event" : n.component) + "." + n.op);
      ++checked;
      // GameObject is checked by method name alone and skips the registry lookup; the kind of its
      // argument is not compared.
      if (n.component == "GameObject") {
        EXPECT_EQ(n.op, "SetActive");
        continue;
      }
      // An event does not say which component takes it, so one registered type with a matching
      // name and argument kind is enough.
      if (n.component.empty()) {
        bool anyone = false;
        for (const io::TypeInfo* t : all) anyone = anyone || t->FindOp(n.op, n.arg);
        EXPECT_TRUE(anyone) << "no registered type has this operation";
        continue;
      }
      const io::TypeInfo* t = r.Find(n.component);
      // Must be an ASSERT, because the next line dereferences `t`.
      ASSERT_NE(t, nullptr) << "unknown component type";
      EXPECT_NE(t->FindOp(n.op, n.arg), nullptr) << "no such operation taking " << io::ArgKindName(n.arg);
    }
  }
  EXPECT_GT(checked, 100u);  // the walk found the scenes' calls at all
}

// Registration mistakes stop the program, naming what is wrong.
struct Plain : eng::Component {
  int count = 0;
  void Press() {}
};
struct Other : eng::Component {};
struct Derived : Plain {};

// The "threadsafe" style runs each death test in a freshly started process. Each statement builds
// its own registry, so the mistakes never touch the global one, and the text given is matched as a
// pattern against what the dying process writes to stderr.
TEST(RegistryDeathTest, MistakesStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        io::Registry r;
        r.Component<Plain>("Thing");
        r.Component<Other>("Thing");
      },
      "two types registered as 'Thing'");
  EXPECT_DEATH(
      {
        io::Registry r;
        r.Component<Plain>("Plain");
        r.Component<Plain>("Renamed");
      },
      "one type registered as 'Plain' and as 'Renamed'");
  EXPECT_DEATH({ io::Registry().Component<Plain>("Plain") IO_FIELDS(Plain, count, count); },
               "Plain names field 'count' twice");
  EXPECT_DEATH({ io::Registry().Component<Plain>("Plain") IO_OPS(Plain, Press, Press); },
               "Plain names operation 'Press' taking no argument twice");
  // The registry is new and Plain was never added to it, so Base<Plain>() finds no record: bases
  // have to be registered before the types derived from them.
  EXPECT_DEATH({ io::Registry().Component<Derived>("Derived").Base<Plain>(); },
               "Derived names a base that is not registered yet");
  // The two entries differ in value (Calm is 0, Cross is 1) but share a name, and the name alone
  // makes them clash.
  enum class Mood { Calm, Cross };
  EXPECT_DEATH({ io::Registry().Enum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Calm", Mood::Cross}}); },
               "Mood names value 'Calm' twice");
}

// The same type under the same name is accepted, unlike the renamed case above. The record keeps
// its address, so pointers taken earlier stay valid, and its contents are replaced: `count` is
// named in both rounds, yet one field is left, not two.
TEST(RegistryTest, RegisteringATypeAgainRefillsItsRecord) {
  io::Registry r;
  r.Component<Plain>("Plain") IO_FIELDS(Plain, count);
  const io::TypeInfo* first = r.Find("Plain");
  r.Component<Plain>("Plain") IO_FIELDS(Plain, count) IO_OPS(Plain, Press);
  EXPECT_EQ(r.Find("Plain"), first);
  EXPECT_EQ(first->fields.size(), 1u);
  EXPECT_TRUE(first->HasOp("Press"));
}

}  // namespace
