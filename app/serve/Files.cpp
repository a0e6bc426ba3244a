/*
 * Turns a request path into a file on disk and its content type, or into a refusal with a status
 * and reason. Resolve picks the web or asset root from the shape of the path, then demands a known
 * extension and a real location inside that root. Assets must first have been registered through
 * Name. The mutex guards that set, so both methods can be called from different threads.
 */
#include "app/serve/Files.h"

#include <filesystem>

namespace serve {

namespace fs = std::filesystem;

namespace {

// Refusing a leading dot rules out "." and ".." as well as hidden files, and the allowed
// characters include no slash or percent sign.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char ch : name)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' ||
          ch == '-'))
      return false;
  return true;
}

// An empty result means the type is not served, and both callers refuse the file. The match is
// case-sensitive: "x.PNG" has no type.
std::string TypeOf(std::string_view file) {
  auto ends = [&](std::string_view s) { return file.size() >= s.size() && file.substr(file.size() - s.size()) == s; };
  if (ends(".html")) return "text/html; charset=utf-8";
  // Not a text/ type: the HTTP library brotli-compresses those at its slowest setting, seconds for three.js.
  if (ends(".js") || ends(".mjs")) return "application/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".png")) return "image/png";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  return {};
}

// The regular file `relative` under `root`, if it resolves (links followed) to somewhere inside it.
bool Inside(const std::string& root, std::string_view relative, std::string& out) {
  std::error_code ec;
  fs::path base = fs::canonical(root, ec);
  if (ec) return false;
  fs::path file = fs::canonical(base / fs::path(std::string(relative)), ec);
  if (ec || !fs::is_regular_file(file, ec)) return false;
  // Compares whole path components, not characters: with root /a/web, the file /a/web2/x differs
  // at the last root component and is refused.
  auto [end, unused] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (end != base.end()) return false;
  out = file.string();
  return true;
}

}  // namespace

// Empty segments fail PlainName, so "/a", "a//b" and "a/" are all refused. For "menu/x.png" the
// loop checks "menu", then continues at index 5 with "x.png".
bool PlainRelativePath(std::string_view path) {
  if (path.empty() || path.size() > 512) return false;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!PlainName(segment)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

WebFiles::WebFiles(std::string webDir, std::string assetsDir)
    : webDir_(std::move(webDir)), assetsDir_(std::move(assetsDir)) {}

void WebFiles::Name(const std::string& assetPath) {
  if (!PlainRelativePath(assetPath) || TypeOf(assetPath).empty()) return;
  std::lock_guard lock(mutex_);
  named_.insert(assetPath);
}

bool WebFiles::Resolve(std::string_view urlPath, std::string& file, std::string& contentType, int& status,
                       std::string& reason) const {
  // The default for every early return, including a failed Inside check at the end; other refusals
  // overwrite it.
  status = 404;
  reason = "not found";
  if (urlPath.empty() || urlPath.front() != '/') return false;
  std::string_view rest = urlPath.substr(1);
  std::string root, relative;
  if (rest.empty() || rest == "index.html") {
    root = webDir_;
    relative = "index.html";
  } else if (rest == "vendor/three.module.js" || rest == "vendor/three.core.js") {
    // The three.js build the page imports (installed from the lockfile), not the rest of node_modules.
    root = webDir_;
    // Dropping the 7 characters of "vendor/" turns "vendor/three.core.js" into "three.core.js".
    relative = "node_modules/three/build/" + std::string(rest.substr(7));
  } else if (rest.substr(0, 7) == "assets/") {
    std::string asset(rest.substr(7));
    {
      // Held just for the lookup, not during the file system calls below.
      std::lock_guard lock(mutex_);
      if (!named_.count(asset)) {
        status = 403;
        reason = "not an asset the game has shown";
        return false;
      }
    }
    root = assetsDir_;
    relative = asset;
  } else if (PlainName(rest)) {
    root = webDir_;
    relative = std::string(rest);
  } else {
    status = 403;
    reason = "not a file of the page";
    return false;
  }
  contentType = TypeOf(relative);
  if (contentType.empty()) {
    status = 403;
    reason = "not a file of the page";
    return false;
  }
  if (!Inside(root, relative, file)) return false;
  status = 200;
  reason.clear();
  return true;
}

}  // namespace serve
