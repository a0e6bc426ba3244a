#pragma once
// Assets (materials, textures, animation controllers, timelines, data assets) loaded by path under the
// asset root and kept for the whole run, so changes to a shared asset carry across scene loads.
// A JSON asset file names its registered type: {"type": "Material", "color": [1, 0, 0]}. Other files are
// read by the loader registered for their extension (".png" gives a Texture2D).
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/io/DocumentCache.h"
#include "platform/io/Registry.h"

namespace io {

// A relative path that stays inside the asset folder (no "..", not absolute).
bool SafeAssetPath(const std::string& path);

class AssetDb {
 public:
  explicit AssetDb(std::string root = "assets") : root_(std::move(root)) {}
  const std::string& root() const { return root_; }
  void SetRoot(std::string root) { root_ = std::move(root); }

  // Loads (or returns the cached) asset at `path`; null with errors in ctx when missing or malformed,
  // or when it is not of `expected` type (or a type derived from it).
  std::shared_ptr<Asset> Load(const std::string& path, std::type_index expected, LoadContext& ctx);
  template <class T> std::shared_ptr<T> Load(const std::string& path, std::string* error = nullptr) {
    LoadContext ctx;
    ctx.file = path;
    ctx.assets = this;
    auto a = Load(path, typeid(T), ctx);
    if (error && !ctx.ok()) *error = ctx.errors.front();
    return std::dynamic_pointer_cast<T>(a);
  }
  // Registers an asset made in code under a path (tests, generated textures).
  void Put(const std::string& path, std::shared_ptr<Asset> asset) { cache_[path] = std::move(asset); }
  std::string FullPath(const std::string& path) const;
  // A parsed JSON document under the root (prefabs), cached; null with an error in ctx.
  const Data* Document(const std::string& path, LoadContext& ctx) { return SharedDocument(path, ctx).get(); }
  std::shared_ptr<const Data> SharedDocument(const std::string& path, LoadContext& ctx);
  // Parsed documents and the bytes of other asset files come from `cache` (shared with other sessions)
  // instead of being read for this database alone. Assets themselves stay this database's own.
  void ShareDocuments(std::shared_ptr<DocumentCache> cache) { shared_ = std::move(cache); }
  DocumentCache* sharedDocuments() const { return shared_.get(); }
  // The document of the file at `fullPath` (through the shared cache when there is one), parsed as
  // Data::ParseFile does or by `parse`; null with `error`.
  std::shared_ptr<const Data> ParsedFile(const std::string& fullPath, std::string& error,
                                         const DocumentCache::Parser& parse = nullptr);
  // The bytes of the file at `fullPath` (through the shared cache when there is one); null with `error`.
  std::shared_ptr<const std::string> FileBytes(const std::string& fullPath, std::string& error);

 private:
  std::string root_;
  std::unordered_map<std::string, std::shared_ptr<Asset>> cache_;
  std::unordered_map<std::string, std::shared_ptr<const Data>> documents_;
  std::shared_ptr<DocumentCache> shared_;
};

}  // namespace io
