// bobblepip-sim: plays seeded games headless and prints one JSON object of figures.
#include <iostream>
#include <map>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/sim/simulation.h"

namespace {

constexpr int kUsageExitCode = 2;

}  // namespace

int main(int argc, char** argv) {
    bp::sim::SimOptions options;
    const std::map<std::string, bp::sim::Policy> policies{{"random", bp::sim::Policy::Random},
                                                          {"greedy", bp::sim::Policy::Greedy}};

    CLI::App app{"Plays whole Bobblepip games on the rules engine and reports figures as JSON."};
    app.add_option("--games", options.games, "number of complete games")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--seed", options.seed, "seed of the game's random numbers")->capture_default_str();
    app.add_option("--policy", options.policy, "random: either flick at random; greedy: the flick with more points")
        ->transform(CLI::CheckedTransformer(policies, CLI::ignore_case))
        ->default_str("random");
    app.add_flag("--larger-start", options.largerStart, "start on a 3x3 board instead of 2x2");
    app.add_option("--move-cap", options.moveCap, "moves after which a game is stopped")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        std::cerr << "bobblepip-sim: " << e.what() << "\n\n" << app.help();
        return kUsageExitCode;
    }

    std::cout << bp::sim::toJson(options, bp::sim::runSimulation(options)).dump(2) << '\n';
    return 0;
}
