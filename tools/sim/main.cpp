// bobblepip-sim: plays seeded games headless and prints one JSON object: figures of many
// games, one game's transcript, or the check of a transcript.
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/sim/simulation.h"

namespace {

// Turns the command line into SimOptions and then takes one of three routes: check a saved
// transcript, print one game's transcript, or print the figures of many games. Each route prints
// its result as one indented JSON object on stdout, while usage and input errors go to stderr. The
// exit status is 0 on success, 1 when a transcript was replayed but does not bear out its claim,
// and 2 for a bad command line or input that cannot be used.
constexpr int kUsageExitCode = 2;
constexpr int kNotVerifiedExitCode = 1;

std::string readAll(const std::string& path) {
    if (path == "-") return {std::istreambuf_iterator<char>(std::cin), {}};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An exception here means the check could not be made, for example an unopened file, broken JSON
// or a missing key, and gives 2 rather than 1.
int verify(const std::string& path) {
    try {
        const nlohmann::ordered_json report = bp::sim::verifyJson(nlohmann::json::parse(readAll(path)));
        std::cout << report.dump(2) << '\n';
        return report["verified"].get<bool>() ? 0 : kNotVerifiedExitCode;
    } catch (const std::exception& e) {
        std::cerr << "bobblepip-sim: " << path << ": " << e.what() << '\n';
        return kUsageExitCode;
    }
}

}  // namespace

int main(int argc, char** argv) {
    bp::sim::SimOptions options;
    bool transcript = false;
    std::string verifyPath;
    const std::map<std::string, bp::sim::Policy> policies{{"random", bp::sim::Policy::Random},
                                                          {"greedy", bp::sim::Policy::Greedy}};

    CLI::App app{"Plays whole Bobblepip games on the rules engine and reports figures as JSON."};
    app.add_option("--games", options.games, "number of complete games")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--seed", options.seed, "seed of the first game (a decimal uint64, as the online service issues)")
        ->capture_default_str();
    // default_str only sets the text shown in the help; the default in force is
    // SimOptions::policy, so change both together.
    app.add_option("--policy", options.policy, "random: either flick at random; greedy: the flick with more points")
        ->transform(CLI::CheckedTransformer(policies, CLI::ignore_case))
        ->default_str("random");
    app.add_flag("--larger-start", options.largerStart, "start on a 3x3 board instead of 2x2");
    app.add_option("--move-cap", options.moveCap, "moves after which a game is stopped")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    auto* transcriptFlag = app.add_flag("--transcript", transcript,
                                        "with --games 1: print the game's score and transcript (the result endpoint's body)");
    app.add_option("--verify", verifyPath, "replay the transcript in FILE (JSON as --transcript prints it; - for stdin)")
        ->excludes(transcriptFlag);

    try {
        app.parse(argc, argv);
        // games defaults to 100, so --transcript alone is refused too. ValidationError is a
        // ParseError, so throwing inside the try gives it the same message and exit code as a
        // parse failure.
        if (transcript && options.games != 1) throw CLI::ValidationError("--transcript", "needs --games 1");
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as a ParseError with the success code; app.exit prints the help and
        // returns 0.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        std::cerr << "bobblepip-sim: " << e.what() << "\n\n" << app.help();
        return kUsageExitCode;
    }

    if (!verifyPath.empty()) return verify(verifyPath);
    if (transcript) {
        std::cout << bp::sim::transcriptJson(options).dump(2) << '\n';
        return 0;
    }
    std::cout << bp::sim::toJson(options, bp::sim::runSimulation(options)).dump(2) << '\n';
    return 0;
}
