/*
 * Gives the media tests an engine, a temporary asset folder and a component that records the calls
 * made to it. SetUp registers the types, creates the folder and installs an asset database for it
 * as an engine service. A test then puts files there with Write and reads them back with Load or
 * through the engine. A derived fixture that overrides SetUp or TearDown has to call the base
 * method too.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/io/Assets.h"
#include "platform/io/SceneFile.h"
#include "platform/media/Media.h"

namespace media_test {

// Receives animation events by operation name.
struct Receiver : eng::Component {
  std::vector<std::string> calls;
  void Step() { calls.push_back("Step"); }
  void Say(const std::string& s) { calls.push_back("Say:" + s); }
};

// The static local runs its lambda on the first call only, so the global registry gets each type
// once however many tests share the process.
inline void RegisterOnce() {
  static bool done = [] {
    auto& r = io::Registry::Global();
    io::RegisterEngineTypes(r);
    eng::RegisterMediaTypes(r);
    r.Component<Receiver>("Receiver").Op("Step", &Receiver::Step).Op("Say", &Receiver::Say);
    return true;
  }();
  (void)done;
}

// An engine with its own asset folder.
class MediaTest : public ::testing::Test {
 protected:
  eng::Engine e;
  // Declared after the engine, so it is destroyed before it.
  eng::Engine::Scope scope{e};
  std::string root;
  std::shared_ptr<io::AssetDb> assets;
  void SetUp() override {
    RegisterOnce();
    e.log().SetEchoLevel(eng::LogLevel::Error);
    // Process id and test name together keep test runs in parallel processes out of each other's
    // folders.
    root = ::testing::TempDir() + "/media_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(root);
    assets = std::make_shared<io::AssetDb>(root);
    e.InstallService<io::AssetDb>(assets);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void Write(const std::string& rel, const std::string& bytes) {
    // An ofstream creates no folders, so "textures/coin.png" needs "textures" to exist first.
    std::filesystem::create_directories(std::filesystem::path(root + "/" + rel).parent_path());
    std::ofstream(root + "/" + rel, std::ios::binary) << bytes;
  }
  template <class T> std::shared_ptr<T> Load(const std::string& rel, std::string* error = nullptr) {
    return assets->Load<T>(rel, error);
  }
};

}  // namespace media_test
