/*
 * Turns parsed Data nodes into typed values and keeps the type records that say how each named
 * type is read, created and called. A load goes through Registry::ReadFields, which hands each
 * member to its field's reader; readers report into the shared LoadContext, and those for structs
 * and lists extend ctx.field on the way down and put it back afterwards. References to objects are
 * queued there and bound by RunDeferred, so it has to run after the objects exist and while the
 * fields being bound still sit at the same addresses. Calls take another path: EventList::Invoke
 * runs each stored call through InvokeCall, and Registry::Invoke picks the operation by name and
 * argument kind.
 */
#include "platform/io/Registry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/io/Assets.h"

namespace io {

// The case numbers are positions in the Arg variant (monostate 0, int 1, float 2, string 3, bool
// 4), so a change to the order of its alternatives must be made here too.
ArgKind KindOf(const Arg& a) {
  switch (a.index()) {
    case 1: return ArgKind::Int;
    case 2: return ArgKind::Float;
    case 3: return ArgKind::String;
    case 4: return ArgKind::Bool;
    default: return ArgKind::None;
  }
}

// Gives the wording that error messages place after "taking", which is why None reads as "no
// argument". The switch has no default, so a compiler that warns about unhandled enumerators can
// point here when a kind is added.
const char* ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Bool: return "bool";
  }
  return "?";
}

// ---- TypeInfo -----------------------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (auto it = fields.rbegin(); it != fields.rend(); ++it)  // a derived field shadows a base one
    if (it->name == field) return &*it;
  return nullptr;
}

// Searches from the back, so of two entries with the same name and kind the one added last wins.
const OpInfo* TypeInfo::FindOp(std::string_view op, ArgKind arg) const {
  for (auto it = ops.rbegin(); it != ops.rend(); ++it)
    if (it->name == op && it->arg == arg) return &*it;
  // A whole number written in a file arrives as an int, so "arg": 2 must still reach an operation
  // that takes a float. The exact pass above comes first, so where both versions exist the int one
  // is chosen. The argument itself stays an int: a Float operation has to accept either kind, as
  // TypeBuilder::AsFloat does. A float never matches an int operation.
  if (arg == ArgKind::Int)
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
      if (it->name == op && it->arg == ArgKind::Float) return &*it;
  return nullptr;
}

// Ignores the argument kind, so true here does not mean FindOp succeeds for a particular argument.
bool TypeInfo::HasOp(std::string_view op) const {
  for (auto& o : ops)
    if (o.name == op) return true;
  return false;
}

// Compares record addresses, which works because the registry keeps one record per type. A type
// counts as its own kind, and each base is followed recursively, so indirect bases are found too.
bool TypeInfo::IsA(const TypeInfo* other) const {
  if (other == this) return true;
  for (auto* b : bases)
    if (b->IsA(other)) return true;
  return false;
}

// ---- LoadContext --------------------------------------------------------------------------------------

void LoadContext::Error(std::string_view message) {
  // Parts that are empty are left out. With all three set the text looks like "menu.json: object
  // 'Canvas/Panel' field 'items[2]': ...".
  std::string e = file.empty() ? std::string("<memory>") : file;
  if (!objectPath.empty()) e += ": object '" + objectPath + "'";
  if (!field.empty()) e += " field '" + field + "'";
  e += ": ";
  e += message;
  errors.push_back(std::move(e));
}

// Returns the index in objectPaths_ of the path now being read, adding it when it differs from the
// last one. Comparing with the last entry alone is deliberate in effect: paths A, A, B, A give
// entries A, B, A and indices 0, 0, 1, 2, so an index is never used again after another has
// followed it.
size_t LoadContext::DeferredAt() {
  // A scene's load defers hundreds of references: room for them at once instead of moving them as they come.
  if (deferred_.empty()) deferred_.reserve(256);
  if (objectPaths_.empty() || objectPaths_.back() != objectPath) objectPaths_.push_back(objectPath);
  return objectPaths_.size() - 1;
}

void LoadContext::DeferReference(std::string path, Binder bind) {
  // The resolver and field name are copied as they are now. By the time the queue runs, the
  // context describes another object, and a relative path would otherwise be resolved from the
  // wrong place.
  deferred_.push_back({std::move(path), findObject, std::move(bind), DeferredAt(), field});
}

