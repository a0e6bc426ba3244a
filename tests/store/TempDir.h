/*
 * Gives each test a folder of its own and whole-file helpers for reading and writing raw bytes.
 */
#pragma once
// A fresh folder per test, removed afterwards.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace storetest {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter the folders within one.
    path_ = std::filesystem::temp_directory_path() /
            ("lifesim-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload does not throw on a file system error, which in a destructor would
    // end the program.
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // returning.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace storetest
