#ifndef OFXS_SUPPORT_PRIVATE_H
#define OFXS_SUPPORT_PRIVATE_H

// OpenFX Support library: the host and its suites as fetched on load.
// Plug-in code reads gDrawSuite here to draw its overlay; the rest is for
// the library's own use.

#include "ofxsImageEffect.h"
#include "ofxDrawSuite.h"
#include "ofxProgress.h"
#include "ofxTimeLine.h"

namespace OFX {
namespace Private {

extern OfxHost* gHost;
extern OfxImageEffectSuiteV1* gEffectSuite;
extern OfxPropertySuiteV1* gPropSuite;
extern OfxParameterSuiteV1* gParamSuite;
extern OfxMemorySuiteV1* gMemorySuite;
extern OfxMultiThreadSuiteV1* gThreadSuite;
extern OfxMessageSuiteV1* gMessageSuite;
/** @brief Null unless the host reported overlay or custom interact support. */
extern OfxInteractSuiteV1* gInteractSuite;
/** @brief The host's draw suite; null when the host has none or no interact suite. */
extern OfxDrawSuiteV1* gDrawSuite;
extern OfxProgressSuiteV1* gProgressSuiteV1;
extern OfxProgressSuiteV2* gProgressSuiteV2;
extern OfxTimeLineSuiteV1* gTimeLineSuite;

/** @brief The set-host function of every plug-in record. */
void setHost(OfxHost* host);

/** @brief The effect instance stored in the handle's "OfxPropInstanceData"; null when none. */
ImageEffect* retrieveImageEffectPointer(OfxImageEffectHandle handle);

/** @brief The property set of an effect handle; a failure throws the host's status. */
PropertySet fetchEffectProps(OfxImageEffectHandle handle);

}  // namespace Private
}  // namespace OFX

#endif  // OFXS_SUPPORT_PRIVATE_H
