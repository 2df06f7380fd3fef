/*
 * Paints a synthetic picture pixel by pixel, with no state kept between pixels. makeTestCard
 * allocates the buffer and asks cardPixel for each colour; cardPixel picks a horizontal band from
 * the pixel's relative height and calls hue for the spectrum band. Rows count from the top while
 * drawing and are flipped only when stored.
 */
#include "TestCard.h"

#include <cmath>

namespace ostrel {
namespace cli {

namespace {

struct Colour {
  float r, g, b;
};

// Seventy-five percent bars in the classic order.
constexpr Colour kBars[] = {{0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.0f}, {0.0f, 0.75f, 0.75f},
                            {0.0f, 0.75f, 0.0f},   {0.75f, 0.0f, 0.75f}, {0.75f, 0.0f, 0.0f},
                            {0.0f, 0.0f, 0.75f},   {0.0f, 0.0f, 0.0f}};

constexpr Colour kDots[] = {{1.0f, 0.2f, 0.2f}, {0.2f, 1.0f, 0.3f}, {0.25f, 0.4f, 1.0f}, {1.0f, 0.85f, 0.1f}};

// Maps h in 0..1 to a fully saturated colour: each channel is the same clamped triangle wave,
// shifted by a third of the cycle. At h = 1/3, k is 2 and the channels come out 0, 1, 0: green.
Colour hue(float h) {
  const float k = h * 6.0f;
  auto channel = [k](float offset) {
    const float t = std::fabs(std::fmod(k + offset, 6.0f) - 3.0f) - 1.0f;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  };
  return {channel(0.0f), channel(4.0f), channel(2.0f)};
}

// The colour at pixel (x, row), row 0 being the top of the card.
Colour cardPixel(int x, int row, int w, int h) {
  const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
  const float v = (static_cast<float>(row) + 0.5f) / static_cast<float>(h);
  // The cap at 7 keeps the index inside kBars should u round up to 1.
  if (v < 0.35f) return kBars[static_cast<int>(u * 8.0f) < 8 ? static_cast<int>(u * 8.0f) : 7];
  if (v < 0.45f) return {u, u, u};
  if (v < 0.55f) return hue(u);

  const float px = static_cast<float>(x) + 0.5f;
  const float py = static_cast<float>(row) + 0.5f;
  const float cell = static_cast<float>(h) / 12.0f;
  const float gx = std::fmod(px, cell);
  // Measured from the band's top edge so that a grid line starts there: at height 1080, row 594
  // gives about 0.5.
  const float gy = std::fmod(py - 0.55f * static_cast<float>(h), cell);
  Colour c = (gx < 2.0f || gy < 2.0f) ? Colour{0.8f, 0.8f, 0.8f} : Colour{0.08f, 0.08f, 0.1f};

  const float cy = 0.775f * static_cast<float>(h);
  const float ring = std::hypot(px - 0.5f * static_cast<float>(w), py - cy);
  const float radius = 0.2f * static_cast<float>(h);
  if (std::fabs(ring - radius) < 3.0f) c = {1.0f, 1.0f, 1.0f};
  // Tested after the ring, so a dot covers it where they overlap.
  for (int i = 0; i < 4; ++i) {
    const float dx = px - (0.125f + 0.25f * static_cast<float>(i)) * static_cast<float>(w);
    if (std::hypot(dx, py - cy) < 0.07f * static_cast<float>(h)) c = kDots[i];
  }
  return c;
}

}  // namespace

std::shared_ptr<host::PixelBuffer> makeTestCard(int width, int height) {
  auto card = std::make_shared<host::PixelBuffer>(OfxRectI{0, 0, width, height}, kOfxBitDepthFloat,
                                                  kOfxImageComponentRGBA);
  for (int row = 0; row < height; ++row) {
    const int y = height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const Colour c = cardPixel(x, row, width, height);
      card->setChannel(x, y, 0, c.r);
      card->setChannel(x, y, 1, c.g);
      card->setChannel(x, y, 2, c.b);
      card->setChannel(x, y, 3, 1.0f);
    }
  }
  return card;
}

}  // namespace cli
}  // namespace ostrel
