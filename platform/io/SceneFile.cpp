#include "platform/io/SceneFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/engine/Physics.h"

namespace io {

namespace {

// Objects nest at most this deep in a scene or prefab file; deeper is a prefab that includes itself.
constexpr int kMaxObjectDepth = 64;

// The members of an object entry, taken in one pass over it.
struct Entry {
  const Data *name = nullptr, *tag = nullptr, *active = nullptr, *position = nullptr, *rotation = nullptr,
             *scale = nullptr, *components = nullptr, *children = nullptr, *prefab = nullptr, *overrides = nullptr,
             *deferred = nullptr;
};
constexpr std::pair<std::string_view, const Data* Entry::*> kEntryMembers[] = {
    {"name", &Entry::name},         {"tag", &Entry::tag},           {"active", &Entry::active},
    {"position", &Entry::position}, {"rotation", &Entry::rotation}, {"scale", &Entry::scale},
    {"components", &Entry::components}, {"children", &Entry::children}, {"prefab", &Entry::prefab},
    {"overrides", &Entry::overrides},   {"deferred", &Entry::deferred}};

// ---- build plans ------------------------------------------------------------------------------------
// What building an entry needs from its document and the registry, worked out once per document: the
// members of each object entry, the type and fields of each component, transforms decoded. A plan is
// never changed once made, so the sessions of every thread share it; building walks it instead of
// matching member names for every object of every load.

// Stands for the members that name a component's type or say "enabled": not fields.
const FieldInfo kReservedMember{};

struct ComponentPlan {
  const Data* entry = nullptr;
  const Data* typeName = nullptr;  // the "component" member, or else "type"
  bool typeIsString = false;
  const char* typeKey = "type";
  const Data* enabled = nullptr;
  const TypeInfo* type = nullptr;  // null: not a registered component type
  // For each member of the entry (when the type is known), in order: its field (&kReservedMember for the
  // type and "enabled", null when unknown) and its value when the field could read it ahead of time. Kept
  // side by side so that building walks one array, not the document.
  struct Member {
    const FieldInfo* field = nullptr;
    std::shared_ptr<const void> value;
    const std::string* key = nullptr;
    const Data* data = nullptr;
  };
  std::vector<Member> members;
};

struct ObjectPlan {
  const Data* entry = nullptr;
  bool isObject = false;
  Entry members;
  const std::string* name = nullptr;  // when "name" is a string
  std::vector<const std::string*> unknown;  // names of members that are not object members, in order
  // The transform members, decoded when each that is there is valid (otherwise read at build time, which
  // reports the fault).
  bool transformDecoded = false;
  eng::Vec3 position, scale;
  eng::Quat rotation;
  std::vector<ComponentPlan> components;  // when "components" is an array
  std::vector<ObjectPlan> children;       // when "children" is an array
};

struct DocumentPlan {
  std::vector<ObjectPlan> objects;    // a scene's "objects", when it is an array
  std::unique_ptr<ObjectPlan> root;   // a prefab's "root", when it is an object
};

ComponentPlan PlanComponent(const Data& cd) {
  ComponentPlan c;
  c.entry = &cd;
  if (!cd.isObject()) return c;
  const Data *component = nullptr, *type = nullptr;
  for (auto& [key, value] : cd.members()) {
    if (key == "component") component = &value;
    else if (key == "type") type = &value;
    else if (key == "enabled") c.enabled = &value;
  }
  // "component" names the type when the component has a field called "type" of its own.
  c.typeKey = component ? "component" : "type";
  c.typeName = component ? component : type;
  c.typeIsString = c.typeName && c.typeName->isString();
  if (!c.typeIsString) return c;
  c.type = Registry::Global().FindComponentType(c.typeName->asString());
  if (!c.type) return c;
  c.members.reserve(cd.members().size());
  for (auto& [key, value] : cd.members()) {
    const FieldInfo* f = key == c.typeKey || key == "enabled" ? &kReservedMember : c.type->FindField(key);
    c.members.push_back({f, f && f->decode ? f->decode(value) : nullptr, &key, &value});
  }
  return c;
}

ObjectPlan PlanObject(const Data& d) {
  ObjectPlan p;
  p.entry = &d;
  p.isObject = d.isObject();
  if (!p.isObject) return p;
  Entry& e = p.members;
  for (auto& [key, value] : d.members()) {
    bool known = false;
    for (auto& [name, slot] : kEntryMembers)
      if (key == name) {
        e.*slot = &value;
        known = true;
        break;
      }
    if (!known) p.unknown.push_back(&key);
  }
  if (e.name && e.name->isString()) p.name = &e.name->asString();
  if (e.position || e.rotation || e.scale) {
    LoadContext scratch;
    p.transformDecoded = (!e.position || ReadVec3(*e.position, p.position, scratch)) &&
                         (!e.rotation || ReadQuat(*e.rotation, p.rotation, scratch)) &&
                         (!e.scale || ReadVec3(*e.scale, p.scale, scratch));
  }
  if (e.components && e.components->isArray()) {
    p.components.reserve(e.components->size());
    for (auto& c : e.components->items()) p.components.push_back(PlanComponent(c));
  }
  if (e.children && e.children->isArray()) {
    p.children.reserve(e.children->size());
    for (auto& c : e.children->items()) p.children.push_back(PlanObject(c));
  }
  return p;
}

std::shared_ptr<const DocumentPlan> PlanDocument(const Data& doc) {
  auto plan = std::make_shared<DocumentPlan>();
  if (const Data* objects = doc.Get("objects"); objects && objects->isArray()) {
    plan->objects.reserve(objects->size());
    for (auto& o : objects->items()) plan->objects.push_back(PlanObject(o));
  }
  if (const Data* root = doc.Get("root"); root && root->isObject())
    plan->root = std::make_unique<ObjectPlan>(PlanObject(*root));
  return plan;
}

// A document with its plan. The plan points into the document, so the two travel together.
struct PlannedDocument {
  std::shared_ptr<const Data> doc;
  std::shared_ptr<const DocumentPlan> plan;
};

// The plans of the process, one per live document, made again when the registry has changed since.
class PlanCache {
 public:
  static PlanCache& Process() {
    static PlanCache cache;
    return cache;
  }

