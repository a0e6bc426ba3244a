#pragma once
// The kernel's file notifications (inotify), read the same way by every watcher of the process.
#include <sys/inotify.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace io {

// Reads every notification queued on the non-blocking inotify descriptor `fd`, handing each to
// `each(const inotify_event&)` in order. False when the queue could not be read to its end: what was
// missed is then unknown.
template <class Each>
bool ReadNotifications(int fd, const Each& each) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      each(*event);
    }
  }
}

}  // namespace io
