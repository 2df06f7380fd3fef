// The CPU's lane types for the shared screen maths: a batch of pixels side
// by side, one per SIMD lane, on the instruction set this translation unit is
// built for (OSTREL_XSIMD_ARCH, in its own OSTREL_ISA_NAMESPACE). Each
// operation is the scalar one in every lane, bit for bit: IEEE add,
// subtract, multiply, divide, sqrt, floor and trunc are exact per lane;
// min and max are selects with the scalar helpers' NaN rules, never the
// instruction set's min and max (which return the second operand on NaN);
// the float to int conversion truncates and gives the most negative int for
// NaN and out-of-range values, as crtFloorToInt documents. Only what the
// shared maths needs exists: anything else fails to compile.
//
// The lanes of a batch hold pixels in the order the in-register 4 x 4
// transposes leave them (laneOffsets), so that whole rows load and store
// without shuffles across 128-bit blocks; no result depends on lane order.
//
// Include this before any other header of the shared maths in a per-ISA
// translation unit.
#pragma once

#if !defined(OSTREL_ISA_NAMESPACE) || !defined(OSTREL_XSIMD_ARCH)
#error "Lanes.h belongs to a translation unit built for one instruction set"
#endif

#include <xsimd/xsimd.hpp>

#include <cstdint>

#include "shared/post.h"

CRT_MATHS_BEGIN

namespace lanes {
typedef xsimd::OSTREL_XSIMD_ARCH Arch;
typedef xsimd::batch<float, Arch> FB;
typedef xsimd::batch<double, Arch> DB;
typedef xsimd::batch<std::int32_t, Arch> IB;
typedef xsimd::batch<std::uint32_t, Arch> UB;
typedef xsimd::batch_bool<float, Arch> MB;
typedef xsimd::batch_bool<std::int32_t, Arch> MIB;
}  // namespace lanes

// Pixels per batch.
constexpr int kLanes = int(lanes::FB::size);
static_assert(kLanes == 4 || kLanes == 8 || kLanes == 16, "a batch holds whole 4 x 4 blocks");

struct LaneMask {
    lanes::MB m;
};
struct LaneMaskI {
    lanes::MIB m;
};

struct LaneF {
    lanes::FB v;
    LaneF() = default;
    LaneF(float s) : v(s) {}  // a record value or a constant in every lane
    explicit LaneF(lanes::FB b) : v(b) {}
};

struct LaneI {
    lanes::IB v;
    LaneI() = default;
    LaneI(int s) : v(s) {}
    explicit LaneI(lanes::IB b) : v(b) {}
};

// Unsigned 32-bit lanes, for hash keys (products wrap, shifts are logical)
// and post-stage coordinates.
struct LaneU {
    lanes::UB v;
    LaneU() = default;
    LaneU(uint s) : v(s) {}
    explicit LaneU(lanes::UB b) : v(b) {}
};

inline LaneU operator+(LaneU a, LaneU b) { return LaneU(a.v + b.v); }
inline LaneU operator*(LaneU a, LaneU b) { return LaneU(a.v * b.v); }
inline LaneU operator^(LaneU a, LaneU b) { return LaneU(a.v ^ b.v); }
inline LaneU operator>>(LaneU a, int n) { return LaneU(a.v >> n); }
inline LaneU& operator^=(LaneU& a, LaneU b) { return a = a ^ b; }
inline LaneU& operator*=(LaneU& a, LaneU b) { return a = a * b; }