void LoadContext::RunDeferred() {
  // The queue is moved out before anything runs, since a binder receives this context and may
  // defer more work. Such work lands in the emptied members, leaves this loop's vector untouched
  // and waits for the next RunDeferred.
  auto work = std::move(deferred_);
  auto paths = std::move(objectPaths_);
  deferred_.clear();
  objectPaths_.clear();
  // The work of one object path is contiguous (DeferredAt adds a path when it changes), so each path moves
  // in once.
  size_t current = paths.size();
  for (auto& d : work) {
    // `current` starts at paths.size(), which is no valid index, so the first item takes its path
    // as well.
    if (d.objectPath != current) {
      current = d.objectPath;
      objectPath = std::move(paths[current]);
    }
    field = std::move(d.field);
    std::string_view target = d.reference, typeName;
    // Splits at the last colon: "Canvas/Panel:Image" gives the object "Canvas/Panel" and the type
    // "Image". Without a colon the type name stays empty and the binder goes by the field's own
    // type. Both views point into d.reference, which lives as long as `work`.
    if (size_t colon = target.rfind(':'); colon != std::string_view::npos) {
      typeName = target.substr(colon + 1);
      target = target.substr(0, colon);
    }
    eng::GameObject* go = d.find ? d.find(target) : nullptr;
    if (!go) {
      // Reports the reference as written, type part included, and goes on, so one load lists all
      // its dangling references.
      Error("dangling reference '" + d.reference + "'");
      continue;
    }
    d.bind(go, typeName, *this);
  }
  objectPath.clear();
  field.clear();
}

// ---- codecs -------------------------------------------------------------------------------------------

