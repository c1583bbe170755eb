// Aiming, fragment velocities, headings and the touch rule of the play field.
#include <gtest/gtest.h>

#include <cmath>

#include "field_fixture.h"
#include "object/rules.h"

namespace {

// The expected velocity is the unit vector from (200, 630) to the pointer times 20, turned around
// when the pointer lies below. For (100, 400) the offset is (-100, -230) with length 250.8, so 20
// * -100 / 250.8 = -7.9745 and 20 * -230 / 250.8 = -18.3413.
struct AimCase {
    const char* name;
    double mx, my;      // pointer; the start point is the launcher at (200, 630)
    double vx, vy;      // expected velocity
};

class ShotAiming : public ::testing::TestWithParam<AimCase> {};

TEST_P(ShotAiming, FliesAtSpeedTwentyAndNeverDown) {
    const AimCase& c = GetParam();
    double vx = 0, vy = 0;
    AimShot(200, 630, c.mx, c.my, &vx, &vy);
    EXPECT_NEAR(vx, c.vx, 1e-3) << c.name;
    EXPECT_NEAR(vy, c.vy, 1e-3) << c.name;
    // The four-decimal expectations need a tolerance of 1e-3, but the sign of vy and the total
    // speed are checked much more tightly. A level shot may return either zero here, because -0.0
    // <= 0.0 holds.
    EXPECT_LE(vy, 0.0) << c.name;
    EXPECT_NEAR(std::hypot(vx, vy), 20.0, 1e-9) << c.name;
}

// Toward the pointer when it is above; mirrored (directly away) when it is below; level goes right.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotAiming,
    ::testing::Values(AimCase{"above-left, toward it", 100, 400, -7.9745, -18.3413},
                      AimCase{"above-right, toward it", 300, 530, 14.1421, -14.1421},
                      AimCase{"below-right, directly away", 300, 640, -19.9007, -1.9901},
                      AimCase{"below-left, directly away", 100, 640, 19.9007, -1.9901},
                      AimCase{"level on the left still flies right", 100, 630, 20, 0},
                      AimCase{"level on the right", 300, 630, 20, 0},
                      AimCase{"straight above", 200, 100, 0, -20},
                      AimCase{"straight below flies up", 200, 700, 0, -20},
                      AimCase{"on the start point flies up", 200, 630, 0, -20}));

TEST(ShotAiming, LevelPointerOnTheLeftIsANegativeZeroThatDoesNotCountAsNegative) {
    double vx = 0, vy = 0;
    AimShot(200, 630, 50, 630, &vx, &vy);
    EXPECT_EQ(vx, 20.0);
    EXPECT_EQ(vy, 0.0);
}

TEST(Shot, ConstructionReadsThePointerAndSetsItsFields) {
    // The constructor takes no pointer argument, so these globals must be set before the shot is
    // built. The values are those of the first aiming case, which gives the same velocity.
    MouseX = 100;
    MouseY = 400;
    CPlayer shot(1, -1, 77, 200, 630);
    EXPECT_EQ(shot.value, 1.0);
    EXPECT_EQ(shot.subValue, 1.0);
    EXPECT_EQ(shot.color, -1);
    EXPECT_EQ(shot.image, 77);
    EXPECT_EQ(shot.radius, 16);
    EXPECT_NEAR(shot.vx, -7.9745, 1e-3);
    EXPECT_NEAR(shot.vy, -18.3413, 1e-3);
    // One Update adds the velocity once: x goes from 200 to 192.0255 and y from 630 to 611.6587.
    shot.Update();
    EXPECT_NEAR(shot.x, 200 - 7.9745, 1e-3);
    EXPECT_NEAR(shot.y, 630 - 18.3413, 1e-3);
}

// Angles are in radians. The expected velocity is 15 * cos(angle) across and -15 * |sin(angle)|
// down the screen: 20 degrees gives 14.0954 and -5.1303, and -20 degrees gives the same pair.
struct FragmentCase {
    const char* name;
    double angle;
    double vx, vy;
};

