#pragma once
// The component registry: each component, struct, asset and enum type that scene files may name, with its
// serialised fields (read from a Data tree) and its operations by name (called by buttons, animation and
// timeline events with an optional int, float, string or bool argument).
//
// Each type registers in its own .cpp, at global scope (the body names the registry `r`):
//
//   IO_REGISTER(SceneLoader) {
//     r.Component<SceneLoader>("SceneLoader") IO_FIELDS(SceneLoader, sceneName) IO_OPS(SceneLoader, LoadScene);
//   }
//   IO_REGISTER(SceneType) { r.Enum<SceneType>("SceneType", {IO_ENUM_VALUES(SceneType, Mainmenu, Gameplay)}); }
//
// and its module lists its types in order, bases first, which defines the module's registration function:
//
//   IO_REGISTER_TYPES(RegisterStateTypes, Splash, SceneLoader, SceneType)
//
// The list calls each type's registration by type: that links the type's object file in (static libraries
// drop unreferenced ones), and nothing registers itself from a static initialiser, so the order is the one
// written. A type listed without a registration does not link.
//
// A name the files use is the member's own name, written once; `.Field` / `.Op` with a text remain for the
// few whose names differ. A second type under a taken name, a name given twice in one type and a base not
// yet registered stop the program: they are wiring mistakes.
#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/io/Data.h"

// IO_FIELDS(C, a, b) is `.Field("a", &C::a).Field("b", &C::b)`; IO_OPS likewise with `.Op`;
// IO_ENUM_VALUES(E, a, b) is `{"a", E::a}, {"b", E::b}`. Up to 256 names per use.
#define IO_PARENS ()
#define IO_EXPAND(...) IO_EXPAND4(IO_EXPAND4(IO_EXPAND4(IO_EXPAND4(__VA_ARGS__))))
#define IO_EXPAND4(...) IO_EXPAND3(IO_EXPAND3(IO_EXPAND3(IO_EXPAND3(__VA_ARGS__))))
#define IO_EXPAND3(...) IO_EXPAND2(IO_EXPAND2(IO_EXPAND2(IO_EXPAND2(__VA_ARGS__))))
#define IO_EXPAND2(...) IO_EXPAND1(IO_EXPAND1(IO_EXPAND1(IO_EXPAND1(__VA_ARGS__))))
#define IO_EXPAND1(...) __VA_ARGS__
#define IO_FOR_EACH(each, C, ...) __VA_OPT__(IO_EXPAND(IO_FOR_EACH_NEXT(each, C, __VA_ARGS__)))
#define IO_FOR_EACH_NEXT(each, C, name, ...) each(C, name) __VA_OPT__(IO_FOR_EACH_AGAIN IO_PARENS(each, C, __VA_ARGS__))
#define IO_FOR_EACH_AGAIN() IO_FOR_EACH_NEXT
#define IO_FIELD_OF(C, name) .Field(#name, &C::name)
#define IO_OP_OF(C, name) .Op(#name, &C::name)
#define IO_ENUM_VALUE_OF(E, name) {#name, E::name},
#define IO_FIELDS(C, ...) IO_FOR_EACH(IO_FIELD_OF, C, __VA_ARGS__)
#define IO_OPS(C, ...) IO_FOR_EACH(IO_OP_OF, C, __VA_ARGS__)
#define IO_ENUM_VALUES(E, ...) IO_FOR_EACH(IO_ENUM_VALUE_OF, E, __VA_ARGS__)

// IO_REGISTER(T) { ... } defines io::RegisterType<T>; IO_REGISTER_TYPES(Fn, T1, T2) declares those of T1
// and T2 and defines `void Fn(io::Registry& r)` calling them in that order.
#define IO_REGISTER(T) template <> void io::RegisterType<T>(io::Registry& r)
#define IO_DECLARE_REGISTER(_, T) template <> void io::RegisterType<T>(io::Registry&);
#define IO_CALL_REGISTER(_, T) io::RegisterType<T>(r);
#define IO_REGISTER_TYPES(Fn, ...)                        \
  IO_FOR_EACH(IO_DECLARE_REGISTER, _, __VA_ARGS__)        \
  void Fn(io::Registry& r) { IO_FOR_EACH(IO_CALL_REGISTER, _, __VA_ARGS__) }

