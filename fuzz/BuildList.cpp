// The scene build list, read from a file as the game does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/io/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One scratch file per process, removed when the run ends.
  static const struct Scratch {
    std::string path = "/tmp/fuzz-build-" + std::to_string(getpid()) + ".json";
    ~Scratch() { std::remove(path.c_str()); }
  } scratch;
  const std::string& file = scratch.path;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  io::SceneLibrary library;
  std::string error;
  if (library.LoadBuildList(file, error)) {
    // Every file it names must have stayed inside the asset folder; Document refuses nothing else.
    library.Document("Splash", error);
  }
  return 0;
}