  PlannedDocument Of(std::shared_ptr<const Data> doc) {
    const uint64_t generation = Registry::Global().generation();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (auto it = slots_.find(doc.get()); it != slots_.end() && it->second.generation == generation &&
                                            SameOwner(it->second.doc, doc))
        return {std::move(doc), it->second.plan};
    }
    // Made outside the lock: sessions starting together plan different documents at the same time.
    std::shared_ptr<const DocumentPlan> plan = PlanDocument(*doc);
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(slots_, [](const auto& slot) { return slot.second.doc.expired(); });
    slots_[doc.get()] = Slot{doc, plan, generation};
    return {std::move(doc), std::move(plan)};
  }

 private:
  // A document at the address of one that is gone is another document: its plan is not this one's.
  static bool SameOwner(const std::weak_ptr<const Data>& a, const std::shared_ptr<const Data>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
  }
  struct Slot {
    std::weak_ptr<const Data> doc;
    std::shared_ptr<const DocumentPlan> plan;
    uint64_t generation = 0;
  };
  std::mutex mutex_;
  std::unordered_map<const Data*, Slot> slots_;
};

// ---- building -------------------------------------------------------------------------------------

// Naming scope for absolute references: the scene itself, or a prefab instance inside it.
struct NameScope {
  eng::GameObject* root = nullptr;  // null for the scene scope
  std::string rootName;             // the prefab root's name in its own file
  const NameScope* outer = nullptr;
};

class PrefabContent : public eng::GameObject::DeferredContent {
 public:
  PrefabContent(std::string prefab, PlannedDocument planned) : prefab_(std::move(prefab)), planned_(std::move(planned)) {}
  bool Build(eng::GameObject& go) override;

 private:
  std::string prefab_;
  PlannedDocument planned_;
};

struct Builder {
  Builder(eng::Engine& e, eng::Scene& s, LoadContext& c) : engine(e), scene(s), ctx(c) {}
  eng::Engine& engine;
  eng::Scene& scene;
  LoadContext& ctx;
  std::vector<eng::GameObject*> created;  // roots made by this build
  std::deque<NameScope> scopes;           // prefab scopes; resolved references use them after the build
  bool deferContent = true;               // false: deferred prefab instances are built at once
  // Where the references read from one object resolve from; kept in place until they are bound.
  struct Origin {
    Builder* builder;
    eng::GameObject* self;
    const NameScope* scope;
  };
  std::deque<Origin> origins;

