/*
 * Exposes the draw suite as a table of C functions that forward to a DrawContext. Each entry turns
 * the handle into a context, answers kOfxStatErrBadHandle if that fails, and otherwise passes on
 * the context's own status. No drawing state is kept here.
 */
#include "Suites.h"
#include "ostrel/host/DrawContext.h"

namespace ostrel {
namespace host {

namespace {

OfxStatus getColour(OfxDrawContextHandle h, OfxStandardColour standard, OfxRGBAColourF* colour) {
  DrawContext* c = DrawContext::fromHandle(h);
  return c ? c->getColour(static_cast<int>(standard), colour) : kOfxStatErrBadHandle;
}

OfxStatus setColour(OfxDrawContextHandle h, const OfxRGBAColourF* colour) {
  DrawContext* c = DrawContext::fromHandle(h);
  return c ? c->setColour(colour) : kOfxStatErrBadHandle;
}

OfxStatus setLineWidth(OfxDrawContextHandle h, float width) {
  DrawContext* c = DrawContext::fromHandle(h);
  return c ? c->setLineWidth(width) : kOfxStatErrBadHandle;
}

OfxStatus setLineStipple(OfxDrawContextHandle h, OfxDrawLineStipplePattern pattern) {
  DrawContext* c = DrawContext::fromHandle(h);
  return c ? c->setLineStipple(static_cast<int>(pattern)) : kOfxStatErrBadHandle;
}

OfxStatus draw(OfxDrawContextHandle h, OfxDrawPrimitive primitive, const OfxPointD* points, int count) {
  DrawContext* c = DrawContext::fromHandle(h);
  return c ? c->draw(static_cast<int>(primitive), points, count) : kOfxStatErrBadHandle;
}

OfxStatus drawText(OfxDrawContextHandle h, const char* text, const OfxPointD* position, int alignment) {
  DrawContext* c = DrawContext::fromHandle(h);
  return c ? c->drawText(text, position, alignment) : kOfxStatErrBadHandle;
}

// Filled by position, so the order must match the fields of OfxDrawSuiteV1; getColour and
// setColour differ in signature, but a reader should still not reorder them.
const OfxDrawSuiteV1 kSuite = {getColour, setColour, setLineWidth, setLineStipple, draw, drawText};

}  // namespace

// The table has static storage, so the pointer stays valid while the program runs.
const OfxDrawSuiteV1* drawSuite() { return &kSuite; }

}  // namespace host
}  // namespace ostrel