class FragmentVelocities : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(FragmentVelocities, SpeedFifteenMirroredAboveTheHorizontal) {
    const FragmentCase& c = GetParam();
    CBomb fragment(10, 20, c.angle, 3, 1, 55);
    EXPECT_NEAR(fragment.vx, c.vx, 1e-3) << c.name;
    EXPECT_NEAR(fragment.vy, c.vy, 1e-3) << c.name;
    // The value of 50 is not passed in: the constructor sets it, and Update counts it down. The 3,
    // 1 and 55 of the call arrive as subValue, color and image.
    EXPECT_EQ(fragment.value, 50.0);
    EXPECT_EQ(fragment.subValue, 3.0);
    EXPECT_EQ(fragment.radius, 12);
    EXPECT_EQ(fragment.color, 1);
    EXPECT_EQ(fragment.image, 55);
}

INSTANTIATE_TEST_SUITE_P(Cases, FragmentVelocities,
                         ::testing::Values(FragmentCase{"+20 degrees", 0.349066, 14.0954, -5.1303},
                                           FragmentCase{"-20 degrees mirrored up", -0.349066, 14.0954, -5.1303},
                                           FragmentCase{"0 is level", 0.0, 15, 0},
                                           FragmentCase{"straight up", kFieldPi / 2, 0, -15},
                                           FragmentCase{"200 degrees mirrored up-left", 3.490659, -14.0954,
                                                        -5.1303}));

// A straight-up fragment rises 15 per Update, so 49 of them take y from 10 to -725 with no stop or
// bounce at the top edge. The value drops by one each time, from 50 to 1.
TEST(Fragment, LivesFiftyMovesAndKeepsGoingOffTheTop) {
    CBomb fragment(240, 10, kFieldPi / 2, 2, 0, -1);
    for (int i = 0; i < 49; ++i) fragment.Update();
    EXPECT_EQ(fragment.value, 1.0);
    EXPECT_NEAR(fragment.y, 10 - 49 * 15, 1e-6);
}

struct DirectionCase {
    const char* name;
    double vx, vy;
    double angle;
};

class Heading : public ::testing::TestWithParam<DirectionCase> {};

// Screen y grows downward, so an upward velocity has a negative vy but a positive angle. The
// results are not folded into one range around zero: down-right gives -π/4, while down-left gives
// 5π/4 rather than -3π/4.
TEST_P(Heading, CountsCounterClockwiseWithYUp) {
    const DirectionCase& c = GetParam();
    EXPECT_NEAR(Direction(c.vx, c.vy), c.angle, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Heading,
    ::testing::Values(DirectionCase{"right", 20, 0, 0}, DirectionCase{"up-right", 10, -10, kFieldPi / 4},
                      DirectionCase{"up-left", -10, -10, 3 * kFieldPi / 4},
                      DirectionCase{"down-right", 10, 10, -kFieldPi / 4},
                      DirectionCase{"down-left", -10, 10, 5 * kFieldPi / 4},
                      DirectionCase{"up, almost vertical", 1e-15, -20, kFieldPi / 2},
                      // Exactly vertical takes the +π branch: straight up reads as straight down.
                      DirectionCase{"exactly up", 0, -20, 3 * kFieldPi / 2},
                      DirectionCase{"exactly down", 0, 20, kFieldPi / 2}));

struct OverlapCase {
    double bx, by;
    int ar, br;
    bool touch;
};

class Touching : public ::testing::TestWithParam<OverlapCase> {};

// The comparison is strict, so circles that just meet do not touch: 31 + 12 = 43 fails at distance
// 43 and passes at 42.99. The offset (30, 40) is 50 away, which 25 + 25 does not exceed but 26 +
// 25 does. Two zero radii on one point give 0 > 0, which is false.
TEST_P(Touching, SumOfRadiiMustExceedTheDistance) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(Overlap(0, 0, c.ar, c.bx, c.by, c.br), c.touch);
    // The same pair with its circles swapped must give the same answer, so callers may pass them
    // in either order.
    EXPECT_EQ(Overlap(c.bx, c.by, c.br, 0, 0, c.ar), c.touch);
}

INSTANTIATE_TEST_SUITE_P(Cases, Touching,
                         ::testing::Values(OverlapCase{43, 0, 31, 12, false}, OverlapCase{42.99, 0, 31, 12, true},
                                           OverlapCase{30, 40, 25, 25, false}, OverlapCase{30, 40, 26, 25, true},
                                           OverlapCase{0, 0, 0, 0, false}));

}  // namespace
