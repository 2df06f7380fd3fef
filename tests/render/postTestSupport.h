// Helpers shared by the post stage suites.
#pragma once

#include <gtest/gtest.h>

#include "cpu/PostCPU.h"

namespace posttest {

using ostrel::float3;

// Channel-wise comparison; a tolerance of 0 asks for exact equality.
inline void expectColor(const float* actual, float3 expected, float tol) {
    EXPECT_NEAR(actual[0], expected.x, tol) << "red";
    EXPECT_NEAR(actual[1], expected.y, tol) << "green";
    EXPECT_NEAR(actual[2], expected.z, tol) << "blue";
}

// A record with every overlay and transition off.
inline ostrel::CRTParams neutralParams(int w, int h) {
    ostrel::CRTParams p{};
    p.width = w;
    p.height = h;
    p.transInProg = 1.0f;
    p.transOutProg = 1.0f;
    p.transStrength = 1.0f;
    p.focusCx = 0.5f;
    p.focusCy = 0.5f;
    return p;
}

}  // namespace posttest
