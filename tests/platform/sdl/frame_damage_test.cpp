// Which screen areas a partial repaint must cover between two frames of quads.
#include "platform/sdl/frame_damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bp::sdl {
namespace {

DrawQuad quad(float x, float y, float size, std::uint64_t serial = 1, Uint8 alpha = 255) {
    DrawQuad q;
    q.textureSerial = serial;
    const SDL_Color tint{255, 255, 255, alpha};
    q.vertices = {SDL_Vertex{{x, y}, tint, {0, 0}}, SDL_Vertex{{x + size, y}, tint, {1, 0}},
                  SDL_Vertex{{x + size, y + size}, tint, {1, 1}}, SDL_Vertex{{x, y + size}, tint, {0, 1}}};
    return q;
}

bool covers(const std::vector<Area>& areas, const Area& wanted) {
    for (const Area& area : areas)
        if (area.x0 <= wanted.x0 && area.y0 <= wanted.y0 && area.x1 >= wanted.x1 && area.y1 >= wanted.y1) return true;
    return false;
}

bool touches(const std::vector<Area>& areas, const Area& spot) {
    for (const Area& area : areas)
        if (area.overlaps(spot)) return true;
    return false;
}

TEST(ChangedAreas, IdenticalFramesChangeNothing) {
    const DrawList frame{quad(0, 0, 100), quad(50, 50, 100, 2), quad(50, 50, 100, 2)};
    EXPECT_TRUE(changedAreas(frame, frame).empty());
}

TEST(ChangedAreas, AQuadThatChangedMarksWhereItWasAndWhereItIs) {
    struct Case {
        std::string name;
        DrawQuad before, after;
    };
    const std::vector<Case> cases{
        {"moved", quad(10, 10, 20), quad(200, 300, 20)},
        {"faded", quad(10, 10, 20), quad(10, 10, 20, 1, 128)},
        {"other texture", quad(10, 10, 20), quad(10, 10, 20, 7)},
    };
    const DrawQuad still = quad(500, 500, 50, 3);
    for (const Case& c : cases) {
        const auto areas = changedAreas({still, c.before}, {still, c.after});
        EXPECT_TRUE(covers(areas, c.before.bounds())) << c.name;
        EXPECT_TRUE(covers(areas, c.after.bounds())) << c.name;
        EXPECT_FALSE(touches(areas, still.bounds())) << c.name;
    }
}

TEST(ChangedAreas, QuadsThatAppearOrVanishAreMarked) {
    const DrawQuad kept = quad(0, 0, 10), added = quad(100, 100, 10, 2), removed = quad(300, 300, 10, 3);
    const auto areas = changedAreas({kept, removed}, {kept, added});
    EXPECT_TRUE(covers(areas, added.bounds()));
    EXPECT_TRUE(covers(areas, removed.bounds()));
    EXPECT_FALSE(touches(areas, kept.bounds()));
}

TEST(ChangedAreas, OneOfTwoIdenticalCopiesVanishingIsMarked) {
    const DrawQuad copy = quad(40, 40, 30, 5, 100);  // half-transparent: two copies look darker than one
    EXPECT_TRUE(covers(changedAreas({copy, copy}, {copy}), copy.bounds()));
}

TEST(ChangedAreas, OverlappingQuadsThatSwapOrderAreMarked) {
    const DrawQuad below = quad(0, 0, 50, 1), above = quad(25, 25, 50, 2);
    const auto areas = changedAreas({below, above}, {above, below});
    EXPECT_TRUE(covers(areas, below.bounds()) || covers(areas, above.bounds()));
}

TEST(ChangedAreas, AQuadLiftedToTheFrontMarksOnlyItself) {
    DrawList before;
    for (int i = 0; i < 10; ++i) before.push_back(quad(100.0f * i, 0, 50, static_cast<std::uint64_t>(i + 1)));
    DrawList after(before.begin() + 1, before.end());
    after.push_back(before.front());
    const auto areas = changedAreas(before, after);
    EXPECT_TRUE(covers(areas, before.front().bounds()));
    for (std::size_t i = 1; i < before.size(); ++i) EXPECT_FALSE(touches(areas, before[i].bounds())) << i;
}

TEST(CoveringAreas, OverlappingAreasJoinAndDistantOnesStayApart) {
    const std::vector<Area> areas{{0, 0, 100, 100}, {10, 10, 110, 110}, {600, 1000, 650, 1050}};
    const auto covering = coveringAreas(areas, 6, 0);
    ASSERT_EQ(covering.size(), 2u);
    for (const Area& area : areas) EXPECT_TRUE(covers(covering, area));
}

TEST(CoveringAreas, ManyAreasBecomeAtMostTheLimitAndStillCoverAll) {
    std::vector<Area> areas;
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>((i * 97) % 700), y = static_cast<float>((i * 31) % 1250);
        areas.push_back({x, y, x + 10, y + 10});
    }
    const auto covering = coveringAreas(areas, 4, 0);
    EXPECT_LE(covering.size(), 4u);
    for (const Area& area : areas) EXPECT_TRUE(covers(covering, area));
}

}  // namespace
}  // namespace bp::sdl