namespace io {

class LoadContext;
class Registry;

// Defined for each registered type by IO_REGISTER(T) next to the type.
template <class T> void RegisterType(Registry& r);

// Assets live for the whole run and are shared by every scene that names them.
class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;  // file name without folder and extension
  std::string path;  // path under the asset root
  // Runs after the fields are read; report problems through ctx.Error.
  virtual void OnLoaded(LoadContext& /*ctx*/) {}
};

enum class ArgKind : uint8_t { None, Int, Float, String, Bool };
using Arg = std::variant<std::monostate, int, float, std::string, bool>;
ArgKind KindOf(const Arg& a);
const char* ArgKindName(ArgKind k);

struct FieldInfo {
  using Read = std::function<bool(void* object, const Data& value, LoadContext& ctx)>;
  FieldInfo() = default;
  FieldInfo(std::string fieldName, Read reader) : name(std::move(fieldName)), read(std::move(reader)) {}
  std::string name;
  // `object` is the eng::Component* for components, the io::Asset* for assets, the T* for structs.
  Read read;
  // For a field worth reading ahead, set only for those: the value read ahead of time from the written
  // value alone (null when reading it reports a fault), and setting the field from a value so read, as
  // `read` would. Plain values (vectors, colours, enums, lists of them) are read ahead whole; object
  // references and calls are read ahead as far as the written value goes, and `assign` finishes them in
  // the load (binding, checks), which then names the field in the context first (`assignUsesContext`).
  std::function<std::shared_ptr<const void>(const Data& value)> decode;
  std::function<bool(void* object, const void* decoded, LoadContext& ctx)> assign;
  bool assignUsesContext = false;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* object, const Arg& arg)> call;
};

struct TypeInfo {
  enum class Category : uint8_t { Component, Struct, Asset, Enum };
  std::string name;
  std::type_index type = typeid(void);
  Category category = Category::Struct;
  uint8_t hooks = 0;
  std::function<std::unique_ptr<eng::Component>()> createComponent;
  std::function<std::shared_ptr<Asset>()> createAsset;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<std::pair<std::string, int>> enumValues;
  std::vector<const TypeInfo*> bases;

  const FieldInfo* FindField(std::string_view field) const;
  // Exact argument kind first; an int argument also matches a float operation.
  const OpInfo* FindOp(std::string_view op, ArgKind arg) const;
  bool HasOp(std::string_view op) const;
  bool IsA(const TypeInfo* other) const;
};

// Stops the program on a registration that cannot be right (a wiring mistake), naming it.
[[noreturn]] void RegistryMistake(const std::string& what);

// Where a load is, what went wrong, and the work left until every object exists.
class LoadContext {
 public:
  std::string file;
  std::string objectPath;
  std::string field;
  std::vector<std::string> errors;

  // Formats "<file>: object '<path>' field '<field>': <message>".
  void Error(std::string_view message);
  bool ok() const { return errors.empty(); }

  // Resolves an object reference written in a file, relative to the object being read (set by loaders).
  std::function<eng::GameObject*(std::string_view path)> findObject;
  class AssetDb* assets = nullptr;

  // Reference fields are bound after every object of the load has been created: DeferReference binds the
  // object at `path` (found by findObject as it is now; an error when there is none) once every object
  // exists: `bind` gets it and the component type named after a ':' in the path.
  using Binder = std::function<void(eng::GameObject* object, std::string_view typeName, LoadContext& ctx)>;
  void DeferReference(std::string path, Binder bind);
  void RunDeferred();

 private:
  struct Deferred {
    std::string reference;
    std::function<eng::GameObject*(std::string_view path)> find;
    Binder bind;
    size_t objectPath;  // in objectPaths_
    std::string field;
  };
  size_t DeferredAt();
  // The object paths references were deferred at; the many references of one object share one copy.
  std::vector<std::string> objectPaths_;
  std::vector<Deferred> deferred_;
};