  // Small enough to sit inside the std::function: copying it for each reference allocates nothing.
  std::function<eng::GameObject*(std::string_view)> Finder(eng::GameObject* self, const NameScope* scope) {
    const Origin* o = &origins.emplace_back(Origin{this, self, scope});
    return [o](std::string_view p) { return o->builder->Resolve(p, o->self, o->scope); };
  }

  eng::GameObject* Resolve(std::string_view path, eng::GameObject* self, const NameScope* scope) {
    if (path == "." || path.starts_with("./") || path.starts_with("../") || path == "..")
      return self ? self->Find(path, false) : nullptr;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const NameScope* s = scope; s; s = s->outer)
      if (s->root && head == s->rootName)
        if (auto* found = s->root->Find(rest, false)) return found;
    for (eng::GameObject* r : scene.rootObjects())
      if (r->name == head && !r->destroyRequested())
        if (auto* found = r->Find(rest, false)) return found;
    return engine.FindByPath(path);
  }

  void ReportUnknownMembers(const ObjectPlan& p) {
    for (const std::string* key : p.unknown) {
      ctx.field = *key;
      ctx.Error("unknown object member");
      ctx.field.clear();
    }
  }

  bool ReadTransform(const Entry& e, eng::GameObject& go) {
    if (!e.position && !e.rotation && !e.scale) return true;
    bool ok = true;
    eng::Transform& t = go.transform();
    std::string saved = ctx.field;
    if (e.position) { ctx.field = "position"; ok = ReadVec3(*e.position, t.localPosition, ctx) && ok; }
    if (e.rotation) { ctx.field = "rotation"; ok = ReadQuat(*e.rotation, t.localRotation, ctx) && ok; }
    if (e.scale) { ctx.field = "scale"; ok = ReadVec3(*e.scale, t.localScale, ctx) && ok; }
    ctx.field = saved;
    return ok;
  }

  void ReadTransform(const ObjectPlan& p, eng::GameObject& go) {
    if (!p.transformDecoded) {
      ReadTransform(p.members, go);
      return;
    }
    eng::Transform& t = go.transform();
    if (p.members.position) t.localPosition = p.position;
    if (p.members.rotation) t.localRotation = p.rotation;
    if (p.members.scale) t.localScale = p.scale;
  }

  // The members of a component entry other than its type and "enabled", each through its field.
  bool ReadFields(const ComponentPlan& c, eng::Component& component) {
    bool ok = true;
    const std::string outer = ctx.field;
    for (const ComponentPlan::Member& m : c.members) {
      const FieldInfo* f = m.field;
      if (f == &kReservedMember) continue;
      if (const void* value = m.value.get()) {
        if (f->assignUsesContext) MemberField(outer, *m.key, ctx.field);
        ok = f->assign(static_cast<void*>(&component), value, ctx) && ok;
        continue;
      }
      MemberField(outer, *m.key, ctx.field);
      if (!f) {
        ctx.Error("unknown field of " + c.type->name);
        ok = false;
        continue;
      }
      ok = f->read(static_cast<void*>(&component), *m.data, ctx) && ok;
    }
    ctx.field = outer;
    return ok;
  }

  // `path` is the object's path (what go.path() gives).
  bool ReadComponents(const ObjectPlan& p, eng::GameObject& go, const std::string& path, const NameScope* scope) {
    if (!p.members.components->isArray()) { ctx.Error("\"components\" must be an array"); return false; }
    bool ok = true;
    ctx.findObject = Finder(&go, scope);
    for (const ComponentPlan& cp : p.components) {
      ctx.objectPath = path;
      ctx.field.clear();
      if (!cp.typeIsString) {
        ctx.Error("a component needs a \"type\"");
        ok = false;
        continue;
      }
      if (!cp.type) {
        ctx.Error("unknown component type '" + cp.typeName->asString() + "'");
        ok = false;
        continue;
      }
      eng::Component* c = Registry::AddComponent(go, *cp.type);
      if (cp.enabled) {
        bool enabled = true;
        ctx.field = "enabled";
        if (ReadBool(*cp.enabled, enabled, ctx)) c->SetEnabled(enabled);
        else ok = false;
        ctx.field.clear();
      }
      ok = ReadFields(cp, *c) && ok;
    }
    return ok;
  }

