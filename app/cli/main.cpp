// The `game` executable: subcommands over one game session.
#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include <fmt/format.h>

#include "app/GameApp.h"
#include "app/autoplay/Player.h"
#include "app/autoplay/Scenario.h"
#include "app/autoplay/Summary.h"
#include "app/serve/Server.h"
#include "platform/store/PrefsTool.h"
#include "state/Keys.h"

namespace {

// Starts the first scene, lets the player run to its end and then summarises engine and result
// together. Only the summary goes to standard output; every diagnostic goes to the error output,
// so --json output stays parseable when piped. A scene that fails to start returns 1 with no
// summary at all.
int RunAutoplay(app::GameApp& game, autoplay::PlayOptions options, bool json) {
  std::string error;
  if (!game.StartScene0(&error)) {
    std::cerr << "game autoplay: " << error << "\n";
    return 1;
  }
  autoplay::Player player(game.engine(), std::move(options));
  autoplay::PlayResult result = player.Run();
  autoplay::Summary summary = autoplay::Summarize(game.engine(), result);
  std::cout << (json ? autoplay::SummaryJson(summary) : autoplay::SummaryText(summary));
  // A stuck run still gets its summary first. This report and the one about failed writes only add
  // detail: the exit code is worked out from the summary alone.
  if (result.stuck) std::cerr << "game autoplay: stuck: " << result.stuckReport << "\n";
  if (summary.failedWrites)
    std::cerr << "game autoplay: " << summary.failedWrites << " settings writes did not reach the disk\n";
  return autoplay::ExitCode(summary);
}

// A fresh data folder for a scenario run, removed afterwards, also when the run is killed: a small
// watcher process waits on a pipe that only closes when this process ends, however it ends.
struct ScratchFolder {
  // Stays empty until mkdtemp has succeeded. main takes an empty path as failure, and the
  // destructor then removes nothing.
  std::string path;
  ScratchFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "lifesim-script-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path = pattern;
    int alive[2];
    // Without a pipe there is no watcher, but the path is already set: the folder is usable and
    // the destructor still removes it on a normal exit.
    if (pipe(alive) != 0) return;
    pid_t watcher = fork();
    if (watcher == 0) {
      // The child has to drop its own copy of the write end. While it held one, the read below
      // would never see end of file and the watcher would outlive the run for good.
      close(alive[1]);
      // Out of the run's process group, so a signal to the group does not reach the watcher first.
      setsid();
      // Lets go of the inherited standard streams. Otherwise a program reading this run's output
      // through a pipe would not see its end until the watcher had exited too.
      int null = open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) dup2(null, fd);
      char byte;
      // Nothing is ever written to the pipe, so read blocks until the last write end closes and
      // then returns 0. Only an interruption by a signal is retried.
      while (read(alive[0], &byte, 1) < 0 && errno == EINTR) {
      }
      std::error_code ec;
      // After a normal exit the destructor has usually removed the folder already; a missing path
      // is no error to remove_all, and the error code form does not throw.
      std::filesystem::remove_all(path, ec);
      // Not exit(): that would flush stream buffers copied from the parent and could print its
      // pending output twice.
      _exit(0);
    }
    close(alive[0]);
    // The write end stays open (and out of any program this one starts) until the process ends.
    fcntl(alive[1], F_SETFD, FD_CLOEXEC);
    // With no child, nobody reads the pipe, and cleaning up is left to the destructor.
    if (watcher < 0) close(alive[1]);
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

// The order matters: parse, check what the chosen command needs, handle prefs without a game, then
// boot and dispatch. Exit code 2 stands for a bad command line, level list or scenario file, 1 for
// a failure while running.
int main(int argc, char** argv) {
  CLI::App cli{"Life-simulation game: headless runner and tools"};
  cli.require_subcommand(1);
  // Global options may also follow the command: game autoplay --seed 3.
  cli.fallthrough();
  // A mistyped command line shows what the commands and options are, not only what was wrong.
  cli.failure_message(CLI::FailureMessage::help);
  app::Options options;
  cli.add_option("--data", options.dataDir, "data folder (settings store, analytics, caches)");
  cli.add_option("--seed", options.seed, "random seed");
  cli.add_option("--device", options.deviceFile, "device profile file");
  cli.add_option("--assets", options.assetsDir, "asset folder");
  cli.add_option("--remote", options.remoteFile, "remote settings template (Firebase Remote Config format) in place of the maker's");
  cli.add_option("--networks", options.networksFile, "behaviour profile of the simulated advertising networks (default: assets/ads/networks.json)");
  std::string webWire = "loopback";
  cli.add_option("--web-host", webWire, "how the game reaches the maker's web host: loopback (HTTP over 127.0.0.1) or in-process (no socket)")
      ->check(CLI::IsMember({"loopback", "in-process"}))
      ->capture_default_str();

  auto* prefs = cli.add_subcommand("prefs", "read and edit the settings store of a data folder");
  std::vector<std::string> prefsArgs;
  bool prefsJson = false;
  prefs->add_flag("--json", prefsJson, "machine-readable output");
  prefs->add_option("args", prefsArgs, "list | get KEY | set KEY TYPE VALUE | delete KEY")->required();

  // A CLI11 validator returns an empty text to accept and a message to refuse. strtod must consume
  // the whole text: "30" passes, while "30s" stops at the s and is refused. "nan" fails v > 0 and
  // "inf" fails the upper bound.
  const CLI::Validator positiveSeconds(
      [](std::string& text) {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        return end != text.c_str() && *end == 0 && v > 0 && v < 1e12 ? std::string() : "must be a number of seconds above 0";
      },
      "SECONDS");
  auto* autoplayCmd = cli.add_subcommand("autoplay", "play the game on the virtual clock, as a player would");
  autoplay::PlayOptions play;
  std::string levels = fmt::format("0-{}", Keys::LastStoryLevel);
  bool autoJson = false;
  // The help text is formatted here, before parsing, while levels still holds the default range.
  autoplayCmd->add_option("--levels", levels,
                          fmt::format("levels to complete: a range or a list ({}, 3,6,9, {}-{})", levels,
                                      Keys::LastStoryLevel, Keys::LastLevel))
      ->capture_default_str();
  autoplayCmd->add_flag("--visit-shops", play.visitShops, "visit the character shop, the pet screen and the reward box");
  autoplayCmd->add_option("--seconds,--max-seconds", play.maxSeconds, "give up after this much simulated time")
      ->check(positiveSeconds)
      ->capture_default_str();
  autoplayCmd->add_option("--stuck-seconds", play.stuckSeconds, "simulated time without progress that counts as stuck")
      ->check(positiveSeconds)
      ->capture_default_str();
  autoplayCmd->add_flag("--close-ads", play.closeAds, "close each full-screen advert as soon as it offers a close (default: watch to the end)");
  autoplayCmd->add_flag("--rewarded", play.pressRewarded, "press the rewarded buttons it sees (double reward)");
  autoplayCmd->add_flag("--json", autoJson, "machine-readable summary");
  bool trace = false;
  autoplayCmd->add_flag("--trace", trace, "print every intent to the error output as it is taken up");

  auto* scriptCmd = cli.add_subcommand("script", "run a scenario file; one JSON line per probe");
  std::string scenarioFile;
  scriptCmd->add_option("file", scenarioFile, "scenario (JSON)")->required();

  auto* validate = cli.add_subcommand("validate", "check that every scene file loads");

  auto* serveCmd = cli.add_subcommand("serve", "play in a browser: run the game in real time and serve its page");
  serve::ServeOptions serveOptions;
  serveCmd->add_option("--host", serveOptions.host, "address to listen on (loopback unless told otherwise)")
      ->capture_default_str();
  serveCmd->add_option("--port", serveOptions.port, "port; another free one is taken when it is in use")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  serveCmd->add_option("--web", serveOptions.webDir, "folder of the page (default: web/ beside the assets)");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // cli.exit prints the help or the error and returns 0 for a plain --help; every other code is
    // folded into 2.
    int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  // IsMember has already limited the text to two values, so whatever is not "in-process" is
  // loopback.
  options.webWire = webWire == "in-process" ? eng::WebHost::Wire::InProcess : eng::WebHost::Wire::Loopback;

  if (*autoplayCmd) {
    std::string error;
    // Parsed before the game boots, so a mistyped list fails at once.
    if (!autoplay::ParseLevels(levels, play.levels, error)) {
      std::cerr << "game autoplay: --levels: " << error << "\n";
      return 2;
    }
    // The one --seed option feeds both the game and the autoplay player.
    play.seed = options.seed;
    if (trace) play.trace = [](const std::string& line) { std::cerr << line << "\n"; };
  }
  autoplay::Scenario scenario;
  // Declared before the game, hence destroyed after it: the folder is not removed while the game
  // object still exists.
  std::unique_ptr<ScratchFolder> scratch;
  if (*scriptCmd) {
    std::string error;
    // Loaded before the scratch folder is made, so an unreadable scenario leaves nothing to clean
    // up.
    if (!autoplay::Scenario::Load(scenarioFile, scenario, error)) {
      std::cerr << "game script: " << error << "\n";
      return 2;
    }
    // Unless told otherwise, a scenario starts from a fresh install.
    if (options.dataDir.empty()) {
      scratch = std::make_unique<ScratchFolder>();
      if (scratch->path.empty()) {
        std::cerr << "game script: cannot create a temporary data folder\n";
        return 1;
      }
      options.dataDir = scratch->path;
    }
  }

  // Works on the store file alone, so no game is constructed or booted for it.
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
    auto errors = game.Validate();
    for (auto& e : errors) std::cerr << e << "\n";
    std::cout << (errors.empty() ? "all scenes load\n" : fmt::format("{} problem(s)\n", errors.size()));
    return errors.empty() ? 0 : 1;
  }
  if (*autoplayCmd) return RunAutoplay(game, play, autoJson);
  if (*serveCmd) return serve::RunServe(game, serveOptions, std::cout, std::cerr);
  if (*scriptCmd) return autoplay::RunScenario(game, scenario, std::cout) == 0 ? 0 : 1;
  // A new subcommand needs its own branch above, or it boots the game and ends here with the usage
  // code.
  return 2;
}