// Reads a value of type T from a Data node. Specialised below for the supported field types; the primary
// template handles structs registered with Registry::Struct.
template <class T, class = void>
struct Codec {
  static bool Read(const Data& d, T& out, LoadContext& ctx);
};

// Value types whose reading needs nothing but the written value: no objects, assets or other records.
template <class M>
struct IsPlainValue
    : std::bool_constant<std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string> ||
                         std::is_same_v<M, eng::Vec2> || std::is_same_v<M, eng::Vec3> ||
                         std::is_same_v<M, eng::Quat> || std::is_same_v<M, eng::Color>> {};
template <class M> struct IsPlainValue<std::vector<M>> : IsPlainValue<M> {};
// Those worth reading ahead: the ones read from an array or looked up by name. A number, flag or text
// reads as fast as a value read ahead is copied.
template <class M>
constexpr bool kReadAhead = IsPlainValue<M>::value && !std::is_arithmetic_v<M> && !std::is_same_v<M, std::string>;
// Types read in two steps: Codec<M>::Prepare takes from the written value what follows from it alone (false
// when reading it would report a fault), once per document; Codec<M>::Apply finishes a value so prepared
// in a load, as Codec<M>::Read would have read it there.
template <class M, class = void> struct IsPrepared : std::false_type {};
template <class M> struct IsPrepared<M, std::void_t<typename Codec<M>::Prepared>> : std::true_type {};

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(Registry& r, TypeInfo& info) : registry_(r), info_(info) {}

  template <class M, class C>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    if (info_.FindField(name)) RegistryMistake(info_.name + " names field '" + name + "' twice");
    FieldInfo& f = info_.fields.emplace_back();
    f.name = std::move(name);
    f.read = [member](void* obj, const Data& d, LoadContext& ctx) { return Codec<M>::Read(d, Self(obj)->*member, ctx); };
    if constexpr (kReadAhead<M>) {
      f.decode = [](const Data& d) -> std::shared_ptr<const void> {
        LoadContext scratch;
        auto value = std::make_shared<M>();
        if (!Codec<M>::Read(d, *value, scratch) || !scratch.ok()) return nullptr;
        return value;
      };
      f.assign = [member](void* obj, const void* value, LoadContext&) {
        Self(obj)->*member = *static_cast<const M*>(value);
        return true;
      };
    } else if constexpr (IsPrepared<M>::value) {
      using Prepared = typename Codec<M>::Prepared;
      f.decode = [](const Data& d) -> std::shared_ptr<const void> {
        auto value = std::make_shared<Prepared>();
        if (!Codec<M>::Prepare(d, *value)) return nullptr;
        return value;
      };
      f.assign = [member](void* obj, const void* value, LoadContext& ctx) {
        return Codec<M>::Apply(*static_cast<const Prepared*>(value), Self(obj)->*member, ctx);
      };
      f.assignUsesContext = true;
    }
    return *this;
  }
  // Operations: void(), void(int), void(float), void(bool), void(std::string) or a lambda on T&.
  template <class C> TypeBuilder& Op(std::string name, void (C::*fn)()) {
    return Add(std::move(name), ArgKind::None, [fn](T& t, const Arg&) { (t.*fn)(); });
  }
  template <class C> TypeBuilder& Op(std::string name, void (C::*fn)(int)) {
    return Add(std::move(name), ArgKind::Int, [fn](T& t, const Arg& a) { (t.*fn)(std::get<int>(a)); });
  }
  template <class C> TypeBuilder& Op(std::string name, void (C::*fn)(float)) {
    return Add(std::move(name), ArgKind::Float, [fn](T& t, const Arg& a) { (t.*fn)(AsFloat(a)); });
  }
  template <class C> TypeBuilder& Op(std::string name, void (C::*fn)(bool)) {
    return Add(std::move(name), ArgKind::Bool, [fn](T& t, const Arg& a) { (t.*fn)(std::get<bool>(a)); });
  }
  template <class C> TypeBuilder& Op(std::string name, void (C::*fn)(const std::string&)) {
    return Add(std::move(name), ArgKind::String, [fn](T& t, const Arg& a) { (t.*fn)(std::get<std::string>(a)); });
  }
  template <class C> TypeBuilder& Op(std::string name, void (C::*fn)(std::string)) {
    return Add(std::move(name), ArgKind::String, [fn](T& t, const Arg& a) { (t.*fn)(std::get<std::string>(a)); });
  }
  TypeBuilder& OpFn(std::string name, ArgKind kind, std::function<void(T&, const Arg&)> fn) {
    return Add(std::move(name), kind, std::move(fn));
  }
  // Inherits the fields and operations of an already registered base type.
  template <class B> TypeBuilder& Base();

  TypeInfo& info() { return info_; }

 private:
  static T* Self(void* obj) {
    if constexpr (std::is_base_of_v<eng::Component, T>) return static_cast<T*>(static_cast<eng::Component*>(obj));
    else if constexpr (std::is_base_of_v<Asset, T>) return static_cast<T*>(static_cast<Asset*>(obj));
    else return static_cast<T*>(obj);
  }
  static float AsFloat(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    return std::get<float>(a);
  }
  TypeBuilder& Add(std::string name, ArgKind kind, std::function<void(T&, const Arg&)> fn) {
    for (const OpInfo& o : info_.ops)
      if (o.name == name && o.arg == kind)
        RegistryMistake(info_.name + " names operation '" + name + "' taking " + ArgKindName(kind) + " twice");
    info_.ops.push_back({std::move(name), kind, [fn = std::move(fn)](void* obj, const Arg& a) { fn(*Self(obj), a); }});
    return *this;
  }
  Registry& registry_;
  TypeInfo& info_;
};