  bool ApplyOverrides(const Data& list, eng::GameObject& root, const NameScope* scope) {
    if (!list.isArray()) { ctx.Error("\"overrides\" must be an array"); return false; }
    bool ok = true;
    for (auto& od : list.items()) {
      ctx.objectPath = root.path();
      ctx.field = "overrides";
      std::string path = od.GetString("path"), component = od.GetString("component"), field = od.GetString("field");
      const Data* value = od.Get("value");
      eng::GameObject* target = path.empty() ? &root : root.Find(path);
      if (!target) { ctx.Error("override path '" + path + "' not found in the prefab"); ok = false; continue; }
      ctx.objectPath = target->path();
      if (field.empty() || !value) { ctx.Error("an override needs \"field\" and \"value\""); ok = false; continue; }
      if (component.empty() || component == "GameObject") {
        if (field == "active" && value->isBool()) { target->SetActive(value->asBool()); continue; }
        if (field == "tag" && value->isString()) { target->tag = value->asString(); continue; }
        Entry e;
        if (field == "position") e.position = value;
        if (field == "rotation") e.rotation = value;
        if (field == "scale") e.scale = value;
        if (e.position || e.rotation || e.scale) { ok = ReadTransform(e, *target) && ok; continue; }
        ctx.Error("unknown object override '" + field + "'");
        ok = false;
        continue;
      }
      eng::Component* c = target->GetComponentByName(component);
      if (!c) { ctx.Error("no component " + component + " to override"); ok = false; continue; }
      ctx.findObject = Finder(target, scope);
      Data wrapper = Data::Object();
      wrapper.Set(field, *value);
      ok = Registry::Global().ReadFields(*c->typeInfo(), static_cast<void*>(c), wrapper, ctx) && ok;
    }
    return ok;
  }

  // `path` holds the path of `parent` (empty without one) and holds it again on return: objects learn their
  // paths as they are made, in one buffer, instead of walking up for them.
  eng::GameObject* Create(const ObjectPlan& p, eng::Transform* parent, std::string& path, const NameScope* scope,
                          int depth, bool withContent = true) {
    if (depth > kMaxObjectDepth) { ctx.Error("objects nested too deeply (a prefab that includes itself?)"); return nullptr; }
    if (!p.isObject) {
      // Named after the object that holds the entry: the context still names the last one read.
      ctx.objectPath = path;
      ctx.field = parent ? "children" : "";
      ctx.Error("an object entry must be a JSON object");
      return nullptr;
    }
    ReportUnknownMembers(p);
    const Entry& e = p.members;
    if (const Data* pf = e.prefab) {
      if (!pf->isString() || !ctx.assets) { ctx.Error("\"prefab\" must be a path"); return nullptr; }
      std::string saved = ctx.file;
      std::shared_ptr<const Data> doc = ctx.assets->SharedDocument(pf->asString(), ctx);
      if (!doc) return nullptr;
      PlannedDocument prefab = PlanCache::Process().Of(std::move(doc));
      const ObjectPlan* root = prefab.plan->root.get();
      if (!root) { ctx.Error("prefab '" + pf->asString() + "' has no \"root\" object"); return nullptr; }
      bool deferred = false;
      if (const Data* df = e.deferred) {
        if (!df->isBool()) { ctx.Error("\"deferred\" must be true or false"); return nullptr; }
        deferred = df->asBool();
      }
      if (deferred && !CanDefer(e, *root->entry, scope)) return nullptr;
      NameScope& prefabScope = scopes.emplace_back();
      prefabScope.rootName = root->entry->GetString("name");
      prefabScope.outer = scope;
      ctx.file = pf->asString();
      eng::GameObject* go = Create(*root, parent, path, &prefabScope, depth + 1, !(deferred && deferContent));
      ctx.file = saved;
      if (!go) return nullptr;
      prefabScope.root = go;
      if (deferred && deferContent) go->DeferContent(std::make_unique<PrefabContent>(pf->asString(), std::move(prefab)));
      // Instance settings on top of the prefab's own.
      const size_t parentLength = path.size();
      EnterObject(path, parent, *go);
      ctx.objectPath = path;
      if (const Data* n = e.name; n && n->isString()) go->name = n->asString();
      if (const Data* t = e.tag; t && t->isString()) go->tag = t->asString();
      ReadTransform(p, *go);
      if (e.overrides) ApplyOverrides(*e.overrides, *go, scope);
      if (e.components || e.children) {
        path.resize(parentLength);  // under the instance's own name
        EnterObject(path, parent, *go);
        if (e.components) ReadComponents(p, *go, path, scope);
        if (e.children) CreateChildren(p, *go, path, scope, depth);
      }
      path.resize(parentLength);
      if (const Data* a = e.active; a && a->isBool() && !a->asBool()) go->SetActive(false);
      return go;
    }
    if (e.deferred) ctx.Error("\"deferred\" applies to prefab instances only");
    if (!p.name) { ctx.Error("an object needs a \"name\""); return nullptr; }
    eng::GameObject* go = engine.CreateGameObjectIn(*p.name, &scene, parent);
    const size_t parentLength = path.size();
    EnterObject(path, parent, *go);
    ctx.objectPath = path;
    if (const Data* t = e.tag) {
      if (t->isString()) go->tag = t->asString();
      else ctx.Error("\"tag\" must be a string");
    }
    if (const Data* a = e.active) {
      if (!a->isBool()) ctx.Error("\"active\" must be true or false");
      else if (!a->asBool()) go->SetActive(false);
    }
    ReadTransform(p, *go);
    if (withContent) AddContent(p, *go, path, scope, depth);
    path.resize(parentLength);
    if (e.overrides) ctx.Error("\"overrides\" applies to prefab instances only");
    return go;
  }

