#pragma once
// Which files the page may fetch: its own files (the web folder, not its sub-folders), the three.js build
// it imports, and the asset files the game state names (sprite textures). Nothing else, whatever the
// request path says: names are checked segment by segment and the resolved file must stay inside its root.
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace serve {

class WebFiles {
 public:
  WebFiles(std::string webDir, std::string assetsDir);

  // The file for a request path ("/", "/app.js", "/vendor/three.module.js", "/assets/menu/x.png"); false
  // with the status (404 or 403) and a reason otherwise.
  bool Resolve(std::string_view urlPath, std::string& file, std::string& contentType, int& status,
               std::string& reason) const;
  // Asset paths (under the asset folder) that the state has shown to a page; only these are served.
  void Name(const std::string& assetPath);

  const std::string& webDir() const { return webDir_; }

 private:
  std::string webDir_;
  std::string assetsDir_;
  mutable std::mutex mutex_;
  std::set<std::string> named_;
};

// A relative path whose every segment is a plain name (letters, digits, '.', '_', '-', not starting with
// '.'), so it can only name something below the folder it is joined to.
bool PlainRelativePath(std::string_view path);

}  // namespace serve