class Registry {
 public:
  // The registry shared by every engine of the process; filled once at start-up, read-only afterwards.
  static Registry& Global();

  template <class T> TypeBuilder<T> Component(std::string name) {
    static_assert(std::is_base_of_v<eng::Component, T>);
    TypeInfo& t = Add(std::move(name), typeid(T), TypeInfo::Category::Component);
    t.hooks = eng::HooksOf<T>();
    t.createComponent = [] { return std::unique_ptr<eng::Component>(eng::MakeComponent<T>()); };
    return TypeBuilder<T>(*this, t);
  }
  template <class T> TypeBuilder<T> Struct(std::string name) {
    return TypeBuilder<T>(*this, Add(std::move(name), typeid(T), TypeInfo::Category::Struct));
  }
  template <class T> TypeBuilder<T> AssetType(std::string name) {
    static_assert(std::is_base_of_v<Asset, T>);
    TypeInfo& t = Add(std::move(name), typeid(T), TypeInfo::Category::Asset);
    t.createAsset = [] { return std::shared_ptr<Asset>(new T()); };
    return TypeBuilder<T>(*this, t);
  }
  // The names an enumeration is written with in the files, each with its enumerator.
  template <class E> void Enum(std::string name, std::vector<std::pair<std::string, E>> values) {
    static_assert(std::is_enum_v<E>);
    TypeInfo& t = Add(std::move(name), typeid(E), TypeInfo::Category::Enum);
    for (auto& [n, v] : values) {
      for (auto& [taken, _] : t.enumValues)
        if (taken == n) RegistryMistake(t.name + " names value '" + n + "' twice");
      t.enumValues.emplace_back(std::move(n), static_cast<int>(v));
    }
  }
  // Loader for asset files with a given extension (".png"): bytes in, asset out (or null with an error).
  using ExtensionLoader = std::function<std::shared_ptr<Asset>(const std::string& bytes, LoadContext& ctx)>;
  void AssetExtension(std::string extension, ExtensionLoader loader);
  const ExtensionLoader* FindExtensionLoader(std::string_view extension) const;

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T> const TypeInfo* Find() const { return Find(typeid(T)); }
  std::vector<const TypeInfo*> All() const;