  // From the path of `parent` (empty without one) to that of its child `go`.
  static void EnterObject(std::string& path, const eng::Transform* parent, const eng::GameObject& go) {
    if (parent) path.append(1, '/');
    path.append(go.name);
  }

  // An object's components and children.
  void AddContent(const ObjectPlan& p, eng::GameObject& go, std::string& path, const NameScope* scope, int depth) {
    if (p.members.components) ReadComponents(p, go, path, scope);
    if (p.members.children) CreateChildren(p, go, path, scope, depth);
  }

  // A deferred instance stands in the scene's own list, starts inactive and changes nothing inside the
  // prefab, so that until it is built it is exactly the prefab's root without content.
  bool CanDefer(const Entry& instance, const Data& root, const NameScope* scope) {
    const char* why = nullptr;
    if (scope) why = "belongs in a scene file, not inside a prefab";
    else if (instance.overrides || instance.components || instance.children)
      why = "takes no overrides, components or children";
    else if (root.GetBool("active", true) && (!instance.active || !instance.active->isBool() || instance.active->asBool()))
      why = "must start inactive";
    if (!why) return true;
    ctx.Error(std::string("a deferred prefab instance ") + why);
    return false;
  }

  void CreateChildren(const ObjectPlan& p, eng::GameObject& parent, std::string& path, const NameScope* scope,
                      int depth) {
    if (!p.members.children->isArray()) { ctx.objectPath = path; ctx.Error("\"children\" must be an array"); return; }
    for (const ObjectPlan& c : p.children) Create(c, &parent.transform(), path, scope, depth + 1);
  }
};

// The components and children of a deferred prefab instance, made from the prefab's root when first needed.
bool PrefabContent::Build(eng::GameObject& go) {
  eng::Engine& engine = go.engine();
  eng::Engine::Scope current(engine);
  LoadContext ctx;
  ctx.file = prefab_;
  ctx.assets = &engine.Service<AssetDb>();
  std::string path = go.path();
  ctx.objectPath = path;
  const ObjectPlan* root = planned_.plan->root.get();
  if (root && go.scene()) {
    Builder b{engine, *go.scene(), ctx};
    NameScope& scope = b.scopes.emplace_back();
    scope.root = &go;
    scope.rootName = root->entry->GetString("name");
    eng::Engine::AwakeBatch batch(engine);
    DocumentCache::Pass pass(ctx.assets->sharedDocuments());
    b.AddContent(*root, go, path, &scope, 1);
    ctx.RunDeferred();
  } else {
    ctx.Error("prefab '" + prefab_ + "' has no \"root\" object");
  }
  for (auto& e : ctx.errors) eng::Debug::LogError(e);
  return ctx.ok();
}

