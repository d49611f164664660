// Easing, punch and jump curves: key points and shape.
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace bp {
namespace {

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

class EaseAt : public ::testing::TestWithParam<EasePoint> {};

TEST_P(EaseAt, GivesTheKnownValue) {
    const EasePoint& c = GetParam();
    EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 1e-5f) << "t = " << c.t;
}

INSTANTIATE_TEST_SUITE_P(KeyPoints, EaseAt,
                         ::testing::Values(EasePoint{Ease::Default, 0.5f, 0.75f},
                                           EasePoint{Ease::Default, 0.25f, 0.4375f},
                                           EasePoint{Ease::Linear, 0.3f, 0.3f},
                                           EasePoint{Ease::OutBack, 0.5f, 1.0876975f},
                                           EasePoint{Ease::OutBounce, 1 / 2.75f, 1.0f},
                                           EasePoint{Ease::OutBounce, 0.5f, 0.765625f},
                                           EasePoint{Ease::OutBounce, 0.2f, 0.3025f},
                                           EasePoint{Ease::InBounce, 0.5f, 0.234375f},
                                           EasePoint{Ease::InBounce, 0.8f, 0.6975f},
                                           // Outside 0..1 the curves hold their ends.
                                           EasePoint{Ease::OutBack, -0.5f, 0.0f},
                                           EasePoint{Ease::OutBounce, 1.5f, 1.0f}));

TEST(Ease, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease e : {Ease::Default, Ease::Linear, Ease::OutBack, Ease::OutBounce, Ease::InBounce}) {
        EXPECT_EQ(applyEase(e, 0), 0.0f);
        EXPECT_EQ(applyEase(e, 1), 1.0f);
    }
}

TEST(Ease, OutBackOvershootsOneBeforeSettling) {
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, applyEase(Ease::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.09f);
    EXPECT_LT(peak, 1.11f);
}

TEST(Ease, BouncesNeverLeaveZeroToOne) {
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        for (Ease e : {Ease::OutBounce, Ease::InBounce, Ease::Default}) {
            EXPECT_GE(applyEase(e, t), 0.0f);
            EXPECT_LE(applyEase(e, t), 1.0f + 1e-6f);
        }
    }
}

std::vector<float> sampled(auto curve, int samples = 2000) {
    std::vector<float> values;
    for (int i = 0; i <= samples; ++i) values.push_back(curve(static_cast<float>(i) / samples));
    return values;
}

int signChanges(const std::vector<float>& values) {
    int changes = 0;
    float last = 0;
    for (float v : values) {
        if (std::abs(v) < 1e-4f) continue;
        if (last != 0 && (v > 0) != (last > 0)) ++changes;
        last = v;
    }
    return changes;
}

struct PunchCase {
    int vibrato;
    float elasticity;
};

class Punch : public ::testing::TestWithParam<PunchCase> {};

TEST_P(Punch, StartsAndEndsAtZero) {
    const auto [vibrato, elasticity] = GetParam();
    EXPECT_EQ(punchCurve(0, vibrato, elasticity), 0.0f);
    EXPECT_EQ(punchCurve(1, vibrato, elasticity), 0.0f);
    EXPECT_NEAR(punchCurve(0.9999f, vibrato, elasticity), 0.0f, 1e-3f);
}

TEST_P(Punch, PeaksNearOneInItsFirstSwingAndDecays) {
    const auto [vibrato, elasticity] = GetParam();
    const std::vector<float> values = sampled([&](float t) { return punchCurve(t, vibrato, elasticity); });
    const auto firstSwing = values.begin() + static_cast<long>(values.size() / static_cast<std::size_t>(vibrato));
    const float earlyPeak = *std::max_element(values.begin(), firstSwing);
    EXPECT_GT(earlyPeak, 0.7f);
    EXPECT_LE(earlyPeak, 1.0f);
    const float latePeak = *std::max_element(values.end() - static_cast<long>(values.size() / 10), values.end());
    EXPECT_LT(latePeak, 0.15f);
}

TEST_P(Punch, SwingsBelowZeroInProportionToElasticity) {
    const auto [vibrato, elasticity] = GetParam();
    const auto lowest = [&](float e) {
        const std::vector<float> values = sampled([&](float t) { return punchCurve(t, vibrato, e); });
        return *std::min_element(values.begin(), values.end());
    };
    EXPECT_LT(lowest(1), -0.2f);
    EXPECT_NEAR(lowest(elasticity), elasticity * lowest(1), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Settings, Punch,
                         ::testing::Values(PunchCase{10, 1.0f}, PunchCase{3, 1.0f}, PunchCase{5, 0.5f},
                                           PunchCase{4, 0.0f}, PunchCase{1, 1.0f}));

TEST(Punch, FullElasticityCrossesZeroTwicePerSwingBetweenTheEnds) {
    for (int vibrato : {1, 3, 10}) {
        EXPECT_EQ(signChanges(sampled([&](float t) { return punchCurve(t, vibrato, 1); })), 2 * vibrato - 1)
            << "vibrato " << vibrato;
    }
}

TEST(Jump, IsZeroAtBothEndsAndOneAtTheTopOfEveryHop) {
    for (int jumps : {1, 2, 3}) {
        EXPECT_EQ(jumpCurve(0, jumps), 0.0f);
        EXPECT_EQ(jumpCurve(1, jumps), 0.0f);
        for (int hop = 0; hop < jumps; ++hop) {
            EXPECT_NEAR(jumpCurve((hop + 0.5f) / jumps, jumps), 1.0f, 1e-5f);
            EXPECT_NEAR(jumpCurve(static_cast<float>(hop) / jumps, jumps), 0.0f, 1e-5f);
        }
    }
}

TEST(Jump, SingleHopIsASymmetricParabolaAboveGround) {
    for (float t : {0.1f, 0.25f, 0.4f}) {
        EXPECT_NEAR(jumpCurve(t, 1), 4 * t * (1 - t), 1e-6f);
        EXPECT_NEAR(jumpCurve(t, 1), jumpCurve(1 - t, 1), 1e-5f);
    }
    for (float v : sampled([](float t) { return jumpCurve(t, 3); })) EXPECT_GE(v, 0.0f);
}

}  // namespace
}  // namespace bp
