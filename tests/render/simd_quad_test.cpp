// The CPU's batch read of bilinear footprints picks each lane's own pixels,
// on every instruction set this CPU has.
#include <gtest/gtest.h>

#include "simdQuadProbe.h"

#if defined(OSTREL_QUAD_PROBES)
TEST(SimdQuadRead, EveryLaneReadsItsOwnClampedPixels) {
    const struct {
        const char* name;
        bool available;
        bool (*probe)(char*, int);
    } isas[] = {
        {"sse4.1", __builtin_cpu_supports("sse4.1") != 0, &ostrel::isa_sse4::quadProbeSse4},
        {"avx2", __builtin_cpu_supports("avx2") != 0, &ostrel::isa_avx2::quadProbeAvx2},
        {"avx512f", __builtin_cpu_supports("avx512f") != 0, &ostrel::isa_avx512::quadProbeAvx512},
    };
    for (const auto& isa : isas) {
        if (!isa.available) continue;
        char msg[256] = "";
        EXPECT_TRUE(isa.probe(msg, int(sizeof msg))) << isa.name << ": " << msg;
    }
}
#endif
