// The `game` executable: subcommands over one game session.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>

#include <fmt/format.h>

#include "app/GameApp.h"
#include "platform/store/PrefsTool.h"

namespace {

// Runs the engine for a fixed stretch of simulated time in steps of 1/30 s, with no player acting,
// then reports the scene it ended in and both clocks.
int RunAutoplay(app::GameApp& game, double seconds, bool json) {
  // A steady clock, so a change of the system time cannot distort the figure. Starting the scene
  // is included in the measurement.
  auto wallStart = std::chrono::steady_clock::now();
  game.StartScene0();
  eng::Engine& e = game.engine();
  e.RunFor(seconds, 1.0 / 30.0);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // Lives until the function returns, so the scene and time reads below all happen inside it.
  eng::Engine::Scope scope(e);
  // With no active scene the name is printed as an empty text.
  std::string scene = e.activeScene() ? e.activeScene()->name : "";
  if (json) {
    // Doubled braces are fmt's escape for literal ones; the single pairs are the placeholders.
    std::cout << fmt::format("{{\"scene\": \"{}\", \"simulatedSeconds\": {:.3f}, \"wallSeconds\": {:.3f}}}\n", scene,
                             e.time().unscaledTime, wall);
  } else {
    std::cout << fmt::format("scene: {}\nsimulated: {:.1f} s\nwall: {:.3f} s\n", scene, e.time().unscaledTime, wall);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Life-simulation game: headless runner and tools"};
  cli.require_subcommand(1);
  app::Options options;
  cli.add_option("--data", options.dataDir, "data folder (settings store, analytics, caches)");
  cli.add_option("--seed", options.seed, "random seed");
  cli.add_option("--device", options.deviceFile, "device profile file");
  cli.add_option("--assets", options.assetsDir, "asset folder");

  auto* prefs = cli.add_subcommand("prefs", "read and edit the settings store of a data folder");
  std::vector<std::string> prefsArgs;
  bool prefsJson = false;
  prefs->add_flag("--json", prefsJson, "machine-readable output");
  prefs->add_option("args", prefsArgs, "list | get KEY | set KEY TYPE VALUE | delete KEY")->required();

  auto* autoplay = cli.add_subcommand("autoplay", "play the game on the virtual clock");
  // Used when --seconds is absent: CLI11 leaves the variable untouched then.
  double seconds = 12;
  bool autoJson = false;
  autoplay->add_option("--seconds", seconds, "simulated seconds to run");
  autoplay->add_flag("--json", autoJson, "machine-readable summary");

  auto* validate = cli.add_subcommand("validate", "check that every scene file loads");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help keeps exit code 0; every parse error becomes 2, apart from the 1 used for
    // failures at run time.
    int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }

  // Handled before the game is constructed, so editing the store needs no successful boot.
  if (*prefs) {
    std::string dir = options.dataDir.empty() ? eng::DefaultDataDir() : options.dataDir;
    return eng::RunPrefsTool(eng::StoreFileIn(dir), prefsArgs, prefsJson, std::cout, std::cerr);
  }

  app::GameApp game(options);
  std::string error;
  if (!game.Boot(error)) {
    std::cerr << "game: " << error << "\n";
    return 1;
  }
  if (*validate) {
    // Problems go to the error output one per line, the verdict to standard output; a single
    // problem makes the exit code 1.
    auto errors = game.scenes().Validate();
    for (auto& e : errors) std::cerr << e << "\n";
    std::cout << (errors.empty() ? "all scenes load\n" : fmt::format("{} problem(s)\n", errors.size()));
    return errors.empty() ? 0 : 1;
  }
  if (*autoplay) return RunAutoplay(game, seconds, autoJson);
  return 2;
}