inline LaneF operator+(LaneF a, LaneF b) { return LaneF(a.v + b.v); }
inline LaneF operator-(LaneF a, LaneF b) { return LaneF(a.v - b.v); }
inline LaneF operator*(LaneF a, LaneF b) { return LaneF(a.v * b.v); }
inline LaneF operator/(LaneF a, LaneF b) { return LaneF(a.v / b.v); }
inline LaneF operator-(LaneF a) { return LaneF(-a.v); }
inline LaneF& operator+=(LaneF& a, LaneF b) { return a = a + b; }
inline LaneF& operator-=(LaneF& a, LaneF b) { return a = a - b; }
inline LaneF& operator*=(LaneF& a, LaneF b) { return a = a * b; }
inline LaneF& operator/=(LaneF& a, LaneF b) { return a = a / b; }
inline LaneMask operator<(LaneF a, LaneF b) { return {a.v < b.v}; }
inline LaneMask operator<=(LaneF a, LaneF b) { return {a.v <= b.v}; }
inline LaneMask operator>(LaneF a, LaneF b) { return {a.v > b.v}; }
inline LaneMask operator>=(LaneF a, LaneF b) { return {a.v >= b.v}; }
inline LaneMask operator==(LaneF a, LaneF b) { return {a.v == b.v}; }
// Unordered, as in C++: true when either is NaN (xsimd's is ordered on AVX).
inline LaneMask operator!=(LaneF a, LaneF b) { return {!(a.v == b.v)}; }
inline LaneMask operator&&(LaneMask a, LaneMask b) { return {a.m & b.m}; }
inline LaneMask operator||(LaneMask a, LaneMask b) { return {a.m | b.m}; }
inline LaneMask operator!(LaneMask a) { return {!a.m}; }

inline LaneI operator+(LaneI a, LaneI b) { return LaneI(a.v + b.v); }
inline LaneI operator-(LaneI a, LaneI b) { return LaneI(a.v - b.v); }
inline LaneI operator*(LaneI a, LaneI b) { return LaneI(a.v * b.v); }
inline LaneMaskI operator<(LaneI a, LaneI b) { return {a.v < b.v}; }
inline LaneMaskI operator==(LaneI a, LaneI b) { return {a.v == b.v}; }

// Whether any lane, or every lane, of a mask is set.
inline bool crtAny(LaneMask m) { return xsimd::any(m.m); }
inline bool crtAll(LaneMask m) { return xsimd::all(m.m); }

inline LaneF crtSelect(LaneMask c, LaneF a, LaneF b) { return LaneF(xsimd::select(c.m, a.v, b.v)); }
inline LaneI crtSelect(LaneMaskI c, LaneI a, LaneI b) { return LaneI(xsimd::select(c.m, a.v, b.v)); }

inline LaneF floor(LaneF v) { return LaneF(xsimd::floor(v.v)); }
inline LaneF trunc(LaneF v) { return LaneF(xsimd::trunc(v.v)); }
inline LaneF sqrt(LaneF v) { return LaneF(xsimd::sqrt(v.v)); }
inline LaneF abs(LaneF v) { return LaneF(xsimd::abs(v.v)); }

// The conversions of primitives.h; crtIntOf truncates (cvttps), so a NaN or
// out-of-range lane gives the most negative int.
inline LaneI crtIntOf(LaneF v) { return LaneI(xsimd::to_int(v.v)); }
inline LaneF crtFloatOf(LaneI v) { return LaneF(xsimd::to_float(v.v)); }
inline LaneU crtUintOf(LaneI v) { return LaneU(xsimd::bitwise_cast<lanes::UB>(v.v)); }

// float of an unsigned lane, rounded to nearest as the scalar conversion
// rounds: both 16-bit halves convert exactly, so their sum rounds once.
inline LaneF crtFloatOfU(LaneU v) {
    const lanes::IB hi = xsimd::bitwise_cast<lanes::IB>(v.v >> 16);
    const lanes::IB lo = xsimd::bitwise_cast<lanes::IB>(v.v & lanes::UB(0xFFFFu));
    return LaneF(xsimd::to_float(hi) * lanes::FB(65536.0f) + xsimd::to_float(lo));
}


// The C library's powf in each lane.
inline LaneF pow(LaneF a, float b) {
    alignas(64) float f[kLanes];
    a.v.store_aligned(f);
    for (int i = 0; i < kLanes; ++i) f[i] = std::pow(f[i], b);
    return LaneF(lanes::FB::load_aligned(f));
}

// The scalar helpers' rules, lane by lane (see primitives.h and compat_cpp.h).
inline LaneF fmax(LaneF a, LaneF b) { return crtSelect(a < b || a != a, b, a); }
inline LaneF crtMin(LaneF a, LaneF b) { return crtSelect(b < a, b, a); }
inline LaneF crtMax(LaneF a, LaneF b) { return crtSelect(a < b, b, a); }
inline LaneI crtMinI(LaneI a, LaneI b) { return crtSelect(b < a, b, a); }
inline LaneI crtMaxI(LaneI a, LaneI b) { return crtSelect(a < b, b, a); }
inline LaneF crtClamp(LaneF v, LaneF lo, LaneF hi) { return crtMin(crtMax(v, lo), hi); }
inline LaneI crtClampI(LaneI v, LaneI lo, LaneI hi) { return crtMinI(crtMaxI(v, lo), hi); }
CRT_HOT_INLINE LaneF crtClampSampleAxis(LaneF v, int size) {
    LaneF hi = float(size);
    return crtSelect(!(v >= -1.0f), LaneF(-1.0f), crtSelect(v > hi, hi, v));
}