  // Creates a registered component on `object`; null (with an error) for unknown or non-component types.
  eng::Component* AddComponent(eng::GameObject& object, std::string_view typeName, std::string* error = nullptr);
  // The registered component type named `typeName`; null when there is none.
  const TypeInfo* FindComponentType(std::string_view typeName) const;
  // Creates a component of a type FindComponentType gave.
  static eng::Component* AddComponent(eng::GameObject& object, const TypeInfo& type) {
    return object.AddComponent(type.createComponent(), type.hooks, &type);
  }
  // Counts registrations: what was looked up in the registry (type and field records) stays valid while
  // this stays the same.
  uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
  // Reads one field of a component, struct or asset; false with the reason in ctx.
  bool ReadFields(const TypeInfo& type, void* object, const Data& members, LoadContext& ctx,
                  std::initializer_list<std::string_view> reserved = {});
  // Calls an operation on a component; false (and `error` set) when it has none of that name and argument.
  bool Invoke(eng::Component& component, std::string_view op, const Arg& arg = {}, std::string* error = nullptr);
  // Assigns a field of a component by name (used by configuration documents).
  bool SetField(eng::Component& component, std::string_view field, const Data& value, std::string* error = nullptr);

 private:
  TypeInfo& Add(std::string name, std::type_index type, TypeInfo::Category category);
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>, NameHash, std::equal_to<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::vector<std::pair<std::string, ExtensionLoader>> extensions_;
  std::atomic<uint64_t> generation_{0};
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  const TypeInfo* base = registry_.template Find<B>();
  if (!base) RegistryMistake(info_.name + " names a base that is not registered yet (" + typeid(B).name() + ")");
  info_.bases.push_back(base);
  for (auto& f : base->fields) {
    if (info_.FindField(f.name))
      RegistryMistake(info_.name + " names field '" + f.name + "' of its base " + base->name);
    info_.fields.push_back(f);
  }
  for (auto& o : base->ops) info_.ops.push_back(o);
  return *this;
}

// ---- codecs -----------------------------------------------------------------------------------------

bool ReadInt(const Data& d, int& out, LoadContext& ctx);
bool ReadInt64(const Data& d, int64_t& out, LoadContext& ctx);
bool ReadFloat(const Data& d, float& out, LoadContext& ctx);
bool ReadDouble(const Data& d, double& out, LoadContext& ctx);
bool ReadBool(const Data& d, bool& out, LoadContext& ctx);
bool ReadString(const Data& d, std::string& out, LoadContext& ctx);
bool ReadVec2(const Data& d, eng::Vec2& out, LoadContext& ctx);
bool ReadVec3(const Data& d, eng::Vec3& out, LoadContext& ctx);
bool ReadQuat(const Data& d, eng::Quat& out, LoadContext& ctx);  // Euler degrees [x, y, z]
bool ReadColor(const Data& d, eng::Color& out, LoadContext& ctx);  // [r, g, b(, a)] 0..1 or "#rrggbb(aa)"
bool ReadEnum(const Data& d, std::type_index type, int& out, LoadContext& ctx);
bool ReadStruct(const Data& d, std::type_index type, void* out, LoadContext& ctx);
bool ReadArg(const Data& d, Arg& out, LoadContext& ctx);
// Binds an object reference (a path string, or null) once every object exists. `bind` gets the object
// and the component type named after a ':' in the path ("Canvas/Panel:Image"), and reports its own errors.
bool ReadObjectRef(const Data& d, LoadContext& ctx, LoadContext::Binder bind);
// The path of an object reference as ReadObjectRef takes it (empty for none); false when it is no path.
bool PrepareObjectRef(const Data& d, std::string& path);
eng::Component* FindComponentByType(eng::GameObject& object, std::string_view typeName,
                                    const std::function<eng::Component*(eng::GameObject&)>& byStaticType);
std::shared_ptr<Asset> ReadAssetRef(const Data& d, std::type_index type, LoadContext& ctx, bool& ok);

