/*
 * Turns paths under the asset root into live assets or parsed JSON documents, and keeps both in
 * memory by path. A load checks its cache, then the path, then reads the file through ParsedFile
 * or FileBytes, which go to the shared document cache when one is set and to the disk otherwise.
 * JSON assets are built from their registered type and other files by their extension's loader.
 * Only successes are stored here, so a failed path is tried again on the next request.
 */
#include "platform/io/Assets.h"

#include "platform/io/File.h"

namespace io {

// Compares whole segments between slashes: "a/../b" is refused at its second segment, while
// "a..b/c" passes. A trailing slash leaves an empty last segment, which is accepted.
bool SafeAssetPath(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find('\0') != std::string::npos) return false;
  const std::string_view path = p;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

namespace {
std::string Extension(const std::string& p) {
  size_t dot = p.rfind('.');
  size_t slash = p.rfind('/');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return p.substr(dot);
}

// Cuts at the last dot of the file name only, so "ui/icon.big.png" gives "icon.big".
std::string Stem(const std::string& p) {
  size_t slash = p.rfind('/');
  std::string f = slash == std::string::npos ? p : p.substr(slash + 1);
  size_t dot = f.rfind('.');
  return dot == std::string::npos ? f : f.substr(0, dot);
}
}  // namespace

std::string AssetDb::FullPath(const std::string& path) const { return root_.empty() ? path : root_ + "/" + path; }

std::shared_ptr<Asset> AssetDb::Load(const std::string& path, std::type_index expected, LoadContext& ctx) {
  // Looked up before the path check, so an asset registered with Put is found under any key, even
  // one that names no valid file.
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  if (!SafeAssetPath(path)) {
    ctx.Error("asset path '" + path + "' is not a relative path inside the asset folder");
    return nullptr;
  }
  Registry& reg = Registry::Global();
  std::shared_ptr<Asset> asset;
  std::string ext = Extension(path);
  std::shared_ptr<const std::string> bytes;
  if (ext != ".json") {
    std::string readError;
    bytes = FileBytes(FullPath(path), readError);
    if (!bytes) {
      ctx.Error("missing asset '" + path + "': " + readError);
      return nullptr;
    }
  }
  // The asset's own errors name the asset file; the caller's position is restored afterwards.
  LoadContext local;
  // A separate context also keeps errors already in `ctx` from failing this asset, since the
  // checks below ask `local` alone.
  local.file = path;
  local.assets = this;
  if (ext == ".json") {
    std::string error;
    std::shared_ptr<const Data> parsed =
        ParsedFile(FullPath(path), error, [&path](const std::string& file, Data& out, std::string& why) {
          std::string text;
          if (!ReadFile(file, text, why)) {
            why = "missing asset '" + path + "': " + why;
            return false;
          }
          if (!Data::Parse(text, out, why)) {
            why = "asset '" + path + "' is not valid JSON: " + why;
            return false;
          }
          return true;
        });
    if (!parsed) {
      ctx.Error(error);
      return nullptr;
    }
    const Data& doc = *parsed;
    std::string typeName = doc.GetString("type");
    const TypeInfo* t = reg.Find(typeName);
    if (!t || t->category != TypeInfo::Category::Asset) {
      ctx.Error("asset '" + path + "' names unknown asset type '" + typeName + "'");
      return nullptr;
    }
    asset = t->createAsset();
    asset->name = Stem(path);
    asset->path = path;
    reg.ReadFields(*t, asset.get(), doc, local, {"type"});
  } else if (auto* loader = reg.FindExtensionLoader(ext)) {
    // `bytes` is set here: every extension but ".json" was read above or has returned.
    asset = (*loader)(*bytes, local);
    if (asset) {
      asset->name = Stem(path);
      asset->path = path;
    } else if (local.ok()) {
      // A loader that returns null without a reason still leaves the caller an error.
      local.Error("could not be read");
    }
  } else {
    ctx.Error("no loader for asset '" + path + "'");
    return nullptr;
  }
  local.RunDeferred();
  if (asset && local.ok()) asset->OnLoaded(local);
  // Checked again because OnLoaded may add errors of its own; the asset is cached only after this.
  if (!local.ok() || !asset) {
    for (auto& e : local.errors) ctx.errors.push_back(e);
    return nullptr;
  }
  (void)expected;
  cache_[path] = asset;
  return asset;
}

std::shared_ptr<const Data> AssetDb::ParsedFile(const std::string& fullPath, std::string& error,
                                                const DocumentCache::Parser& parse) {
  if (shared_) return parse ? shared_->Get(fullPath, error, parse) : shared_->Get(fullPath, error);
  auto doc = std::make_shared<Data>();
  // Without a `parse` function the error text is that of Data::ParseFile.
  if (!(parse ? parse(fullPath, *doc, error) : Data::ParseFile(fullPath, *doc, error))) return nullptr;
  return doc;
}

std::shared_ptr<const std::string> AssetDb::FileBytes(const std::string& fullPath, std::string& error) {
  if (shared_) return shared_->Bytes(fullPath, error);
  auto bytes = std::make_shared<std::string>();
  if (!ReadFile(fullPath, *bytes, error)) return nullptr;
  return bytes;
}

std::shared_ptr<const Data> AssetDb::SharedDocument(const std::string& path, LoadContext& ctx) {
  if (auto it = documents_.find(path); it != documents_.end()) return it->second;
  if (!SafeAssetPath(path)) {
    ctx.Error("path '" + path + "' is not a relative path inside the asset folder");
    return nullptr;
  }
  std::string error;
  std::shared_ptr<const Data> doc = ParsedFile(FullPath(path), error);
  if (!doc) {
    ctx.Error(error);
    return nullptr;
  }
  // The map's reference keeps the document alive for callers of Document, who hold only a raw
  // pointer.
  return documents_.emplace(path, std::move(doc)).first->second;
}

}  // namespace io