// Vectors of lanes, with Metal's component names and element-wise operators.
struct LaneF2 {
    LaneF x, y;
    LaneF2() = default;
    explicit LaneF2(LaneF s) : x(s), y(s) {}
    LaneF2(LaneF x_, LaneF y_) : x(x_), y(y_) {}
    LaneF2(float2 v) : x(v.x), y(v.y) {}  // a record vector in every lane
};

struct LaneF3 {
    LaneF x, y, z;
    LaneF3() = default;
    explicit LaneF3(LaneF s) : x(s), y(s), z(s) {}
    LaneF3(LaneF x_, LaneF y_, LaneF z_) : x(x_), y(y_), z(z_) {}
    LaneF3(float3 v) : x(v.x), y(v.y), z(v.z) {}  // a record vector in every lane
};

struct LaneF4 {
    LaneF x, y, z, w;
    LaneF4() = default;
    explicit LaneF4(LaneF s) : x(s), y(s), z(s), w(s) {}
    LaneF4(LaneF x_, LaneF y_, LaneF z_, LaneF w_) : x(x_), y(y_), z(z_), w(w_) {}
    LaneF4(LaneF3 v, LaneF w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
};

#define OSTREL_LANE_VEC_OPS(V, EACH)                                         \
    inline V operator+(V a, V b) { return V(EACH(a, +, b)); }                \
    inline V operator-(V a, V b) { return V(EACH(a, -, b)); }                \
    inline V operator*(V a, V b) { return V(EACH(a, *, b)); }                \
    inline V operator/(V a, V b) { return V(EACH(a, /, b)); }                \
    inline V operator+(V a, LaneF s) { return a + V(s); }                    \
    inline V operator-(V a, LaneF s) { return a - V(s); }                    \
    inline V operator*(V a, LaneF s) { return a * V(s); }                    \
    inline V operator/(V a, LaneF s) { return a / V(s); }                    \
    inline V operator+(LaneF s, V a) { return V(s) + a; }                    \
    inline V operator-(LaneF s, V a) { return V(s) - a; }                    \
    inline V operator*(LaneF s, V a) { return V(s) * a; }                    \
    inline V operator/(LaneF s, V a) { return V(s) / a; }                    \
    inline V& operator+=(V& a, V b) { return a = a + b; }                    \
    inline V& operator+=(V& a, LaneF s) { return a = a + s; }                \
    inline V& operator*=(V& a, LaneF s) { return a = a * s; }                \
    inline V crtMix(V a, V b, LaneF t) { return a + (b - a) * t; }

#define OSTREL_LANE_EACH2(a, op, b) (a).x op (b).x, (a).y op (b).y
#define OSTREL_LANE_EACH3(a, op, b) (a).x op (b).x, (a).y op (b).y, (a).z op (b).z
#define OSTREL_LANE_EACH4(a, op, b) \
    (a).x op (b).x, (a).y op (b).y, (a).z op (b).z, (a).w op (b).w

OSTREL_LANE_VEC_OPS(LaneF2, OSTREL_LANE_EACH2)
OSTREL_LANE_VEC_OPS(LaneF3, OSTREL_LANE_EACH3)
OSTREL_LANE_VEC_OPS(LaneF4, OSTREL_LANE_EACH4)

#undef OSTREL_LANE_VEC_OPS
#undef OSTREL_LANE_EACH2
#undef OSTREL_LANE_EACH3
#undef OSTREL_LANE_EACH4

inline LaneF crtMix(LaneF a, LaneF b, LaneF t) { return a + (b - a) * t; }

inline LaneF3 crtSelect(LaneMask c, LaneF3 a, LaneF3 b) {
    return LaneF3(crtSelect(c, a.x, b.x), crtSelect(c, a.y, b.y), crtSelect(c, a.z, b.z));
}

// floor, then the conversion: NaN and out-of-range lanes give the most
// negative int, as crtFloorToInt does.
inline LaneI crtFloorToInt(LaneF v) { return crtIntOf(floor(v)); }

// The C library's log2f in each lane: no vector version is proven to give
// its bits.
inline LaneF log2(LaneF v) {
    alignas(64) float f[kLanes];
    v.v.store_aligned(f);
    for (int i = 0; i < kLanes; ++i) f[i] = std::log2(f[i]);
    return LaneF(lanes::FB::load_aligned(f));
}

template <> struct Lanes<LaneF> {
    typedef LaneF F;
    typedef LaneI I;
    typedef LaneMask B;
    typedef LaneF2 F2;
    typedef LaneF3 F3;
    typedef LaneF4 F4;
};
template <> struct Lanes<LaneI> : Lanes<LaneF> {};
template <> struct Lanes<LaneF2> : Lanes<LaneF> {};
template <> struct Lanes<LaneF3> : Lanes<LaneF> {};
template <> struct Lanes<LaneF4> : Lanes<LaneF> {};
template <> struct Lanes<LaneU> : Lanes<LaneF> {};

// hashU and hash01 (primitives.h) in each lane.
inline LaneU hashU(LaneU x) { return crtHashSteps(x); }
inline LaneF hash01(LaneU x) { return crtHash01Of(x); }


// Lane i = 4j + k (128-bit block j, element k) holds pixel k * kLanes / 4 + j
// of a run of kLanes pixels: where the 4 x 4 transposes of loadRun put it.
struct LaneOffsetTable {
    alignas(64) std::int32_t at[kLanes];
    constexpr LaneOffsetTable() : at() {
        for (int i = 0; i < kLanes; ++i) at[i] = (i % 4) * (kLanes / 4) + i / 4;
    }
};
constexpr LaneOffsetTable kLaneOffsets;
CRT_HOT_INLINE LaneI laneOffsets() { return LaneI(lanes::IB::load_aligned(kLaneOffsets.at)); }

// Transposes four 4 x 4 blocks within each 128-bit block: four batches of
// interleaved RGBA pixels become the r, g, b and a batches, and back.
CRT_HOT_INLINE void transpose4x4(lanes::FB& a, lanes::FB& b, lanes::FB& c, lanes::FB& d) {
    using lanes::DB;
    using lanes::FB;
    DB t0 = xsimd::bitwise_cast<DB>(xsimd::zip_lo(a, b));
    DB t1 = xsimd::bitwise_cast<DB>(xsimd::zip_hi(a, b));
    DB t2 = xsimd::bitwise_cast<DB>(xsimd::zip_lo(c, d));
    DB t3 = xsimd::bitwise_cast<DB>(xsimd::zip_hi(c, d));
    a = xsimd::bitwise_cast<FB>(xsimd::zip_lo(t0, t2));
    b = xsimd::bitwise_cast<FB>(xsimd::zip_hi(t0, t2));
    c = xsimd::bitwise_cast<FB>(xsimd::zip_lo(t1, t3));
    d = xsimd::bitwise_cast<FB>(xsimd::zip_hi(t1, t3));
}

// The kLanes pixels starting at px (packed RGBA), in lane order.
CRT_HOT_INLINE LaneF4 loadRun(const float* px) {
    lanes::FB a = lanes::FB::load_unaligned(px);
    lanes::FB b = lanes::FB::load_unaligned(px + kLanes);
    lanes::FB c = lanes::FB::load_unaligned(px + 2 * kLanes);
    lanes::FB d = lanes::FB::load_unaligned(px + 3 * kLanes);
    transpose4x4(a, b, c, d);
    return LaneF4(LaneF(a), LaneF(b), LaneF(c), LaneF(d));
}

// Stores the lanes as kLanes packed RGBA pixels starting at px.
CRT_HOT_INLINE void storeRun(float* px, LaneF4 c) {
    lanes::FB a = c.x.v, b = c.y.v, d = c.z.v, e = c.w.v;
    transpose4x4(a, b, d, e);
    a.store_unaligned(px);
    b.store_unaligned(px + kLanes);
    d.store_unaligned(px + 2 * kLanes);
    e.store_unaligned(px + 3 * kLanes);
}

// storeRun with stores that bypass the caches, for px on a whole batch of
// 64-byte lines: a full-frame image written once is not read back soon
// enough for the lines to still be there, and the caches need not fetch them
// first. The pass ends with streamFence.
CRT_HOT_INLINE void streamRun(float* px, LaneF4 c) {
    lanes::FB a = c.x.v, b = c.y.v, d = c.z.v, e = c.w.v;
    transpose4x4(a, b, d, e);
#if defined(__AVX512F__)
    _mm512_stream_ps(px, a);
    _mm512_stream_ps(px + kLanes, b);
    _mm512_stream_ps(px + 2 * kLanes, d);
    _mm512_stream_ps(px + 3 * kLanes, e);
#elif defined(__AVX2__)
    _mm256_stream_ps(px, a);
    _mm256_stream_ps(px + kLanes, b);
    _mm256_stream_ps(px + 2 * kLanes, d);
    _mm256_stream_ps(px + 3 * kLanes, e);
#else
    _mm_stream_ps(px, a);
    _mm_stream_ps(px + kLanes, b);
    _mm_stream_ps(px + 2 * kLanes, d);
    _mm_stream_ps(px + 3 * kLanes, e);
#endif
}

// Orders the streamed stores before whatever follows, on any thread.
inline void streamFence() { _mm_sfence(); }

// Lanes whose pixels are not one run: each pixel is copied to where
// loadRun expects that lane's pixel. Out of line, to keep the run path small.
__attribute__((noinline)) inline LaneF4 loadScattered(const float* img, const std::int32_t* xs,
                                                     const std::int32_t* ys, int w) {
    alignas(64) float run[4 * kLanes];
    for (int i = 0; i < kLanes; ++i) {
        const float* px = img + (PxIndex(ys[i]) * PxIndex(w) + PxIndex(xs[i])) * 4;
        float* slot = run + ((i % 4) * (kLanes / 4) + i / 4) * 4;
        slot[0] = px[0];
        slot[1] = px[1];
        slot[2] = px[2];
        slot[3] = px[3];
    }
    return loadRun(run);
}

// Lanes reading pixels of one row within one batch's width of each other
// (a level sampled at a finer frame, a halving): the run from the leftmost
// (or the row's last run) loaded once, then each lane's pixel picked out of
// it by a permute. Only where the instruction set permutes across the whole
// register by a run-time index (AVX2, AVX-512), which xsimd 8 does not wrap.
#if defined(__AVX512F__)
inline lanes::FB permuteLanes(lanes::FB v, lanes::IB i) { return _mm512_permutexvar_ps(i, v); }
#define OSTREL_LANES_PERMUTE 1
#elif defined(__AVX2__)
inline lanes::FB permuteLanes(lanes::FB v, lanes::IB i) { return _mm256_permutevar8x32_ps(v, i); }
#define OSTREL_LANES_PERMUTE 1
#else
#define OSTREL_LANES_PERMUTE 0
#endif

// The lane overload of loadPx (primitives.h): each lane's pixel, inside the
// image. A run of neighbours on one row, the common case, is one load and a
// transpose; pixels of one row close together one load, a transpose and a
// permute; anything else reads lane by lane.
CRT_HOT_INLINE LaneF4 loadPx(const float* img, LaneI x, LaneI y, int w) {
    alignas(64) std::int32_t xs[kLanes];
    alignas(64) std::int32_t ys[kLanes];
    x.v.store_aligned(xs);
    y.v.store_aligned(ys);
    if constexpr (kLanes == 4) {
        // A batch one pixel per 128-bit lane: four loads and the transpose
        // wherever the pixels are, as cheap as any test of where they are.
        lanes::FB p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = lanes::FB::load_unaligned(img + (PxIndex(ys[i]) * PxIndex(w) + PxIndex(xs[i])) * 4);
        transpose4x4(p[0], p[1], p[2], p[3]);
        return LaneF4(LaneF(p[0]), LaneF(p[1]), LaneF(p[2]), LaneF(p[3]));
    }
    const bool oneRow = xsimd::all(y.v == lanes::IB(ys[0]));
    const float* row = img + PxIndex(ys[0]) * PxIndex(w) * 4;
    if (oneRow && xsimd::all(x.v == (LaneI(xs[0]) + laneOffsets()).v))
        return loadRun(row + PxIndex(xs[0]) * 4);
#if OSTREL_LANES_PERMUTE
    if (oneRow && w >= kLanes) {
        // Lane 0 holds the run's first pixel: where rising positions start.
        const std::int32_t start = xs[0] > w - kLanes ? w - kLanes : xs[0];
        if (xsimd::all(x.v >= lanes::IB(start)) && xsimd::all(x.v < lanes::IB(start + kLanes))) {
            // Pixel start + d sits in lane 4 * (d % (kLanes / 4)) + d / (kLanes / 4).
            constexpr int quarter = kLanes / 4;
            constexpr int shift = quarter == 2 ? 1 : 2;
            const lanes::IB d = x.v - lanes::IB(start);
            const lanes::IB at = ((d & lanes::IB(quarter - 1)) << 2) | (d >> shift);
            const LaneF4 r = loadRun(row + PxIndex(start) * 4);
            return LaneF4(LaneF(permuteLanes(r.x.v, at)), LaneF(permuteLanes(r.y.v, at)),
                          LaneF(permuteLanes(r.z.v, at)), LaneF(permuteLanes(r.w.v, at)));
        }
    }
#endif
    return loadScattered(img, xs, ys, w);
}

// The value of lane 0.
CRT_HOT_INLINE int firstLane(lanes::IB v) {
#if defined(__AVX512F__)
    return _mm_cvtsi128_si32(_mm512_castsi512_si128(v));
#elif defined(__AVX2__)
    return _mm_cvtsi128_si32(_mm256_castsi256_si128(v));
#else
    return _mm_cvtsi128_si32(v);
#endif
}

#if OSTREL_LANES_PERMUTE
// The smallest and the largest lane.
#if defined(__AVX512F__)
inline int laneMin(lanes::IB v) { return _mm512_reduce_min_epi32(v); }
inline int laneMax(lanes::IB v) { return _mm512_reduce_max_epi32(v); }
#else
inline int laneMin(lanes::IB v) {
    __m256i m = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    m = _mm256_min_epi32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm256_min_epi32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm256_cvtsi256_si32(m);
}
inline int laneMax(lanes::IB v) {
    __m256i m = _mm256_max_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    m = _mm256_max_epi32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm256_max_epi32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm256_cvtsi256_si32(m);
}
#endif

// The most rows one quad read loads windows of: a batch along a row of a
// strongly bulged frame's corner crosses up to five source rows.
constexpr int kMaxWindowRows = 6;

// One run of a row, or two side by side: pixels start .. start + kLanes - 1,
// or start .. start + 2 kLanes - 1.
template <bool Wide>
struct RowWindow {
    LaneF4 lo, hi;
};

template <bool Wide>
CRT_HOT_INLINE RowWindow<Wide> loadWindow(const float* row, int start) {
    RowWindow<Wide> win;
    win.lo = loadRun(row + PxIndex(start) * 4);
    if (Wide) win.hi = loadRun(row + PxIndex(start + kLanes) * 4);
    return win;
}

// Where pixel start + d of a window sits, as an index over its runs:
// lane 4 * (d % (kLanes / 4)) + d / (kLanes / 4) of run d / kLanes.
CRT_HOT_INLINE lanes::IB windowIndex(lanes::IB d) {
    constexpr int quarter = kLanes / 4;
    constexpr int shift = quarter == 2 ? 1 : 2;
    const lanes::IB q = d & lanes::IB(kLanes - 1);
    return ((q & lanes::IB(quarter - 1)) << 2) | (q >> shift) | (d & lanes::IB(kLanes));
}

// Each lane's pixel out of a window, by its windowIndex.
template <bool Wide>
CRT_HOT_INLINE lanes::FB pickFromWindow(lanes::FB lo, lanes::FB hi, lanes::IB at) {
    if (!Wide) return permuteLanes(lo, at);
#if defined(__AVX512F__)
    return _mm512_permutex2var_ps(lo, at, hi);
#else
    // The permute reads the index's low three bits; bit 3 names the run.
    const __m256 fromHi = _mm256_castsi256_ps(_mm256_slli_epi32(at, 28));
    return _mm256_blendv_ps(permuteLanes(lo, at), permuteLanes(hi, at), fromHi);
#endif
}

template <bool Wide>
CRT_HOT_INLINE LaneF4 pickFromWindow(const RowWindow<Wide>& win, lanes::IB at) {
    return LaneF4(LaneF(pickFromWindow<Wide>(win.lo.x.v, win.hi.x.v, at)),
                  LaneF(pickFromWindow<Wide>(win.lo.y.v, win.hi.y.v, at)),
                  LaneF(pickFromWindow<Wide>(win.lo.z.v, win.hi.z.v, at)),
                  LaneF(pickFromWindow<Wide>(win.lo.w.v, win.hi.w.v, at)));
}

// Each lane's pixel out of the window of its row: wins[r] holds the r-th
// of the `rows` rows the lanes use.
template <bool Wide>
CRT_HOT_INLINE LaneF4 pickFromRows(const RowWindow<Wide>* wins, int rows, lanes::IB row,
                                   lanes::IB at) {
    LaneF4 c = pickFromWindow(wins[0], at);
    for (int r = 1; r < rows; ++r) {
        const LaneMask m = {xsimd::to_float(row) == lanes::FB(float(r))};
        if (!crtAny(m)) continue;
        const LaneF4 o = pickFromWindow(wins[r], at);
        c = LaneF4(crtSelect(m, o.x, c.x), crtSelect(m, o.y, c.y), crtSelect(m, o.z, c.z),
                   crtSelect(m, o.w, c.w));
    }
    return c;
}

// The quad of every lane out of windows of rows top .. top + rows - 1
// starting at pixel start.
template <bool Wide>
CRT_HOT_INLINE PxQuadOf<LaneI> quadFromRows(const float* img, int w, int top, int rows,
                                            int start, LaneI x0, LaneI x1, LaneI y0, LaneI y1) {
    RowWindow<Wide> wins[kMaxWindowRows];
    for (int r = 0; r < rows; ++r)
        wins[r] = loadWindow<Wide>(img + PxIndex(top + r) * PxIndex(w) * 4, start);
    const lanes::IB at0 = windowIndex(x0.v - lanes::IB(start));
    const lanes::IB at1 = windowIndex(x1.v - lanes::IB(start));
    const lanes::IB row0 = y0.v - lanes::IB(top), row1 = y1.v - lanes::IB(top);
    return {pickFromRows(wins, rows, row0, at0), pickFromRows(wins, rows, row0, at1),
            pickFromRows(wins, rows, row1, at0), pickFromRows(wins, rows, row1, at1)};
}
#endif

// The run one pixel to the right of run, whose pixel after its last is at
// next: each lane takes its right neighbour's pixel, the last lane next's.
// One permute and one broadcast per channel, against a transpose's two
// shuffles.
#if OSTREL_LANES_PERMUTE
struct RunShiftTable {
    alignas(64) std::int32_t at[kLanes];
    constexpr RunShiftTable() : at() {
        constexpr int quarter = kLanes / 4;
        for (int i = 0; i < kLanes; ++i) {
            const int d = kLaneOffsets.at[i] + 1;  // the pixel lane i takes
            at[i] = d < kLanes ? 4 * (d % quarter) + d / quarter : kLanes;
        }
    }
};
constexpr RunShiftTable kRunShift;

CRT_HOT_INLINE lanes::FB runOneOn(lanes::FB run, const float* next) {
    const lanes::IB at = lanes::IB::load_aligned(kRunShift.at);
    const lanes::FB after(*next);
#if defined(__AVX512F__)
    return _mm512_permutex2var_ps(run, at, after);
#else
    // Only the last lane takes the pixel after the run.
    const __m256 last = _mm256_castsi256_ps(_mm256_slli_epi32(at, 28));
    return _mm256_blendv_ps(permuteLanes(run, at), after, last);
#endif
}

CRT_HOT_INLINE LaneF4 runOneOn(LaneF4 run, const float* next) {
    return LaneF4(LaneF(runOneOn(run.x.v, next)), LaneF(runOneOn(run.y.v, next + 1)),
                  LaneF(runOneOn(run.z.v, next + 2)), LaneF(runOneOn(run.w.v, next + 3)));
}
#else
CRT_HOT_INLINE LaneF4 runOneOn(LaneF4, const float* next) { return loadRun(next - 4 * (kLanes - 1)); }
#endif

// The lane overload of readPxQuad (primitives.h). Lanes whose four pixels
// lie within one run, or two, of a few rows (the common case of
// every bilinear read and box halving that is not a plain run) load each of
// those rows once and pick every lane's pixels out of them by permutes.
CRT_HOT_INLINE PxQuadOf<LaneI> readPxQuad(const float* img, LaneI x, LaneI y, int w, int h) {
    {
        // A plain run of pixels, none clamped, on two rows (lane 0 holds the
        // run's first pixel): a run per row, and the run one pixel on made
        // from it and the pixel after it.
        const int left = firstLane(x.v), top = firstLane(y.v);
        if (left >= 0 && left + kLanes < w && top >= 0 && top + 1 < h &&
            xsimd::all(x.v == (LaneI(left) + laneOffsets()).v) && xsimd::all(y.v == lanes::IB(top))) {
            const float* r0 = img + (PxIndex(top) * PxIndex(w) + PxIndex(left)) * 4;
            const float* r1 = r0 + PxIndex(w) * 4;
            const LaneF4 a = loadRun(r0), c = loadRun(r1);
            return {a, runOneOn(a, r0 + 4 * kLanes), c, runOneOn(c, r1 + 4 * kLanes)};
        }
    }
    const LaneI x0 = crtClampI(x, 0, w - 1), x1 = crtClampI(x + 1, 0, w - 1);
    const LaneI y0 = crtClampI(y, 0, h - 1), y1 = crtClampI(y + 1, 0, h - 1);
#if OSTREL_LANES_PERMUTE
    if (w >= kLanes) {
        // Positions rise along a batch, mostly: lane 0's pixel is the
        // first guess of the leftmost and topmost, checked by two compares.
        int left = firstLane(x0.v), top = firstLane(y0.v);
        if (!xsimd::all(x0.v >= lanes::IB(left)) || !xsimd::all(y0.v >= lanes::IB(top))) {
            left = laneMin(x0.v);
            top = laneMin(y0.v);
        }
        const int rows = laneMax(y1.v) - top + 1;
        const int span = laneMax(x1.v) - left + 1;
        if (rows <= kMaxWindowRows && span <= kLanes) {
            const int start = left < w - kLanes ? left : w - kLanes;
            return quadFromRows<false>(img, w, top, rows, start, x0, x1, y0, y1);
        }
        if (rows <= kMaxWindowRows && span <= 2 * kLanes && w >= 2 * kLanes) {
            const int start = left < w - 2 * kLanes ? left : w - 2 * kLanes;
            return quadFromRows<true>(img, w, top, rows, start, x0, x1, y0, y1);
        }
    }
#endif
    return {loadPx(img, x0, y0, w), loadPx(img, x1, y0, w), loadPx(img, x0, y1, w),
            loadPx(img, x1, y1, w)};
}

// The post stage on a batch: nothing when the record leaves it inactive
// (the common case, decided once for every lane), else the scalar stage on
// each lane in turn.
inline void applyPost(LaneF3& rgb, LaneF& a, const CRTParams& p, LaneU ix, LaneU iy, int w,
                      int h) {
    const bool overlayOn = !(p.overlay <= 0 || p.overlayAmt <= 0.0001f);
    const bool inOn = !(p.transIn <= 0 || p.transInProg >= 0.999f);
    const bool outOn = !(p.transOut <= 0 || p.transOutProg >= 0.999f);
    if (!overlayOn && !inOn && !outOn) return;
    alignas(64) float ch[4][kLanes];
    alignas(64) std::uint32_t xs[kLanes];
    alignas(64) std::uint32_t ys[kLanes];
    rgb.x.v.store_aligned(ch[0]);
    rgb.y.v.store_aligned(ch[1]);
    rgb.z.v.store_aligned(ch[2]);
    a.v.store_aligned(ch[3]);
    ix.v.store_aligned(xs);
    iy.v.store_aligned(ys);
    for (int i = 0; i < kLanes; ++i) {
        float3 c(ch[0][i], ch[1][i], ch[2][i]);
        applyPost(c, ch[3][i], p, xs[i], ys[i], w, h);
        ch[0][i] = c.x;
        ch[1][i] = c.y;
        ch[2][i] = c.z;
    }
    rgb = LaneF3(LaneF(lanes::FB::load_aligned(ch[0])), LaneF(lanes::FB::load_aligned(ch[1])),
                 LaneF(lanes::FB::load_aligned(ch[2])));
    a = LaneF(lanes::FB::load_aligned(ch[3]));
}

CRT_MATHS_END
