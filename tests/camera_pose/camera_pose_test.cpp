/*
 * Checks how a numbered motion changes a keyed camera pose, how far apart two poses are, and how
 * much a move adds to the defocus. The motion tests put one keyed pose through cameraPoseAt and
 * compare all seven fields, with a tolerance against reference values and exactly where the pose
 * must come back unchanged. The later tests hand pairs of poses to the other functions, moving
 * fields by known steps so that the sums can be checked by hand.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "camera/CameraPose.h"

using namespace ostrel;

namespace {

// No two values are equal and none is zero, so a swapped or dropped field shows. Zoom is not 1, so
// a factor differs from an offset: motion 3 at time 12.5 gives 1.2 x 1.025 = 1.23, where adding
// 0.025 would give 1.225.
const CameraPose kKeyed{2.0, -3.0, 5.0, 1.2, 0.1, -0.2, 0.3};

void expectPoseNear(const CameraPose& got, const CameraPose& want, double tol) {
    EXPECT_NEAR(got.tiltX, want.tiltX, tol);
    EXPECT_NEAR(got.tiltY, want.tiltY, tol);
    EXPECT_NEAR(got.roll, want.roll, tol);
    EXPECT_NEAR(got.zoom, want.zoom, tol);
    EXPECT_NEAR(got.panX, want.panX, tol);
    EXPECT_NEAR(got.panY, want.panY, tol);
    EXPECT_NEAR(got.dolly, want.dolly, tol);
}

// Exact on purpose: a motion without effect must hand back the same doubles, so even one rounding
// step fails here.
void expectPoseEq(const CameraPose& got, const CameraPose& want) {
    EXPECT_EQ(got.tiltX, want.tiltX);
    EXPECT_EQ(got.tiltY, want.tiltY);
    EXPECT_EQ(got.roll, want.roll);
    EXPECT_EQ(got.zoom, want.zoom);
    EXPECT_EQ(got.panX, want.panX);
    EXPECT_EQ(got.panY, want.panY);
    EXPECT_EQ(got.dolly, want.dolly);
}

struct MotionCase {
    int type;
    double time, speed, amount;
    CameraPose expected;  // kKeyed with the motion applied
};

// Reference values worked out separately in double precision from the motion
// table (p = time x 0.04 x speed), for kKeyed.
const MotionCase kMotionCases[] = {
    {1, 0.0, 1.0, 1.0, {5.365883939231586, -3.0, 5.0, 1.2, 0.12576870748950764, -0.17410371900053379, 0.3}},
    {1, 12.5, 1.0, 1.0, {5.854232741668772, -1.6613618272095274, 5.0, 1.2068848013036197, 0.13005121620561172, -0.17733154737630616, 0.3}},
    {1, -30.0, 2.0, 0.5, {1.1481210698680009, -5.645873420654842, 5.0, 1.184268263056081, 0.09960002666613334, -0.1859551974701937, 0.3}},
    {1, 250.0, 0.7, 1.5, {-3.3007279343209186, -3.0756652263043374, 5.0, 1.2899308470979252, 0.12009928900935431, -0.24498872197615973, 0.3}},
    {2, 0.0, 1.0, 1.0, {10.388351773705036, -3.0, 5.0, 1.240271745242753, 0.1, -0.2, 0.3}},
    {2, 12.5, 1.0, 1.0, {10.8280375132084, 3.927310859126642, 5.0, 1.2491481709269987, 0.1, -0.2, 0.3}},
    {2, -30.0, 2.0, 0.5, {3.5852340497379047, -16.04854720354117, 5.0, 1.195806996500833, 0.1, -0.2, 0.3}},
    {2, 250.0, 0.7, 1.5, {-4.571619756851937, -17.732895562964032, 5.0, 1.298037222807878, 0.1, -0.2, 0.3}},
    {3, 0.0, 1.0, 1.0, {2.0, -3.0, 5.0, 1.2, 0.1, -0.2, 0.3}},
    {3, 12.5, 1.0, 1.0, {2.4647247068414044, -2.221163315382699, 5.0, 1.2299999999999998, 0.1, -0.2, 0.3}},
    {3, -30.0, 2.0, 0.5, {1.2512960045939785, -3.939645473685325, 5.0, 1.2, 0.1, -0.2, 0.3}},
    {3, 250.0, 0.7, 1.5, {-0.1479124862354868, -4.893799913616963, 5.0, 1.8299999999999998, 0.1, -0.2, 0.3}},
    {4, 0.0, 1.0, 1.0, {2.0, -3.0, 5.0, 1.2, 0.1, -0.2, 0.3}},
    {4, 12.5, 1.0, 1.0, {2.0, -2.221163315382699, 5.0, 1.1707317073170733, 0.1, -0.2, 0.3}},
    {4, -30.0, 2.0, 0.5, {2.0, -3.939645473685325, 5.0, 1.2, 0.1, -0.2, 0.3}},
    {4, 250.0, 0.7, 1.5, {2.0, -4.893799913616963, 5.0, 0.7868852459016394, 0.1, -0.2, 0.3}},
    {5, 0.0, 1.0, 1.0, {2.485097842291754, -2.2109083000105247, 5.0, 1.2142799732705154, 0.10213889766414745, -0.1976061114235842, 0.3}},
    {5, 12.5, 1.0, 1.0, {2.1504019175821103, -3.5363657240252833, 5.0, 1.1865352428831584, 0.09714976291327143, -0.19717773469616928, 0.3}},
    {5, -30.0, 2.0, 0.5, {2.233079928549756, -3.646642522201171, 5.0, 1.207197852291242, 0.10077850833636307, -0.19867743326832718, 0.3}},
    {5, 250.0, 0.7, 1.5, {3.5957875426871917, -4.449186617829236, 5.0, 1.219258773257695, 0.10146641107810252, -0.2076351031651767, 0.3}},
    {6, 0.0, 1.0, 1.0, {6.699961457764901, -3.0, 5.0, 1.280781214541558, 0.1, -0.2, 0.3}},
    {6, 12.5, 1.0, 1.0, {7.064971800293339, 2.977525298943968, 5.0, 1.2844406544416438, 0.08505618675264008, -0.2, 0.3}},
    {6, -30.0, 2.0, 0.5, {3.1571929784440913, -16.187693439429463, 5.0, 1.2286653811853947, 0.13296923359857366, -0.2, 0.3}},
    {6, 250.0, 0.7, 1.5, {8.27549964433944, 48.79256199893242, 5.0, 1.327780181083206, -0.029481404997331068, -0.2, 0.3}},
    {7, 0.0, 1.0, 1.0, {2.0, -3.0, 5.0, 1.2, 0.1, -0.2, 0.3}},
    {7, 12.5, 1.0, 1.0, {2.0, -3.0, 5.0, 1.2730742097306866, 0.1, -0.2, 0.3}},
    {7, -30.0, 2.0, 0.5, {2.0, -3.0, 5.0, 1.1301637892945906, 0.1, -0.2, 0.3}},
    {7, 250.0, 0.7, 1.5, {2.0, -3.0, 5.0, 1.204237102922056, 0.1, -0.2, 0.3}},
};

}  // namespace

TEST(CameraPoseAt, EachMotionAtSeveralTimes) {
    for (const MotionCase& c : kMotionCases) {
        SCOPED_TRACE(testing::Message() << "motion " << c.type << " at " << c.time << " speed "
                                        << c.speed << " amount " << c.amount);
        // A table row has the time before speed and amount, while the motion takes type, speed,
        // amount and the time comes last.
        const CameraPose pose = cameraPoseAt(kKeyed, {c.type, c.speed, c.amount}, c.time);
        expectPoseNear(pose, c.expected, 1e-12);
        // Roll and dolly are never touched, not even by rounding.
        EXPECT_EQ(pose.roll, kKeyed.roll);
        EXPECT_EQ(pose.dolly, kKeyed.dolly);
    }
}

TEST(CameraPoseAt, NoMotionReturnsTheKeyedValues) {
    // Motions are numbered 1 to 7, so 0 and 8 are the nearest numbers outside. Speed and amount
    // are not zero, so a motion picked by mistake would move the pose.
    for (int type : {INT_MIN, -1, 0, 8, INT_MAX}) {
        SCOPED_TRACE(type);
        expectPoseEq(cameraPoseAt(kKeyed, {type, 3.0, 2.0}, 37.5), kKeyed);
    }
}

TEST(CameraPoseAt, ZeroAmountMakesEveryMotionANoOp) {
    for (int type = 1; type <= 7; ++type)
        for (double time : {-100.0, 0.0, 1.0, 999.5}) {
            SCOPED_TRACE(testing::Message() << "motion " << type << " at " << time);
            // With amount 1, motions 1, 2, 5 and 6 shift the pose even at time 0, so it is the
            // amount and not the time that has to cancel a motion.
            expectPoseEq(cameraPoseAt(kKeyed, {type, 1.0, 0.0}, time), kKeyed);
        }
}

TEST(CameraPoseAt, PushInAndPullBackRampToTheirLimit) {
    const CameraPose keyed;  // zoom 1
    struct Case {
        double time, factor;
    };
    // S = 1, A = 1: g = min(3, 1 + 0.002 time) for time >= 0, else 1.
    for (Case c : {Case{-50.0, 1.0}, Case{0.0, 1.0}, Case{500.0, 2.0}, Case{1000.0, 3.0},
                   Case{5000.0, 3.0}}) {
        SCOPED_TRACE(c.time);
        // As the keyed zoom is 1, the result is the factor itself: time 500 gives 1 + 0.002 x 500
        // = 2, and time 5000 would give 11 but stops at 3. Pull back divides by the same factor,
        // so its lower limit is 1/3.
        EXPECT_DOUBLE_EQ(cameraPoseAt(keyed, {kCamMotionPushIn, 1.0, 1.0}, c.time).zoom, c.factor);
        EXPECT_DOUBLE_EQ(cameraPoseAt(keyed, {kCamMotionPullBack, 1.0, 1.0}, c.time).zoom,
                         1.0 / c.factor);
    }
}

TEST(CameraPoseAt, PullBackHasNoTiltXTerm) {
    // Push in does move tiltX, from 2.0 to about 2.46 at time 12.5 in the table; pull back must
    // leave it exactly as keyed.
    for (double time : {0.0, 3.0, 77.0})
        EXPECT_EQ(cameraPoseAt(kKeyed, {kCamMotionPullBack, 1.0, 1.0}, time).tiltX, kKeyed.tiltX);
}

TEST(CameraChange, SumsTheAbsoluteDifferenceOfEveryValue) {
    const CameraPose base;
    double CameraPose::*const fields[] = {&CameraPose::tiltX, &CameraPose::tiltY,
                                          &CameraPose::roll,  &CameraPose::zoom,
                                          &CameraPose::panX,  &CameraPose::panY,
                                          &CameraPose::dolly};
    CameraPose all = base;
    // Each field is first moved alone: one left out of the sum would give 0, and one counted twice
    // 0.5. Both argument orders are tried because the difference is absolute.
    for (auto field : fields) {
        CameraPose moved = base;
        moved.*field -= 0.25;
        EXPECT_DOUBLE_EQ(cameraChange(base, moved), 0.25);
        EXPECT_DOUBLE_EQ(cameraChange(moved, base), 0.25);
        all.*field += 0.5;
    }
    EXPECT_DOUBLE_EQ(cameraChange(base, all), 3.5);
    EXPECT_EQ(cameraChange(kKeyed, kKeyed), 0.0);
}

TEST(CameraChange, ShutterMovementThreshold) {
    CameraPose atStart, atEnd;
    EXPECT_FALSE(cameraMovesOverShutter(atStart, atEnd));
    // The limit lies between the two zoom steps tried here: a change of 0.0002 counts as movement,
    // one of 0.00005 does not.
    atEnd.zoom = 1.0002;  // a keyframed zoom change over the shutter
    EXPECT_TRUE(cameraMovesOverShutter(atStart, atEnd));
    atEnd.zoom = 1.00005;
    EXPECT_FALSE(cameraMovesOverShutter(atStart, atEnd));
    // A pose with a NaN in it has to count as standing still.
    atEnd.zoom = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(cameraMovesOverShutter(atStart, atEnd));
}

TEST(ReactiveDefocus, WithoutMotionPassesTheDefocusThrough) {
    CameraPose prev;
    prev.panX = 1.0;  // a move that would boost, were a motion chosen
    for (int type : {0, -1})
        for (double defocus : {0.0, 0.3, 2.0}) {
            // A NaN would spread into any sum it took part in, so equality shows that the last
            // argument is not used. A defocus of 2.0 comes back whole: the 1.5 cap applies only
            // once a motion is chosen.
            EXPECT_EQ(reactiveDefocus(defocus, type, CameraPose{}, prev,
                                      std::numeric_limits<double>::quiet_NaN()),
                      static_cast<float>(defocus));
        }
}

TEST(ReactiveDefocus, BoostFromTheMoveSinceTheLastFrame) {
    CameraPose atT, prev;
    prev.panX = 0.1;
    // Mixed signs show that sizes are summed: signed steps would give 0.05 of pan instead of 0.15,
    // and 1 of tilt instead of 3.
    prev.panY = -0.05;
    prev.zoom = 1.02;
    prev.tiltX = 2.0;
    prev.tiltY = -1.0;
    prev.roll = 30.0;  // roll and dolly do not count
    prev.dolly = 5.0;
    // 0.5 x (8 x 0.15 + 12 x 0.02 + 0.05 x 3) = 0.795
    EXPECT_NEAR(reactiveDefocus(0.1, kCamMotionSlowDrift, atT, prev, 0.5), 0.895f, 1e-6f);
    EXPECT_FLOAT_EQ(reactiveDefocus(0.1, kCamMotionSlowDrift, atT, prev, 0.0), 0.1f);
}

TEST(ReactiveDefocus, ChosenMotionCapsAtOneAndAHalf) {
    const CameraPose still;
    // The cap is on the total, so it works without any movement: 2.0 comes down to 1.5, while 0.3
    // is below the cap and stays.
    EXPECT_FLOAT_EQ(reactiveDefocus(2.0, kCamMotionBreathe, still, still, 0.5), 1.5f);
    EXPECT_FLOAT_EQ(reactiveDefocus(0.3, kCamMotionBreathe, still, still, 0.5), 0.3f);
    CameraPose fast;
    fast.panX = 10.0;
    // The pan alone gives 2 x 8 x 10 = 160, far over the cap.
    EXPECT_FLOAT_EQ(reactiveDefocus(0.0, kCamMotionHandheld, fast, still, 2.0), 1.5f);
    // A non-finite boost still gives a value the renderer can use.
    EXPECT_FLOAT_EQ(reactiveDefocus(0.0, kCamMotionHandheld, fast, still,
                                    std::numeric_limits<double>::quiet_NaN()),
                    1.5f);
}
