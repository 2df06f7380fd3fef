// The draw context behind an OfxDrawContextHandle: it records every call a
// plug-in makes through the draw suite while the host's draw action runs
// and, given an image, paints lines, ellipses, filled shapes and text boxes
// into it in the overlay's canonical coordinates.
#pragma once

#include <string>
#include <vector>

#include "ofxDrawSuite.h"
#include "ostrel/host/Image.h"

namespace ostrel {
namespace host {

struct DrawCall {
  enum class Kind { GetColour, SetColour, SetLineWidth, SetLineStipple, Draw, DrawText };
  Kind kind = Kind::Draw;
  OfxStatus status = kOfxStatOK;  // what the suite answered
  OfxRGBAColourF colour{0.0f, 0.0f, 0.0f, 0.0f};  // SetColour; GetColour: the colour handed out
  int standardColour = 0;                          // GetColour
  float lineWidth = 0.0f;                          // SetLineWidth
  int stipple = 0;                                 // SetLineStipple
  int primitive = 0;                               // Draw
  std::vector<OfxPointD> points;                   // Draw; DrawText: its position
  std::string text;                                // DrawText
  int alignment = 0;                               // DrawText
};

// Where a context paints: an image, and the pixels per canonical unit (the
// render scale, over the pixel aspect ratio horizontally).
struct DrawTarget {
  PixelBuffer* image = nullptr;
  double pixelsPerUnitX = 1.0;
  double pixelsPerUnitY = 1.0;
};

// What the host draws with when the plug-in sets nothing, and the size of
// the boxes that stand for text, in viewer pixels.
struct DrawDefaults {
  static constexpr float kLineWidth = 1.0f;
  static constexpr double kCharWidth = 7.0;
  static constexpr double kTextAscent = 10.0;
  static constexpr double kTextDescent = 3.0;
};

class DrawContext {
 public:
  // Records only.
  DrawContext();
  // Records and paints into target.image, which must outlive the context.
  explicit DrawContext(DrawTarget target);
  ~DrawContext();
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  const std::vector<DrawCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  // The suite answers only between open and close (one draw action); open
  // resets the colour, line width and stipple to the host's defaults.
  // pixelScale: canonical units per viewer pixel, for line and text sizes.
  void open(OfxPointD pixelScale);
  void close();
  bool isOpen() const { return open_; }

  OfxDrawContextHandle handle() { return reinterpret_cast<OfxDrawContextHandle>(this); }
  // The live context behind a handle, or null.
  static DrawContext* fromHandle(OfxDrawContextHandle handle);

  // The draw suite's calls, with its statuses.
  OfxStatus getColour(int standardColour, OfxRGBAColourF* colour);
  OfxStatus setColour(const OfxRGBAColourF* colour);
  OfxStatus setLineWidth(float width);
  OfxStatus setLineStipple(int pattern);
  OfxStatus draw(int primitive, const OfxPointD* points, int count);
  OfxStatus drawText(const char* text, const OfxPointD* position, int alignment);

 private:
  OfxStatus record(DrawCall call);
  void paint(int primitive, const std::vector<OfxPointD>& points);
  void paintText(const std::string& text, OfxPointD position, int alignment);

  DrawTarget target_;
  bool open_ = false;
  OfxPointD pixelScale_{1.0, 1.0};
  OfxRGBAColourF colour_{1.0f, 1.0f, 1.0f, 1.0f};
  float lineWidth_ = DrawDefaults::kLineWidth;
  int stipple_ = kOfxDrawLineStipplePatternSolid;
  std::vector<DrawCall> calls_;
};

}  // namespace host
}  // namespace ostrel
