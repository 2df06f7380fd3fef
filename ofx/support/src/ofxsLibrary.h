#ifndef OFXS_LIBRARY_H
#define OFXS_LIBRARY_H

// The library's own internals, shared by its source files only.

#include "ofxsSupportPrivate.h"

namespace OFX {
namespace Private {

// The suites as the library uses them: a suite that was not fetched (no
// load action yet, or the host lacks it) throws
// Exception::Suite(kOfxStatErrMissingHostFeature) instead of crashing.
const OfxImageEffectSuiteV1& effectSuite();
const OfxPropertySuiteV1& propSuite();
const OfxParameterSuiteV1& paramSuite();
const OfxInteractSuiteV1& interactSuite();

/** @brief Fetches the host suites and its description: the load action. */
void loadAction();

/** @brief Undoes loadAction once the last loaded plug-in is unloaded. */
void unloadAction();

/** @brief The status the host receives for the exception being handled;
 *  call only inside a catch block. */
OfxStatus currentExceptionStatus() noexcept;

}  // namespace Private
}  // namespace OFX

#endif  // OFXS_LIBRARY_H
