// Small images built in code and a frame loop over the main pass, for the
// main pass suites.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "cpu/MainPassCPU.h"

namespace ostrel {

struct Image {
    int w = 0, h = 0;
    std::vector<float> px;

    Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0.0f) {}
    float4 at(int x, int y) const { return readPx(px.data(), x, y, w, h); }
    void set(int x, int y, float4 c) { writePx(px.data(), x, y, w, c); }
    bool operator==(const Image& o) const {  // bit for bit
        return w == o.w && h == o.h && std::memcmp(px.data(), o.px.data(), px.size() * 4) == 0;
    }
};

inline Image flatImage(int w, int h, float4 c) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set(x, y, c);
    return img;
}

// Pixel (x, y) holds (x, y, x, 1): a bilinear read at a position inside the
// pixel centres returns that position minus 0.5 in red (x), green (y) and
// blue (x).
inline Image rampImage(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set(x, y, float4(float(x), float(y), float(x), 1.0f));
    return img;
}

// A deterministic picture with detail at every scale, negative values in
// places and a varying alpha.
inline Image texturedImage(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float fx = float(x), fy = float(y);
            img.set(x, y, float4(0.5f + 0.6f * std::sin(fx * 0.7f + fy * 0.3f),
                                 float((x * 7 + y * 13) % 11) / 10.0f,
                                 0.2f + 0.05f * fx - 0.03f * fy,
                                 0.25f + 0.5f * float((x + y) % 3) / 2.0f));
        }
    return img;
}

inline float4 renderPixel(const CRTParams& p, const Image& src, int x, int y) {
    float out[4];
    mainPassPixel(p, src.px.data(), 1.0f, x, y, out);
    return float4(out[0], out[1], out[2], out[3]);
}

// The whole frame, rows outer, as the frame driver runs it.
inline Image renderMain(const CRTParams& p, const Image& src) {
    Image out(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            mainPassPixel(p, src.px.data(), 1.0f, x, y, &out.px[(size_t(y) * size_t(p.width) + size_t(x)) * 4]);
    return out;
}

}  // namespace ostrel
