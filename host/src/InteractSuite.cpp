#include "Suites.h"

namespace ostrel {
namespace host {

namespace {

// This host draws no viewer, so it never creates an interact: no handle a
// plug-in could pass here is valid.
OfxStatus interactSwapBuffers(OfxInteractHandle) { return kOfxStatErrBadHandle; }
OfxStatus interactRedraw(OfxInteractHandle) { return kOfxStatErrBadHandle; }
OfxStatus interactGetPropertySet(OfxInteractHandle, OfxPropertySetHandle*) {
  return kOfxStatErrBadHandle;
}

const OfxInteractSuiteV1 kSuite = {interactSwapBuffers, interactRedraw, interactGetPropertySet};

}  // namespace

const OfxInteractSuiteV1* interactSuite() { return &kSuite; }

}  // namespace host
}  // namespace ostrel
