// The small vector types of the shared screen maths for C++ builds: the
// subset of Metal's float2/3/4, int2 and uint2 that the shared code uses,
// with the same component names and element-wise operators. Anything the
// shared code does not use is deliberately absent, so code that would not
// compile as Metal does not compile here either.
#pragma once

CRT_MATHS_BEGIN

struct float2 {
    float x, y;
    float2() = default;
    explicit constexpr float2(float s) : x(s), y(s) {}
    constexpr float2(float x_, float y_) : x(x_), y(y_) {}
};

struct float3 {
    float x, y, z;
    float3() = default;
    explicit constexpr float3(float s) : x(s), y(s), z(s) {}
    constexpr float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct float4 {
    float x, y, z, w;
    float4() = default;
    explicit constexpr float4(float s) : x(s), y(s), z(s), w(s) {}
    constexpr float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr float4(float3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
};

struct int2 {
    int x, y;
    int2() = default;
    constexpr int2(int x_, int y_) : x(x_), y(y_) {}
};

struct uint2 {
    unsigned x, y;
    uint2() = default;
    constexpr uint2(unsigned x_, unsigned y_) : x(x_), y(y_) {}
};

// Element-wise arithmetic, vector with vector and vector with scalar.
#define CRT_VEC_OPS(V, EACH)                                                         \
    constexpr V operator+(V a, V b) { return V(EACH(a, +, b)); }                     \
    constexpr V operator-(V a, V b) { return V(EACH(a, -, b)); }                     \
    constexpr V operator*(V a, V b) { return V(EACH(a, *, b)); }                     \
    constexpr V operator/(V a, V b) { return V(EACH(a, /, b)); }                     \
    constexpr V operator+(V a, float s) { return a + V(s); }                         \
    constexpr V operator-(V a, float s) { return a - V(s); }                         \
    constexpr V operator*(V a, float s) { return a * V(s); }                         \
    constexpr V operator/(V a, float s) { return a / V(s); }                         \
    constexpr V operator+(float s, V a) { return V(s) + a; }                         \
    constexpr V operator-(float s, V a) { return V(s) - a; }                         \
    constexpr V operator*(float s, V a) { return V(s) * a; }                         \
    constexpr V operator/(float s, V a) { return V(s) / a; }                         \
    constexpr V operator-(V a) { return V(0.0f) - a; }                               \
    inline V& operator+=(V& a, V b) { return a = a + b; }                            \
    inline V& operator-=(V& a, V b) { return a = a - b; }                            \
    inline V& operator*=(V& a, V b) { return a = a * b; }                            \
    inline V& operator/=(V& a, V b) { return a = a / b; }                            \
    inline V& operator+=(V& a, float s) { return a = a + s; }                        \
    inline V& operator-=(V& a, float s) { return a = a - s; }                        \
    inline V& operator*=(V& a, float s) { return a = a * s; }                        \
    inline V& operator/=(V& a, float s) { return a = a / s; }

#define CRT_EACH2(a, op, b) (a).x op (b).x, (a).y op (b).y
#define CRT_EACH3(a, op, b) (a).x op (b).x, (a).y op (b).y, (a).z op (b).z
#define CRT_EACH4(a, op, b) (a).x op (b).x, (a).y op (b).y, (a).z op (b).z, (a).w op (b).w

CRT_VEC_OPS(float2, CRT_EACH2)
CRT_VEC_OPS(float3, CRT_EACH3)
CRT_VEC_OPS(float4, CRT_EACH4)

#undef CRT_VEC_OPS
#undef CRT_EACH2
#undef CRT_EACH3
#undef CRT_EACH4

CRT_MATHS_END
