#pragma once
// An engine with an in-memory store and a data folder of its own, removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/files/DataFolder.h"

struct ServicesWorld {
  eng::Engine e;
  eng::Engine::Scope scope{e};
  std::string dataDir;

  ServicesWorld() {
    e.log().SetEchoLevel(eng::LogLevel::Off);
    static int serial = 0;
    dataDir = (std::filesystem::temp_directory_path() /
               ("services_test_" + std::to_string(::getpid()) + "_" + std::to_string(++serial)))
                  .string();
    e.InstallService<eng::DataFolder>(std::make_shared<eng::DataFolder>(dataDir));
    e.InstallService<eng::RandomSource>(std::make_shared<eng::RandomSource>());
  }
  ~ServicesWorld() {
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
};
