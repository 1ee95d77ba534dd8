// The shipped world can be played from "forest_entrance" to every ending by typed
// commands alone, in every language whose world has been translated: the route is
// written once with ids and typed with each language's own item names.
#include <gtest/gtest.h>

#include "shipped_assets.h"
#include "world_route.h"

using namespace vorn;
using namespace vorn::content;

class Walkthrough : public ::testing::TestWithParam<std::string> {};

TEST_P(Walkthrough, ReachesEveryEndingAndANewCycle) {
    const std::string tag = GetParam();
    if (!hasWorldOverlay(tag)) GTEST_SKIP() << "no world overlay assets/data/l10n/" << tag << "/ yet; nothing to play";
    std::unique_ptr<RouteRunner> runner;
    try {
        runner = std::make_unique<RouteRunner>(tag);
    } catch (const std::exception& e) {
        FAIL() << "the " << tag << " world does not load: " << e.what();
    }
    const auto failure = runner->play(mainRoute());
    ASSERT_FALSE(failure) << *failure;
    const GameSession& s = runner->session();
    std::cout << "[" << tag << "] route played: " << runner->fightsWon() << " fights won, score " << s.score
              << ", now in cycle " << s.ngCycle << "\n";
}

INSTANTIATE_TEST_SUITE_P(Languages, Walkthrough, ::testing::ValuesIn(allLanguageTags()),
                         [](const auto& info) { return info.param; });
