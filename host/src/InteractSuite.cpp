#include "Suites.h"
#include "ostrel/host/Overlay.h"

namespace ostrel {
namespace host {

namespace {

// Overlays are drawn by the host into its own buffer: there is nothing to
// swap, but the handle must be an interact instance.
OfxStatus interactSwapBuffers(OfxInteractHandle handle) {
  Interact* i = Interact::fromHandle(handle);
  return i != nullptr && i->overlay() != nullptr ? kOfxStatOK : kOfxStatErrBadHandle;
}

OfxStatus interactRedraw(OfxInteractHandle handle) {
  Interact* i = Interact::fromHandle(handle);
  if (i == nullptr || i->overlay() == nullptr) return kOfxStatErrBadHandle;
  i->overlay()->requestRedraw();
  return kOfxStatOK;
}

OfxStatus interactGetPropertySet(OfxInteractHandle handle, OfxPropertySetHandle* props) {
  Interact* i = Interact::fromHandle(handle);
  if (i == nullptr) return kOfxStatErrBadHandle;
  if (props == nullptr) return kOfxStatErrValue;
  *props = i->props().handle();
  return kOfxStatOK;
}

const OfxInteractSuiteV1 kSuite = {interactSwapBuffers, interactRedraw, interactGetPropertySet};

}  // namespace

const OfxInteractSuiteV1* interactSuite() { return &kSuite; }

}  // namespace host
}  // namespace ostrel