template <> struct Codec<int> { static bool Read(const Data& d, int& o, LoadContext& c) { return ReadInt(d, o, c); } };
template <> struct Codec<int64_t> { static bool Read(const Data& d, int64_t& o, LoadContext& c) { return ReadInt64(d, o, c); } };
template <> struct Codec<float> { static bool Read(const Data& d, float& o, LoadContext& c) { return ReadFloat(d, o, c); } };
template <> struct Codec<double> { static bool Read(const Data& d, double& o, LoadContext& c) { return ReadDouble(d, o, c); } };
template <> struct Codec<bool> { static bool Read(const Data& d, bool& o, LoadContext& c) { return ReadBool(d, o, c); } };
template <> struct Codec<std::string> { static bool Read(const Data& d, std::string& o, LoadContext& c) { return ReadString(d, o, c); } };
template <> struct Codec<eng::Vec2> { static bool Read(const Data& d, eng::Vec2& o, LoadContext& c) { return ReadVec2(d, o, c); } };
template <> struct Codec<eng::Vec3> { static bool Read(const Data& d, eng::Vec3& o, LoadContext& c) { return ReadVec3(d, o, c); } };
template <> struct Codec<eng::Quat> { static bool Read(const Data& d, eng::Quat& o, LoadContext& c) { return ReadQuat(d, o, c); } };
template <> struct Codec<eng::Color> { static bool Read(const Data& d, eng::Color& o, LoadContext& c) { return ReadColor(d, o, c); } };
template <> struct Codec<Arg> { static bool Read(const Data& d, Arg& o, LoadContext& c) { return ReadArg(d, o, c); } };
template <> struct Codec<Data> { static bool Read(const Data& d, Data& o, LoadContext&) { o = d; return true; } };

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(const Data& d, E& out, LoadContext& ctx) {
    int v = 0;
    if (!ReadEnum(d, typeid(E), v, ctx)) return false;
    out = static_cast<E>(v);
    return true;
  }
};

// Set `out` to "<field>.<member>" (or the member alone at the top) and "<field>[<index>]", reusing its room.
void MemberField(const std::string& field, const std::string& member, std::string& out);
void ElementField(const std::string& field, size_t index, std::string& out);

// A list of a type read in two steps is read in two steps too.
template <class T, bool = IsPrepared<T>::value>
struct PreparedList {};
template <class T>
struct PreparedList<T, true> {
  using Prepared = std::vector<typename Codec<T>::Prepared>;
  static bool Prepare(const Data& d, Prepared& out) {
    if (d.isNull()) { out.clear(); return true; }
    if (!d.isArray()) return false;
    out.resize(d.items().size());
    for (size_t i = 0; i < out.size(); ++i)
      if (!Codec<T>::Prepare(d.items()[i], out[i])) return false;
    return true;
  }
  static bool Apply(const Prepared& items, std::vector<T>& out, LoadContext& ctx) {
    out.clear();
    out.resize(items.size());  // addresses stay put from here on, so deferred references can bind
    bool ok = true;
    const std::string field = ctx.field;
    for (size_t i = 0; i < out.size(); ++i) {
      ElementField(field, i, ctx.field);
      ok = Codec<T>::Apply(items[i], out[i], ctx) && ok;
    }
    ctx.field = field;
    return ok;
  }
};

template <class T>
struct Codec<std::vector<T>> : PreparedList<T> {
  static bool Read(const Data& d, std::vector<T>& out, LoadContext& ctx);
};
template <>
struct Codec<std::vector<bool>> {
  static bool Read(const Data& d, std::vector<bool>& out, LoadContext& ctx);
};

template <class T>
bool Codec<std::vector<T>>::Read(const Data& d, std::vector<T>& out, LoadContext& ctx) {
  if (d.isNull()) { out.clear(); return true; }
  if (!d.isArray()) { ctx.Error(std::string("expected an array, found ") + Data::KindName(d.kind())); return false; }
  out.clear();
  out.resize(d.items().size());  // addresses stay put from here on, so deferred references can bind
  bool ok = true;
  const std::string field = ctx.field;
  for (size_t i = 0; i < out.size(); ++i) {
    ElementField(field, i, ctx.field);
    if constexpr (std::is_same_v<T, bool>) {
      bool b = false; ok = Codec<bool>::Read(d.items()[i], b, ctx) && ok; out[i] = b;
    } else {
      ok = Codec<T>::Read(d.items()[i], out[i], ctx) && ok;
    }
  }
  ctx.field = field;
  return ok;
}