bool Instantiate(eng::Engine& engine, const Data& doc, const DocumentPlan& plan, eng::Scene& scene, LoadContext& ctx,
                 bool deferContent) {
  eng::Engine::Scope current(engine);
  const Data* objects = doc.Get("objects");
  if (!doc.isObject() || !objects || !objects->isArray()) {
    ctx.Error("a scene file needs an \"objects\" array");
    return false;
  }
  if (!ctx.assets) ctx.assets = &engine.EnsureService<AssetDb>();
  Builder b{engine, scene, ctx};
  b.deferContent = deferContent;
  eng::Engine::AwakeBatch batch(engine);
  // The files of one build as they were when it began; the Awakes after it are outside.
  DocumentCache::Pass pass(ctx.assets->sharedDocuments());
  std::string path;
  for (const ObjectPlan& o : plan.objects) {
    ctx.objectPath.clear();
    if (auto* go = b.Create(o, nullptr, path, nullptr, 0)) b.created.push_back(go);
  }
  ctx.RunDeferred();
  if (!ctx.ok()) {
    for (auto* go : b.created) engine.DestroyImmediate(go);
    engine.DiscardPendingAwake();
    return false;
  }
  return true;
}

}  // namespace

bool InstantiateScene(eng::Engine& engine, const Data& doc, eng::Scene& scene, LoadContext& ctx, bool deferContent) {
  return Instantiate(engine, doc, *PlanDocument(doc), scene, ctx, deferContent);
}

bool InstantiateScene(eng::Engine& engine, std::shared_ptr<const Data> doc, eng::Scene& scene, LoadContext& ctx,
                      bool deferContent) {
  PlannedDocument planned = PlanCache::Process().Of(std::move(doc));
  return Instantiate(engine, *planned.doc, *planned.plan, scene, ctx, deferContent);
}

eng::GameObject* InstantiatePrefab(eng::Engine& engine, const std::string& prefabPath, eng::Transform* parent,
                                   std::string* error) {
  eng::Engine::Scope current(engine);
  LoadContext ctx;
  ctx.file = prefabPath;
  ctx.assets = &engine.EnsureService<AssetDb>();
  eng::Scene* scene = parent ? parent->gameObject()->scene() : engine.activeScene();
  if (!scene) scene = &engine.CreateScene("Untitled");
  Builder b{engine, *scene, ctx};
  Data inst = Data::Object();
  inst.Set("prefab", Data::String(prefabPath));
  const ObjectPlan instance = PlanObject(inst);
  eng::GameObject* go = nullptr;
  {
    eng::Engine::AwakeBatch batch(engine);
    std::string path = parent ? parent->gameObject()->path() : std::string();
    go = b.Create(instance, parent, path, nullptr, 0);
    ctx.RunDeferred();
    if (!ctx.ok() || !go) {
      if (go) engine.DestroyImmediate(go);
      engine.DiscardPendingAwake();
      if (error) *error = ctx.errors.empty() ? "prefab could not be created" : ctx.errors.front();
      return nullptr;
    }
  }
  return go;
}

// ---- SceneLibrary ---------------------------------------------------------------------------------------

bool SceneLibrary::LoadBuildList(const std::string& buildFile, std::string& error) {
  std::shared_ptr<const Data> parsed = assets_->ParsedFile(buildFile, error);
  if (!parsed) return false;
  const Data& doc = *parsed;
  const Data* scenes = doc.Get("scenes");
  const Data* files = doc.Get("files");
  if (!scenes || !scenes->isArray() || !files || !files->isObject()) {
    error = buildFile + ": needs a \"scenes\" array and a \"files\" object";
    return false;
  }
  std::vector<std::string> build;
  std::unordered_map<std::string, std::string> map;
  for (auto& [name, file] : files->members()) {
    if (!file.isString()) { error = buildFile + ": file of scene '" + name + "' must be a path"; return false; }
    if (!SafeAssetPath(file.asString())) {
      error = buildFile + ": file of scene '" + name + "' ('" + file.asString() +
              "') is not a relative path inside the asset folder";
      return false;
    }
    map[name] = file.asString();
  }
  for (auto& s : scenes->items()) {
    if (!s.isString() || !map.count(s.asString())) {
      error = buildFile + ": every numbered scene needs an entry in \"files\"";
      return false;
    }
    build.push_back(s.asString());
  }
  buildList_ = std::move(build);
  files_ = std::move(map);
  docs_.clear();
  return true;
}

