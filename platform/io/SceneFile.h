#pragma once
// Scene and prefab files (JSON). A scene file:
//
// {
//   "objects": [
//     { "name": "Canvas", "tag": "Untagged", "active": true,
//       "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],      (local; all optional)
//       "components": [
//         { "type": "Text", "text": "0" },
//         { "type": "Button", "enabled": true,
//           "onClick": [ { "target": "Managers/Level", "component": "LevelHandeler",
//                          "method": "BtnNextLevel", "arg": 1 } ] } ],
//       "children": [ ... ] },
//     { "prefab": "prefabs/coin.json", "name": "Coin1", "position": [1, 0, 2],
//       "overrides": [ { "path": "", "component": "coin", "field": "value", "value": 10 } ] }
//   ]
// }
//
// A component whose own fields include "type" names its component type with "component" instead:
//   { "component": "Image", "type": "Filled", "fillAmount": 0.5 }.
// A prefab file holds one object: { "root": { ...object... } }.
// A prefab instance in a scene's own list may say "deferred": true when it starts inactive and changes
// nothing inside the prefab: it is then made as the prefab's root alone (name, tag, transform), and its
// components and children are built when it is first activated or looked up by path (the gameplay scene's
// level roots, of which one is played per load). References to the object itself bind without building.
// Object references are path strings: "Canvas/Panel" from the scene's roots (inside a prefab, the first
// segment may name the prefab's root), "./Child" or "../Sibling" from the object holding the field;
// "Canvas/Panel:Image" names the component type. Asset references are paths under the asset root.
// Bad data (unknown type or field, wrong type, dangling reference) is reported with file, object path and
// field; the scene does not load.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/io/Assets.h"
#include "platform/io/Data.h"

namespace io {

// Creates the objects of a parsed scene document into `scene` (inside one awake batch). Returns false and
// fills ctx.errors on bad data; objects already created are destroyed again in that case. With
// `deferContent` false, deferred prefab instances are built at once (checking a scene file whole).
bool InstantiateScene(eng::Engine& engine, const Data& doc, eng::Scene& scene, LoadContext& ctx,
                      bool deferContent = true);
// Same for a document that stays as it is (a file's, from a document cache): what building it needs is
// worked out once per process and shared by every build of it, on every thread.
bool InstantiateScene(eng::Engine& engine, std::shared_ptr<const Data> doc, eng::Scene& scene, LoadContext& ctx,
                      bool deferContent = true);

// Instantiates a prefab at run time under `parent` (or at the scene root). Null with `error` on failure.
eng::GameObject* InstantiatePrefab(eng::Engine& engine, const std::string& prefabPath, eng::Transform* parent,
                                   std::string* error = nullptr);

// The game's scenes: a build list of numbered scenes and named sub-scenes, each a file under the asset
// root. Parsed documents are cached, so reloading a scene costs no parsing.
//
// assets/scenes/build.json: { "scenes": ["Splash", "MainMenu", "Gameplay"],
//                              "files": { "Splash": "scenes/splash.json", "House": "scenes/house.json" } }
class SceneLibrary {
 public:
  bool LoadBuildList(const std::string& buildFile, std::string& error);
  void AddScene(const std::string& name, const std::string& file, bool numbered);
  // Checks every scene parses and instantiates into a scratch engine; returns the errors.
  std::vector<std::string> Validate();
  // Makes this library the scene source of `engine` (and its AssetDb a service of it).
  void Install(eng::Engine& engine);
  const Data* Document(const std::string& name, std::string& error) { return SharedDocument(name, error).get(); }
  std::shared_ptr<const Data> SharedDocument(const std::string& name, std::string& error);
  std::shared_ptr<AssetDb> assets() const { return assets_; }
  void SetAssets(std::shared_ptr<AssetDb> db) { assets_ = std::move(db); }

 private:
  std::vector<std::string> buildList_;
  std::unordered_map<std::string, std::string> files_;
  std::unordered_map<std::string, std::shared_ptr<const Data>> docs_;
  std::shared_ptr<AssetDb> assets_ = std::make_shared<AssetDb>();
};

// Registers the engine's own types (Transform, colliders, Rigidbody) with the registry.
void RegisterEngineTypes(Registry& r);

}  // namespace io