template <class T>
struct Codec<eng::Ref<T>> {
  static bool Read(const Data& d, eng::Ref<T>& out, LoadContext& ctx) { return ReadObjectRef(d, ctx, BindTo(out)); }
  using Prepared = std::string;  // the path, empty for none
  static bool Prepare(const Data& d, std::string& path) { return PrepareObjectRef(d, path); }
  static bool Apply(const std::string& path, eng::Ref<T>& out, LoadContext& ctx) {
    if (!path.empty()) ctx.DeferReference(path, BindTo(out));
    return true;
  }

 private:
  static LoadContext::Binder BindTo(eng::Ref<T>& out) {
    return [&out](eng::GameObject* go, std::string_view typeName, LoadContext& c) {
      if constexpr (std::is_same_v<T, eng::GameObject>) {
        out = go;
        (void)typeName; (void)c;
      } else {
        eng::Component* comp = FindComponentByType(*go, typeName, [](eng::GameObject& g) -> eng::Component* {
          return g.template GetComponent<T>();
        });
        T* typed = dynamic_cast<T*>(comp);
        if (!typed) { c.Error("referenced object has no component of the field's type"); return; }
        out = typed;
      }
    };
  }
};

template <class T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static bool Read(const Data& d, std::shared_ptr<T>& out, LoadContext& ctx) {
    bool ok = true;
    auto a = ReadAssetRef(d, typeid(T), ctx, ok);
    out = std::dynamic_pointer_cast<T>(a);
    if (a && !out) { ctx.Error("asset '" + a->path + "' is not of the field's type"); return false; }
    return ok;
  }
};

template <class T, class E>
bool Codec<T, E>::Read(const Data& d, T& out, LoadContext& ctx) {
  return ReadStruct(d, typeid(T), &out, ctx);
}

// ---- action lists -----------------------------------------------------------------------------------

// A call set in a scene file: an operation by name on a component of a target object.
// `component` "GameObject" addresses the object itself (SetActive with a bool).
struct PersistentCall {
  eng::Ref<eng::GameObject> target;
  std::string component;
  std::string method;
  Arg arg;
};

// An ordered list of listeners: the calls set in the scene, then those added at run time, run in order.
class EventList {
 public:
  std::vector<PersistentCall> calls;
  int AddListener(std::function<void()> fn);
  void RemoveListener(int id);
  void RemoveAllListeners() { runtime_.clear(); }
  void Invoke();
  size_t listenerCount() const { return calls.size() + runtime_.size(); }

 private:
  std::vector<std::pair<int, std::function<void()>>> runtime_;
  int nextId_ = 1;
};

// Runs one persistent call; false (and logs) when the target or operation is missing.
bool InvokeCall(const PersistentCall& call);

template <> struct Codec<PersistentCall> {
  static bool Read(const Data& d, PersistentCall& o, LoadContext& c);
  // A call checked against the registry, with its target's path still to bind.
  struct Prepared {
    std::string target;
    PersistentCall call;
  };
  static bool Prepare(const Data& d, Prepared& out);
  static bool Apply(const Prepared& p, PersistentCall& o, LoadContext& c);
};
template <> struct Codec<EventList> {
  static bool Read(const Data& d, EventList& o, LoadContext& c) { return Codec<std::vector<PersistentCall>>::Read(d, o.calls, c); }
  using Prepared = Codec<std::vector<PersistentCall>>::Prepared;
  static bool Prepare(const Data& d, Prepared& out) { return Codec<std::vector<PersistentCall>>::Prepare(d, out); }
  static bool Apply(const Prepared& p, EventList& o, LoadContext& c) { return Codec<std::vector<PersistentCall>>::Apply(p, o.calls, c); }
};

}  // namespace io
