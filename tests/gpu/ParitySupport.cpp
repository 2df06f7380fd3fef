/*
 * Makes the source image for the parity frames from the pixel position alone, so each run gets the
 * same floats, and finds the first float at which two rendered frames differ.
 */
#include <cstring>
#include <sstream>

#include "ParityTable.h"

namespace ostrel::test {

std::vector<float> paritySource(int w, int h) {
    std::vector<float> px(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            const float u = (float(x) + 0.5f) / float(w);
            const float v = (float(y) + 0.5f) / float(h);
            p[0] = 6.0f * u * u + 0.1f * float((x * 7 + y * 3) % 5);
            p[1] = float((x * 13 + y * 5) % 11) / 4.0f - 0.25f;  // -0.25 to 2.25
            p[2] = v * (1.5f - u) + ((x + y) % 3 == 0 ? 3.0f : 0.0f);
            p[3] = float((x + 2 * y) % 5) / 4.0f;
        }
    return px;
}

std::string firstDifference(const std::vector<float>& expected, const std::vector<float>& actual,
                            int width) {
    if (expected.size() != actual.size())
        return "sizes differ: " + std::to_string(expected.size()) + " and " +
               std::to_string(actual.size()) + " floats";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Comparing bytes is stricter than ==: 0.0 and -0.0 differ here, while two NaNs with the
        // same bits match.
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) == 0) continue;
        const std::size_t pixel = i / 4;
        std::ostringstream s;
        // Nine significant digits tell any two different floats apart, so the message does not
        // show two equal numbers for a one-bit difference.
        s.precision(9);
        s << "pixel (" << pixel % std::size_t(width) << ", " << pixel / std::size_t(width)
          << ") channel " << i % 4 << ": " << expected[i] << " expected, " << actual[i];
        return s.str();
    }
    return std::string();
}

}  // namespace ostrel::test
