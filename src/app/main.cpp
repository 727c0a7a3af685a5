// epoch-miner: plays the game in a window, or runs it headless for tests, bots and balancing.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/game_app.h"
#include "app/run_options.h"

#ifndef EM_VERSION
#define EM_VERSION "dev"
#endif

int main(int argc, char** argv) {
    using em::app::RunOptions;
    RunOptions o;
    CLI::App cli{"Epoch Miner: a 3D runner. Drag to steer, grow through the ages, mine for gems.",
                 "epoch-miner"};
    cli.set_version_flag("--version", std::string("epoch-miner ") + EM_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window at a fixed 1/60 s frame time");
    // Plain messages instead of the library's range dump.
    const CLI::Validator positiveWhole(
        [](const std::string& v) {
            try {
                size_t used = 0;
                const long long n = std::stoll(v, &used);
                if (used == v.size() && n > 0) return std::string();
            } catch (...) {
            }
            return "expected a whole number above 0, got '" + v + "'";
        },
        "N > 0");
    const CLI::Validator positiveSeconds(
        [](const std::string& v) {
            try {
                size_t used = 0;
                const double s = std::stod(v, &used);
                if (used == v.size() && s > 0.0 && s < 1e9) return std::string();
            } catch (...) {
            }
            return "expected a number of seconds above 0, got '" + v + "'";
        },
        "S > 0");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(positiveWhole);
    cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")
        ->check(positiveSeconds);
    cli.add_option("--seed", o.seed, "Seed of the random numbers (a run is repeatable)");
    cli.add_option("--save-dir", o.saveDir, "Folder of the saved progress");
    cli.add_option("--content", o.contentDir, "Folder of the game's content")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--scene", o.scene, "Scene to start in (name from the build list)");
    cli.add_option("--trace", o.tracePath, "Write what happened as JSON lines to FILE");
    cli.add_option("--input", o.inputScript, "Scripted pointer input (JSON) for headless runs")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", o.screenshot, "Write the last frame to FILE.png and exit");
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with code 0; a bad argument exits with 2.
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    return em::app::RunGame(o);
}
