/*
 * Reads a whole regular file into a string, up to a byte cap. ReadFile opens the path and closes
 * the descriptor on every return; ReadOpenFile checks type and size on that descriptor, so the
 * file checked is the file read.
 */
#include "platform/io/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace io {

bool ReadFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO with no writer must not wait for one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  return ReadOpenFile(fd, path, out, error, maxBytes);
}

// Reading starts at the descriptor's current offset, and closing it is left to the caller. On
// failure `out` keeps its old contents.
bool ReadOpenFile(int fd, const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    return false;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  std::string text;
  text.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    // The file may grow while it is read: one byte past the cap is enough to refuse it.
    if (got == text.size()) {
      if (text.size() > maxBytes) {
        error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
      }
      // With a cap of 10 and a 10-byte file, the full buffer grows to 11: a read of 0 then
      // confirms the end, while an eleventh byte fills it and the next turn refuses the file.
      text.resize(std::min(maxBytes + 1, text.size() + 4096));
    }
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path + ": " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  out = std::move(text);
  return true;
}

}  // namespace io