void SceneLibrary::AddScene(const std::string& name, const std::string& file, bool numbered) {
  files_[name] = file;
  docs_.erase(name);
  if (numbered) buildList_.push_back(name);
}

std::shared_ptr<const Data> SceneLibrary::SharedDocument(const std::string& name, std::string& error) {
  if (auto it = docs_.find(name); it != docs_.end()) return it->second;
  auto f = files_.find(name);
  if (f == files_.end()) {
    error = "no scene named '" + name + "' in the build list";
    return nullptr;
  }
  std::shared_ptr<const Data> doc = assets_->ParsedFile(assets_->FullPath(f->second), error);
  if (!doc) {
    error = "scene '" + name + "' of the build list: " + error;
    return nullptr;
  }
  return docs_.emplace(name, std::move(doc)).first->second;
}

void SceneLibrary::Install(eng::Engine& engine) {
  engine.InstallService<AssetDb>(assets_);
  eng::SceneSource src;
  src.buildList = buildList_;
  src.Prepare = [this](const std::string& name, std::string& error) { return Document(name, error) != nullptr; };
  src.Build = [this, &engine](const std::string& name, eng::Scene& scene, std::string& error) {
    std::shared_ptr<const Data> doc = SharedDocument(name, error);
    if (!doc) return false;
    LoadContext ctx;
    ctx.file = files_[name];
    ctx.assets = assets_.get();
    if (InstantiateScene(engine, std::move(doc), scene, ctx)) return true;
    error = ctx.errors.front();
    if (ctx.errors.size() > 1) error += fmt::format(" (and {} more)", ctx.errors.size() - 1);
    for (auto& e : ctx.errors) eng::Debug::LogError(e);
    return false;
  };
  engine.SetSceneSource(std::move(src));
}

std::vector<std::string> SceneLibrary::Validate() {
  std::vector<std::string> errors;
  for (auto& [name, file] : files_) {
    std::string error;
    std::shared_ptr<const Data> doc = SharedDocument(name, error);
    if (!doc) { errors.push_back(error); continue; }
    eng::Engine scratch;
    eng::Engine::Scope scope(scratch);
    scratch.log().SetEchoLevel(eng::LogLevel::Error);
    scratch.InstallService<AssetDb>(assets_);
    eng::Scene& scene = scratch.CreateScene(name);
    LoadContext ctx;
    ctx.file = file;
    ctx.assets = assets_.get();
    {
      eng::Engine::AwakeBatch batch(scratch);
      InstantiateScene(scratch, std::move(doc), scene, ctx, false);  // deferred content is checked too
      scratch.DiscardPendingAwake();
    }
    for (auto& e : ctx.errors) errors.push_back(e);
  }
  return errors;
}

}  // namespace io

// ---- registration ----------------------------------------------------------------------------------------------
// The engine's own components: platform/engine cannot see the registry, so they register here.

IO_REGISTER(eng::BoxCollider) {
  r.Component<eng::BoxCollider>("BoxCollider")
      IO_FIELDS(eng::BoxCollider, isTrigger, center, size);
}

IO_REGISTER(eng::SphereCollider) {
  r.Component<eng::SphereCollider>("SphereCollider")
      IO_FIELDS(eng::SphereCollider, isTrigger, center, radius);
}

IO_REGISTER(eng::Rigidbody) {
  r.Component<eng::Rigidbody>("Rigidbody")
      IO_FIELDS(eng::Rigidbody, isKinematic, useGravity);
}

IO_REGISTER_TYPES(io::RegisterEngineTypes, eng::BoxCollider, eng::SphereCollider, eng::Rigidbody)