namespace {
// Hands the condition back so that a reader can test and report in one expression; Expect(false,
// ...) reports and yields false.
bool Expect(bool cond, const Data& d, const char* what, LoadContext& ctx) {
  if (!cond) ctx.Error(std::string("expected ") + what + ", found " + Data::KindName(d.kind()));
  return cond;
}
// A double past the float range would convert to nothing defined.
bool ToFloat(const Data& d, float& out, LoadContext& ctx) {
  if (!Expect(d.isNumber(), d, "a number", ctx)) return false;
  double v = d.asDouble();
  // Written as a negated <= so that NaN, for which each comparison is false, is refused along with
  // infinities and values such as 1e39.
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) {
    ctx.Error(d.ToJson() + " is out of the range of a float");
    return false;
  }
  out = static_cast<float>(v);
  return true;
}
// `out` needs room for maxN floats. Just d.size() of them are written, so a shorter array leaves
// the caller's defaults in the rest. A bad element stops the read with the earlier ones already
// stored, which is why callers pass a local array and copy it on success.
bool ReadFloats(const Data& d, float* out, size_t minN, size_t maxN, const char* what, LoadContext& ctx) {
  if (!Expect(d.isArray() && d.size() >= minN && d.size() <= maxN, d, what, ctx)) return false;
  for (size_t i = 0; i < d.size(); ++i)
    if (!ToFloat(d.items()[i], out[i], ctx)) return false;
  return true;
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool ReadInt64(const Data& d, int64_t& out, LoadContext& ctx) {
  if (d.FitsInt64()) { out = d.asInt(); return true; }
  // Separates two faults: a whole value that does not fit, such as 1e20, gets the range message,
  // while 1.5 or a string falls through to "expected an integer".
  if (d.kind() == Data::Kind::Float && std::floor(d.asDouble()) == d.asDouble()) {
    ctx.Error(d.ToJson() + " is out of the 64-bit integer range");
    return false;
  }
  return Expect(false, d, "an integer", ctx);
}

bool ReadInt(const Data& d, int& out, LoadContext& ctx) {
  int64_t v = 0;
  if (!ReadInt64(d, v, ctx)) return false;
  // Checked in 64 bits before narrowing, so 3000000000 is refused instead of wrapping to a
  // negative int.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    ctx.Error("integer out of the 32-bit range");
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool ReadFloat(const Data& d, float& out, LoadContext& ctx) { return ToFloat(d, out, ctx); }

bool ReadDouble(const Data& d, double& out, LoadContext& ctx) {
  if (!Expect(d.isNumber(), d, "a number", ctx)) return false;
  out = d.asDouble();
  return true;
}

bool ReadBool(const Data& d, bool& out, LoadContext& ctx) {
  // The integers 0 and 1 pass as flags; any other number, such as 2, falls through to the error.
  if (d.isInt() && (d.asInt() == 0 || d.asInt() == 1)) { out = d.asInt() == 1; return true; }
  if (!Expect(d.isBool(), d, "a boolean", ctx)) return false;
  out = d.asBool();
  return true;
}

bool ReadString(const Data& d, std::string& out, LoadContext& ctx) {
  // Null is a valid way to write an empty string; it clears what the field held.
  if (d.isNull()) { out.clear(); return true; }
  if (!Expect(d.isString(), d, "a string", ctx)) return false;
  out = d.asString();
  return true;
}

bool ReadVec2(const Data& d, eng::Vec2& out, LoadContext& ctx) {
  float v[2] = {0, 0};
  if (!ReadFloats(d, v, 2, 2, "[x, y]", ctx)) return false;
  out = {v[0], v[1]};
  return true;
}

bool ReadVec3(const Data& d, eng::Vec3& out, LoadContext& ctx) {
  float v[3] = {0, 0, 0};
  if (!ReadFloats(d, v, 3, 3, "[x, y, z]", ctx)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool ReadQuat(const Data& d, eng::Quat& out, LoadContext& ctx) {
  float v[4] = {0, 0, 0, 1};
  if (!ReadFloats(d, v, 3, 4, "Euler angles [x, y, z] or a quaternion [x, y, z, w]", ctx)) return false;
  // The array's length picks the meaning: [0, 90, 0] is three Euler angles, [0, 0, 0, 1] is the
  // quaternion itself, taken as written without normalising.
  out = d.size() == 3 ? eng::Quat::Euler({v[0], v[1], v[2]}) : eng::Quat{v[0], v[1], v[2], v[3]};
  return true;
}

// A string must be a hex colour, and anything else is read as an array of numbers. Array
// components are limited to the float range, not clamped to 0..1.
bool ReadColor(const Data& d, eng::Color& out, LoadContext& ctx) {
  if (d.isString()) {
    const std::string& s = d.asString();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each step reads the two digits after the '#' at 1 + 2i. "#ff8000" has 7 characters, so i
      // runs 0 to 2 and gives 1, 128/255 (about 0.502) and 0, with alpha left at 1; 9 characters
      // add a fourth pair for alpha.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) ok = false;
        else c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) { out = {c[0], c[1], c[2], c[3]}; return true; }
    }
    ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
    return false;
  }
  float v[4] = {1, 1, 1, 1};
  if (!ReadFloats(d, v, 3, 4, "a colour [r, g, b] or [r, g, b, a]", ctx)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// `out` is an int because the enumeration's type is erased here; the enum Codec casts it back.
bool ReadEnum(const Data& d, std::type_index type, int& out, LoadContext& ctx) {
  const TypeInfo* t = Registry::Global().Find(type);
  if (d.isInt()) {
    // A number must be one of the listed values; any other would reach a switch that handles none of them.
    if (t && !t->enumValues.empty()) {
      for (auto& [name, value] : t->enumValues)
        if (value == d.asInt()) { out = value; return true; }
      ctx.Error(std::to_string(d.asInt()) + " is not a value of " + t->name);
      return false;
    }
    // With no list of values to check against, because the type is unregistered or has none, an
    // integer is taken as it stands if it fits an int.
    return ReadInt(d, out, ctx);
  }
  // Names match exactly, case included. For an unregistered type a string drops to the general
  // error below, as there is nothing to look it up in.
  if (d.isString() && t) {
    for (auto& [name, value] : t->enumValues)
      if (name == d.asString()) { out = value; return true; }
    ctx.Error("'" + d.asString() + "' is not a value of " + t->name);
    return false;
  }
  return Expect(false, d, "an enum name or number", ctx);
}

// `out` must point to an object of exactly `type`, since the field readers cast it back unchecked.
// Fields the document leaves out keep their values, and on failure those that read well have
// already been set.
bool ReadStruct(const Data& d, std::type_index type, void* out, LoadContext& ctx) {
  const TypeInfo* t = Registry::Global().Find(type);
  if (!t) { ctx.Error(std::string("field type is not registered (") + type.name() + ")"); return false; }
  if (!Expect(d.isObject(), d, "an object", ctx)) return false;
  std::string field = ctx.field;
  bool ok = Registry::Global().ReadFields(*t, out, d, ctx);
  ctx.field = field;
  return ok;
}

// The kind of the written value settles the kind of the argument, and so which operation FindOp
// picks later: 2.5 gives a float, "on" a string, null no argument. Arrays and objects are refused.
bool ReadArg(const Data& d, Arg& out, LoadContext& ctx) {
  switch (d.kind()) {
    case Data::Kind::Null: out = std::monostate{}; return true;
    case Data::Kind::Bool: out = d.asBool(); return true;
    case Data::Kind::Int: {
      int v = 0;
      if (!ReadInt(d, v, ctx)) return false;
      out = v;
      return true;
    }
    case Data::Kind::Float: {
      float v = 0;
      if (!ToFloat(d, v, ctx)) return false;
      out = v;
      return true;
    }
    case Data::Kind::String: out = d.asString(); return true;
    default: return Expect(false, d, "an int, float, string or bool argument", ctx);
  }
}

// True means the reference was queued or is empty, not that the object exists; a missing one shows
// up as an error in RunDeferred. For null or "" `bind` is never called, so the field keeps what it
// held.
bool ReadObjectRef(const Data& d, LoadContext& ctx, LoadContext::Binder bind) {
  if (d.isNull() || (d.isString() && d.asString().empty())) return true;
  if (!Expect(d.isString(), d, "an object path", ctx)) return false;
  ctx.DeferReference(d.asString(), std::move(bind));
  return true;
}

bool PrepareObjectRef(const Data& d, std::string& path) {
  if (!d.isNull() && !d.isString()) return false;
  path = d.isString() ? d.asString() : std::string();
  return true;
}

// A type named in the reference takes precedence over the field's own. The component found that
// way need not be of the field's type, so the caller still has to cast and check it.
eng::Component* FindComponentByType(eng::GameObject& object, std::string_view typeName,
                                    const std::function<eng::Component*(eng::GameObject&)>& byStaticType) {
  object.BuildDeferredContent();  // a component of an object whose content is not made yet
  if (typeName.empty()) return byStaticType(object);
  return object.GetComponentByName(typeName);
}

// A null result has two meanings, told apart by `ok`: true when the file names no asset, false
// when one was named but could not be had.
std::shared_ptr<Asset> ReadAssetRef(const Data& d, std::type_index type, LoadContext& ctx, bool& ok) {
  ok = true;
  if (d.isNull() || (d.isString() && d.asString().empty())) return nullptr;
  if (!Expect(d.isString(), d, "an asset path", ctx)) { ok = false; return nullptr; }
  if (!ctx.assets) { ctx.Error("no asset database to load '" + d.asString() + "'"); ok = false; return nullptr; }
  auto a = ctx.assets->Load(d.asString(), type, ctx);
  if (!a) ok = false;
  return a;
}

// Callers pass their saved prefix as `field` and ctx.field as `out`, so siblings build on the same
// prefix: "panel" with "color" gives "panel.color", then with "size" gives "panel.size".
void MemberField(const std::string& field, const std::string& member, std::string& out) {
  if (field.empty()) out.assign(member);
  else out.assign(field).append(1, '.').append(member);
}

void ElementField(const std::string& field, size_t index, std::string& out) {
  // The largest 64-bit index has 20 digits, so 24 characters suffice and to_chars cannot run out
  // of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  out.assign(field).append(1, '[').append(digits, end).append(1, ']');
}

// std::vector<bool> packs its elements and has no bool& to hand to a reader, so each one goes
// through a local. An element that fails is stored as false and the rest are still read.
bool Codec<std::vector<bool>>::Read(const Data& d, std::vector<bool>& out, LoadContext& ctx) {
  if (d.isNull()) { out.clear(); return true; }
  if (!Expect(d.isArray(), d, "an array", ctx)) return false;
  out.assign(d.size(), false);
  bool ok = true;
  const std::string field = ctx.field;
  for (size_t i = 0; i < d.size(); ++i) {
    ElementField(field, i, ctx.field);  // named as any list's element is
    bool b = false;
    ok = ReadBool(d.items()[i], b, ctx) && ok;
    out[i] = b;
  }
  ctx.field = field;
  return ok;
}

// ---- Registry -----------------------------------------------------------------------------------------

Registry& Registry::Global() {
  // The static's initialiser runs once, on the first call, even with several threads. That call
  // also installs the engine's type resolver, which therefore is in place from the first use of
  // the registry onwards. The lambdas can name `r` without a capture because it is static.
  static Registry* registry = [] {
    static Registry r;
    eng::SetTypeResolver([](const eng::Component& c) { return r.Find(typeid(c)); },
                         [](const TypeInfo& type, std::string_view name) {
                           // Compares names along the chain of first bases, starting at the type
                           // itself; unlike IsA it does not follow a second base.
                           for (const TypeInfo* t = &type; t; t = t->bases.empty() ? nullptr : t->bases.front())
                             if (t->name == name) return true;
                           return false;
                         });
    return &r;
  }();
  return *registry;
}

void RegistryMistake(const std::string& what) {
  std::fprintf(stderr, "registry: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Keeps names and types one to one: both directions are checked before either map changes. The
// same name with the same type passes both checks and counts as registering again.
TypeInfo& Registry::Add(std::string name, std::type_index type, TypeInfo::Category category) {
  if (auto it = byName_.find(name); it != byName_.end() && it->second->type != type)
    RegistryMistake("two types registered as '" + name + "' (" + it->second->type.name() + ", " + type.name() + ")");
  if (auto it = byType_.find(type); it != byType_.end() && it->second->name != name)
    RegistryMistake("one type registered as '" + it->second->name + "' and as '" + name + "'");
  // Registering a type again refills the same record, so pointers held by components stay valid.
  auto& slot = byName_[name];
  // The record is held by pointer so that its address survives growth of the map; byType_, the
  // `bases` lists and components refer to it by that address.
  if (!slot) slot = std::make_unique<TypeInfo>();
  TypeInfo& info = *slot;
  // Emptied first, or the builder would meet the fields of the earlier registration and stop the
  // program over names given twice.
  info = TypeInfo{};
  info.name = std::move(name);
  info.type = type;
  info.category = category;
  byType_[type] = &info;
  // Pointers to individual fields and operations do not survive the reset above; the changed count
  // tells their holders to look them up again.
  generation_.fetch_add(1, std::memory_order_acq_rel);
  return info;
}

// A second loader for the same extension replaces the first. Extensions are compared as written,
// with the dot and letter case.
void Registry::AssetExtension(std::string extension, ExtensionLoader loader) {
  for (auto& [ext, l] : extensions_)
    if (ext == extension) { l = std::move(loader); return; }
  extensions_.emplace_back(std::move(extension), std::move(loader));
}

// The pointer leads into extensions_, so adding another extension can invalidate it.
const Registry::ExtensionLoader* Registry::FindExtensionLoader(std::string_view extension) const {
  for (auto& [ext, l] : extensions_)
    if (ext == extension) return &l;
  return nullptr;
}

// NameHash is transparent, so the lookup takes the view as it is, without building a string.
const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// The order is that of an unordered map, so a caller needing a stable order must sort.
std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

// Requires a factory as well as the category, because AddComponent calls createComponent without
// testing it.
const TypeInfo* Registry::FindComponentType(std::string_view typeName) const {
  const TypeInfo* t = Find(typeName);
  return t && t->category == TypeInfo::Category::Component && t->createComponent ? t : nullptr;
}

eng::Component* Registry::AddComponent(eng::GameObject& object, std::string_view typeName, std::string* error) {
  const TypeInfo* t = FindComponentType(typeName);
  if (!t) {
    if (error) *error = "unknown component type '" + std::string(typeName) + "'";
    return nullptr;
  }
  return AddComponent(object, *t);
}

// Sets members in the order the document gives them. A bad one does not stop the rest, so one pass
// reports each fault, and what was set before or after it stays set.
bool Registry::ReadFields(const TypeInfo& type, void* object, const Data& members, LoadContext& ctx,
                          std::initializer_list<std::string_view> reserved) {
  if (!members.isObject()) { ctx.Error("expected an object"); return false; }
  bool ok = true;
  std::string outer = ctx.field;
  for (auto& [key, value] : members.members()) {
    bool skip = false;
    // Reserved keys belong to the caller, so they are passed over without an error even if the
    // type has no such field.
    for (auto& r : reserved) skip = skip || r == key;
    if (skip) continue;
    MemberField(outer, key, ctx.field);
    const FieldInfo* f = type.FindField(key);
    if (!f) {
      ctx.Error("unknown field of " + type.name);
      ok = false;
      continue;
    }
    // The read stands left of the && so that it still runs once `ok` is false.
    ok = f->read(object, value, ctx) && ok;
  }
  ctx.field = outer;
  return ok;
}

namespace {
// Prefers the record the component carries; otherwise typeid of the reference gives its most
// derived class, which is looked up.
const TypeInfo* TypeOf(const Registry& r, eng::Component& c) {
  if (c.typeInfo()) return c.typeInfo();
  return r.Find(typeid(c));
}
}  // namespace

bool Registry::Invoke(eng::Component& component, std::string_view op, const Arg& arg, std::string* error) {
  const TypeInfo* t = TypeOf(*this, component);
  if (!t) {
    if (error) *error = std::string("component type is not registered (") + typeid(component).name() + ")";
    return false;
  }
  const OpInfo* o = t->FindOp(op, KindOf(arg));
  if (!o) {
    if (error)
      *error = t->name + " has no operation '" + std::string(op) + "' taking " + ArgKindName(KindOf(arg));
    return false;
  }
  // The pointer must be that of the eng::Component part: TypeBuilder::Self casts it back to
  // eng::Component* and from there to the concrete type, which may start at another address.
  o->call(static_cast<void*>(&component), arg);
  return true;
}

// Reads a single value in a context of its own. The object path there serves the error text, and
// without a running engine there is no asset database, so a field naming an asset fails with a
// message.
bool Registry::SetField(eng::Component& component, std::string_view field, const Data& value, std::string* error) {
  const TypeInfo* t = TypeOf(*this, component);
  const FieldInfo* f = t ? t->FindField(field) : nullptr;
  if (!f) {
    if (error) *error = (t ? t->name : std::string("component")) + " has no field '" + std::string(field) + "'";
    return false;
  }
  LoadContext ctx;
  ctx.field = std::string(field);
  ctx.objectPath = component.gameObject() ? component.gameObject()->path() : "";
  if (auto* e = eng::Engine::CurrentOrNull()) ctx.assets = e->TryService<AssetDb>();
  bool ok = f->read(static_cast<void*>(&component), value, ctx);
  // Must come before the check of ctx.ok(), as binders report their errors into the same context.
  ctx.RunDeferred();
  if (!ctx.ok()) {
    if (error) *error = ctx.errors.front();
    return false;
  }
  // If the reader returned false without recording an error, the result is still false but `error`
  // is left as it was.
  return ok;
}

// ---- action lists ---------------------------------------------------------------------------------------

int EventList::AddListener(std::function<void()> fn) {
  // Ids start at 1 and keep counting even after listeners are removed, so an old id does not come
  // to mean a newer listener.
  int id = nextId_++;
  runtime_.emplace_back(id, std::move(fn));
  return id;
}

void EventList::RemoveListener(int id) {
  std::erase_if(runtime_, [id](auto& p) { return p.first == id; });
}

void EventList::Invoke() {
  auto calls_copy = calls;  // a listener may change the list
  for (auto& c : calls_copy) InvokeCall(c);
  // Copied after the scene's calls have run, so a listener one of them adds is run in this same
  // round. One added by a run-time listener waits for the next Invoke, and one removed during the
  // loop still runs this time.
  auto runtime_copy = runtime_;
  for (auto& [id, fn] : runtime_copy)
    if (fn) fn();
}

bool InvokeCall(const PersistentCall& call) {
  eng::GameObject* go = call.target.get();
  if (!go) {
    eng::Debug::LogError("Missing target object for '" + call.component + "." + call.method + "'");
    return false;
  }
  // The object itself is no component and has no type record, so its one operation is handled
  // here, before the component lookup.
  if (call.component == "GameObject") {
    if (call.method == "SetActive" && KindOf(call.arg) == ArgKind::Bool) {
      go->SetActive(std::get<bool>(call.arg));
      return true;
    }
    eng::Debug::LogError("GameObject has no operation '" + call.method + "' taking " + ArgKindName(KindOf(call.arg)));
    return false;
  }
  eng::Component* c = go->GetComponentByName(call.component);
  if (!c) {
    eng::Debug::LogError("Object '" + go->path() + "' has no component " + call.component + " for '" + call.method + "'");
    return false;
  }
  std::string error;
  if (!Registry::Global().Invoke(*c, call.method, call.arg, &error)) {
    eng::Debug::LogError(error);
    return false;
  }
  return true;
}

namespace {
// Binds the call's target (none for an empty path) once every object exists; it must have the component the
// call names.
void BindTarget(const std::string& path, PersistentCall& call, LoadContext& ctx) {
  if (path.empty()) return;
  // The lambda keeps a reference to the call, so the call must not move until RunDeferred. Lists
  // ensure this by taking their full size before any element is read.
  ctx.DeferReference(path, [&call](eng::GameObject* go, std::string_view, LoadContext& c) {
    call.target = go;
    if (call.component != "GameObject" && !go->GetComponentByName(call.component))
      c.Error("call target '" + go->path() + "' has no " + call.component);
  });
}

// Reads and checks a call, all but its target's binding: the target's path when the call was read to its
// end (`ok` false when a fault was reported on the way), null when it could not be.
const Data* ReadCall(const Data& d, PersistentCall& out, LoadContext& ctx, bool& ok) {
  if (!d.isObject()) { ctx.Error("expected a call {target, component, method, arg}"); return nullptr; }
  // Members are collected first and checked afterwards, so their order in the file does not
  // matter. In particular `arg` has to be read before the operation is looked up, since its kind
  // takes part in the choice.
  const Data *target = nullptr, *component = nullptr, *method = nullptr, *arg = nullptr;
  for (auto& [k, v] : d.members()) {
    if (k == "target") target = &v;
    else if (k == "component") component = &v;
    else if (k == "method") method = &v;
    else if (k == "arg") arg = &v;
    else {
      // Noted without stopping: the target is still returned, so Read queues its binding and a
      // dangling one is reported in the same load.
      ctx.Error("unknown member '" + k + "' of a call");
      ok = false;
    }
  }
  if (!target || !target->isString()) { ctx.Error("a call needs a \"target\" object path"); return nullptr; }
  // A value that is not a string counts as missing; clearing makes sure a name already in `out`
  // cannot pass the check below.
  if (component && component->isString()) out.component = component->asString();
  else out.component.clear();
  if (method && method->isString()) out.method = method->asString();
  else out.method.clear();
  if (out.component.empty() || out.method.empty()) { ctx.Error("a call needs \"component\" and \"method\""); return nullptr; }
  if (arg) ok = ReadArg(*arg, out.arg, ctx) && ok;
  // Check the operation exists at load time so a typo in a scene fails the load, not the click.
  if (out.component != "GameObject") {
    const TypeInfo* t = Registry::Global().Find(out.component);
    if (!t || t->category != TypeInfo::Category::Component) {
      ctx.Error("call names unknown component type '" + out.component + "'");
      return nullptr;
    }
    // Uses the same lookup as Registry::Invoke, so an integer argument for an operation taking a
    // float passes here as it will when called.
    if (!t->FindOp(out.method, KindOf(out.arg))) {
      ctx.Error(t->name + " has no operation '" + out.method + "' taking " + ArgKindName(KindOf(out.arg)));
      return nullptr;
    }
  } else if (out.method != "SetActive" || KindOf(out.arg) != ArgKind::Bool) {
    ctx.Error("GameObject calls support SetActive with a bool");
    return nullptr;
  }
  return target;
}
}  // namespace

bool Codec<PersistentCall>::Read(const Data& d, PersistentCall& out, LoadContext& ctx) {
  bool ok = true;
  const Data* target = ReadCall(d, out, ctx, ok);
  if (!target) return false;
  BindTarget(target->asString(), out, ctx);
  return ok;
}

bool Codec<PersistentCall>::Prepare(const Data& d, Prepared& out) {
  LoadContext scratch;  // what reading defers here is never run
  bool ok = true;
  const Data* target = ReadCall(d, out.call, scratch, ok);
  // Any fault makes the call unfit for reading ahead. The messages vanish with the scratch
  // context, so the caller learns just that it failed.
  if (!target || !ok || !scratch.ok()) return false;
  out.target = target->asString();
  return true;
}

// Copies the checked parts and queues the target without consulting the registry again. The
// prepared value stays unchanged and can be applied to many objects. True does not cover the
// target: a missing object or component is reported when the queue runs.
bool Codec<PersistentCall>::Apply(const Prepared& p, PersistentCall& out, LoadContext& ctx) {
  out.component = p.call.component;
  out.method = p.call.method;
  out.arg = p.call.arg;
  BindTarget(p.target, out, ctx);
  return true;
}

}  // namespace io
