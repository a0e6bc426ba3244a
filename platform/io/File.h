#pragma once
// Whole-file reads for everything the game loads from disk (documents, assets, profiles, scenarios).
#include <cstddef>
#include <string>

namespace io {

// Far above any asset we ship; a document this size already costs hundreds of megabytes as a tree.
inline constexpr size_t kMaxFileBytes = 16u << 20;

// Reads a regular file of at most `maxBytes`. Anything else (a FIFO, a device such as /dev/zero, a folder,
// a larger file) is refused without blocking; the error names the path.
bool ReadFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes = kMaxFileBytes);
// The same for a file already open on `fd` (left open); `path` only names it in the error.
bool ReadOpenFile(int fd, const std::string& path, std::string& out, std::string& error,
                  size_t maxBytes = kMaxFileBytes);

}  // namespace io
