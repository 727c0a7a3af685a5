// epoch-miner: plays the game in a window, or runs it headless for tests, bots and balancing.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/run_options.h"
#include "app/schema_command.h"
#include "bot/recording.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <cstdlib>
#include "app/url_arguments.h"

// The page's query string ("?scene=Game&..."), malloc'ed.
EM_JS(char*, PageQuery, (), {
    var text = location.search || "";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
#endif

#ifndef EM_VERSION
#define EM_VERSION "dev"
#endif

// Builds the option table, parses into one RunOptions and hands that to the run, whose result
// becomes the exit code. Validators return an empty string to accept a value and the message to
// show otherwise; option callbacks throw CLI::ValidationError instead. Both end in the catch
// around cli.parse, so a bad argument stops the program with code 2 before any game starts.
int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // In a browser the command line is the page's address.
    std::vector<std::string> words{"epoch-miner"};
    {
        // PageQuery hands over a malloc'ed buffer, so it is released with std::free, and only
        // after ArgumentsFromQuery has turned it into strings of its own.
        char* query = PageQuery();
        std::string error;
        const std::vector<std::string> asked = em::app::ArgumentsFromQuery(query, &error);
        std::free(query);
        if (!error.empty()) {
            std::fprintf(stderr, "epoch-miner: the page address: %s\n", error.c_str());
            return 2;
        }
        // The program name already sits at index 0, where the parser expects argv[0]; the page's
        // arguments follow it.
        words.insert(words.end(), asked.begin(), asked.end());
    }
    // These point into the strings of words, so words must not grow or change from here until
    // parsing is done: a reallocation would leave argv dangling.
    std::vector<char*> pointers;
    for (std::string& w : words)
        pointers.push_back(w.data());
    argc = static_cast<int>(pointers.size());
    argv = pointers.data();
#endif
    using em::app::RunOptions;
    // The options below bind to fields of o by reference, and the callbacks capture it, so o has
    // to outlive cli.parse. A field whose option is absent keeps its default, and an unset
    // optional lets the run choose.
    RunOptions o;
    CLI::App cli{"Epoch Miner: a 3D runner. Drag to steer, grow through the ages, mine for gems.",
                 "epoch-miner"};
    cli.set_version_flag("--version", std::string("epoch-miner ") + EM_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window at a fixed 1/60 s frame time");
    // Plain messages instead of the library's range dump: what is wrong with the value.
    const CLI::Validator positiveWhole(
        [](const std::string& v) {
            const auto [error, n] = em::app::ParseWhole(v);
            if (!error.empty()) return error;
            if (n <= 0) return "expected a whole number above 0, got '" + v + "'";
            return std::string();
        },
        "N > 0");
    // Same test as positiveWhole plus an upper limit, the one a recording is held to, so a run
    // cannot be asked for more frames than a replay accepts.
    const CLI::Validator frameCount(
        [](const std::string& v) {
            const auto [error, n] = em::app::ParseWhole(v);
            if (!error.empty()) return error;
            if (n <= 0) return "expected a whole number above 0, got '" + v + "'";
            if (n > em::bot::kMaxFrames)
                return "at most " + std::to_string(em::bot::kMaxFrames) +
                       " frames (a day at 60 frames a second), got '" + v + "'";
            return std::string();
        },
        "N > 0");
    // Only the message half of ParseSeed is used; the option itself converts the text into o.seed
    // after this check passes.
    const CLI::Validator seedNumber(
        [](const std::string& v) { return em::app::ParseSeed(v).first; }, "");
    const CLI::Validator positiveSeconds(
        [](const std::string& v) {
            try {
                size_t used = 0;
                // used counts the characters stod consumed, so "5s" (1 of 2) is refused although
                // it starts with a number. "nan" fails every comparison and reaches the last
                // message, while "inf" counts as too large.
                const double s = std::stod(v, &used);
                if (used == v.size() && s > 0.0 && s < 1e9) return std::string();
                if (used == v.size() && s >= 1e9)
                    return "too large a number of seconds (below 1000000000), got '" + v + "'";
            } catch (const std::out_of_range&) {
                return "too large a number of seconds (below 1000000000), got '" + v + "'";
            } catch (...) {
            }
            return "expected a number of seconds above 0, got '" + v + "'";
        },
        "S > 0");
    // Looked up before parsing because the help text quotes it: the sizes and scene names shown
    // there come from this folder, even when --content names another one.
    const std::filesystem::path contentDefault = em::app::DefaultContentDir();
    cli.add_option("--frames", o.frames,
                   "Stop after N frames, at most " + std::to_string(em::bot::kMaxFrames) +
                       " (a day at 60 frames a second; a replay's recorded frames have the "
                       "same limit) (default: 600 headless, 60 with --screenshot, until closed "
                       "in a window)")
        ->check(frameCount);
    cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")
        ->check(positiveSeconds);
    // The default is captured from o.seed at this point, so the help shows the 1 that RunOptions
    // starts with.
    cli.add_option("--seed", o.seed, "Seed of the random numbers (a run is repeatable)")
        ->check(seedNumber)
        ->capture_default_str();
    // Nothing is written to o.saveDir when the option is absent. The empty path is what later
    // tells a chosen folder from a default one, as the browser branch at the end does.
    cli.add_option("--save-dir", o.saveDir,
                   "Folder of the saved progress (default: " + em::app::DefaultSaveDir().string() +
                       "; headless and screenshot runs: a new temporary folder, removed at exit)");
    cli.add_option("--content", o.contentDir,
                   "Folder of the game's content (default: " + contentDefault.string() + ")")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--scene", o.scene,
                   "Scene to start in, by name (default: the first one listed below)");
    cli.add_option("--trace", o.tracePath,
                   "Write what happened as JSON lines to FILE (its folder must exist; - is the "
                   "standard output)");
    cli.add_option("--input", o.inputScript, "Scripted pointer input (JSON) for headless runs")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", o.screenshot,
                   "Write the last frame to FILE.png and exit (its folder must exist)");
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    // A callback rather than a bound field, as one word fills two values. ParseSize leaves both
    // untouched when it fails, so o never holds half a size.
    cli.add_option_function<std::string>(
           "--size",
           [&o](const std::string& v) {
               if (!em::app::ParseSize(v, o.width, o.height))
                   throw CLI::ValidationError("--size",
                                              "expected WIDTHxHEIGHT (64..8192), got '" + v + "'");
           },
           "The run's screen in pixels, WIDTHxHEIGHT, in a window or headless (default: " +
               em::app::DescribeScreenSizes(contentDefault) + ")")
        ->type_name("WxH");
    cli.add_option("--msaa", o.msaa, "Anti-aliasing samples of the 3D pass (0 is off)")
        ->check(CLI::Range(0, 16));
    cli.add_option_function<std::string>(
           "--aa",
           [&o](const std::string& v) {
               // Has no value until ParseAntiAliasing succeeds, so it is copied to o only after
               // the check.
               em::AntiAliasing mode;
               if (!em::ParseAntiAliasing(v, mode))
                   throw CLI::ValidationError("--aa",
                                              "expected fxaa, msaa or off, got '" + v + "'");
               o.antiAliasing = mode;
           },
           "Anti-aliasing of the 3D pass: fxaa (a filter, cheap on software GL), msaa "
           "(multisampling, --msaa samples) or off (default: the project's, fxaa on software GL)")
        ->type_name("MODE");
    cli.add_flag("--no-shadows", o.noShadows, "Draw without sun shadows (faster on slow GL)");
    // The comparison is exact, so "Good" is refused. An empty o.bot means no autopilot, which is
    // why RunOptions::Repeatable tests for that.
    cli.add_option_function<std::string>(
           "--bot",
           [&o](const std::string& v) {
               if (v != "good" && v != "bad" && v != "random")
                   throw CLI::ValidationError("--bot",
                                              "expected good, bad or random, got '" + v + "'");
               o.bot = v;
           },
           "Let the autopilot play instead of the pointer: good, bad or random (seeded); "
           "headless, it plays one level unless --levels says more")
        ->type_name("STYLE");
    // Unlike positiveWhole this lets 0 through, the first level. The ceiling of 1000000, itself
    // allowed, keeps the number well inside the int it is converted to.
    const CLI::Validator levelNumber(
        [](const std::string& v) {
            const auto [error, n] = em::app::ParseWhole(v);
            if (!error.empty()) return error;
            if (n < 0 || n > 1000000) return "expected a level number from 0, got '" + v + "'";
            return std::string();
        },
        "K >= 0");
    cli.add_option_function<int>(
           "--level", [&o](const int& k) { o.level = k; },
           "Start at level K (0-based, as the catalogue counts); the run starts from a fresh "
           "save unless --save-dir is given")
        ->check(levelNumber)
        ->type_name("K");
    cli.add_option_function<int>(
           "--levels", [&o](const int& n) { o.levels = n; },
           "Play N levels in a row, then stop (a win moves on; a loss is tried once more, then "
           "the run moves on)")
        ->check(positiveWhole)
        ->type_name("N");
    cli.add_option("--record", o.recordPath,
                   "Write this session's pointer input, with its seed, as an input script to "
                   "FILE (--input FILE replays it headless)");
    cli.add_flag("--mute", o.mute, "No sound for this run (the stored sound setting is kept)");
    // excludes looks the other option up by name at once, so --headless has to be added before
    // this one.
    cli.add_flag("--watch", o.watch,
                 "Reload the content when one of its files changes, keeping the save and the "
                 "level; errors show on screen and the last good content runs on")
        ->excludes("--headless");
    // Kept out of RunOptions because it replaces the run: when set, main returns right after
    // parsing.
    std::filesystem::path schemaDir;
    cli.add_option("--schema", schemaDir,
                   "Write JSON Schemas of the content files into DIR (made if missing) for a "
                   "text editor, and exit (docs/content-guide.md)")
        ->type_name("DIR");
    std::string footer = "Scenes";
    const std::vector<std::string> scenes = em::app::ListSceneNames(contentDefault);
    if (scenes.empty()) {
        footer += ": none found in " + contentDefault.string();
    } else {
        footer += " (in " + contentDefault.string() + "):";
        // The first name follows a space and the later ones a comma, giving for two scenes "Scenes
        // (in DIR): A, B".
        for (size_t i = 0; i < scenes.size(); ++i)
            footer += (i ? ", " : " ") + scenes[i];
    }
    footer += "\nCtrl-C stops a headless run after the frame in progress, with its summary.";
    cli.footer(footer);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with code 0; a bad argument exits with 2.
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!schemaDir.empty()) return em::app::WriteSchemasCommand(schemaDir);
    // The value alone cannot show this, since --seed 1 equals the default; a replay's own seed
    // yields only to one that was typed.
    o.seedGiven = cli.count("--seed") > 0;
#ifdef __EMSCRIPTEN__
    // The player's progress lives in the page's store; runs that must repeat keep a fresh one.
    if (o.saveDir.empty() && !o.Repeatable()) o.saveDir = em::app::kBrowserSaveDir;
    return em::app::StartBrowserRun(o);
#else
    return em::app::RunGame(o);
#endif
}
