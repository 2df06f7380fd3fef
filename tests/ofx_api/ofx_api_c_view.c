/* Every header must compile as C99; this unit also proves that functions
 * with the standard's C signatures fit the suite tables. */
#include "ofx_api_c_view.h"

#include "ofxCore.h"
#include "ofxDrawSuite.h"
#include "ofxGPURender.h"
#include "ofxImageEffect.h"
#include "ofxInteract.h"
#include "ofxKeySyms.h"
#include "ofxMemory.h"
#include "ofxMessage.h"
#include "ofxMultiThread.h"
#include "ofxParam.h"
#include "ofxPixels.h"
#include "ofxProgress.h"
#include "ofxProperty.h"
#include "ofxTimeLine.h"

/* Measures the OpenFX structs as a C compiler sees them and publishes the results as a table of
   names and numbers, which the C++ tests look up by name. A second part fills the host, plugin and
   suite structs with local stub functions and reports whether they read back unchanged. The two
   macros build a row's name from the same tokens they measure, so MEMBER(OfxHost, host) gives
   "OfxHost.host" with its offset, and SIZE(OfxHost) gives "OfxHost" with its size. */
#define MEMBER(s, m) {#s "." #m, offsetof(s, m)}
#define SIZE(s) {#s, sizeof(s)}

/* Rows pair up with kLayouts in the C++ test by exact name, and the row counts must agree too, so
   a row added or removed here needs the same change there. The NULL name ends the walk and has to
   stay last. */
static const OfxCLayoutEntry kLayout[] = {
    SIZE(OfxHost),
    MEMBER(OfxHost, host),
    MEMBER(OfxHost, fetchSuite),
    SIZE(OfxPlugin),
    MEMBER(OfxPlugin, pluginApi),
    MEMBER(OfxPlugin, apiVersion),
    MEMBER(OfxPlugin, pluginIdentifier),
    MEMBER(OfxPlugin, pluginVersionMajor),
    MEMBER(OfxPlugin, pluginVersionMinor),
    MEMBER(OfxPlugin, setHost),
    MEMBER(OfxPlugin, mainEntry),
    SIZE(OfxRectI),
    SIZE(OfxRectD),
    SIZE(OfxPointD),
    SIZE(OfxRangeD),
    SIZE(OfxRGBAColourF),
    SIZE(OfxBytes),
    SIZE(OfxPropertySuiteV1),
    SIZE(OfxImageEffectSuiteV1),
    SIZE(OfxParameterSuiteV1),
    SIZE(OfxDrawSuiteV1),
    MEMBER(OfxDrawSuiteV1, drawText),
    SIZE(OfxStandardColour),
    {NULL, 0}};

const OfxCLayoutEntry *ofxCLayout(void) { return kLayout; }

/* Stubs with the signatures as the standard writes them. */
static const void *fetchSuite(OfxPropertySetHandle host, const char *name,
                              int version) {
  (void)host; (void)name; (void)version;
  /* The stubs only lend their addresses and types to the check below and are not called, so their
     return values don't affect its result. */
  return NULL;
}
static void setHost(OfxHost *host) { (void)host; }
static OfxStatus mainEntry(const char *action, const void *handle,
                           OfxPropertySetHandle inArgs,
                           OfxPropertySetHandle outArgs) {
  (void)action; (void)handle; (void)inArgs; (void)outArgs;
  return kOfxStatReplyDefault;
}
static OfxStatus propGetString(OfxPropertySetHandle p, const char *name,
                               int index, char **value) {
  (void)p; (void)name; (void)index; (void)value;
  return kOfxStatOK;
}
static OfxStatus propSetStringN(OfxPropertySetHandle p, const char *name,
                                int count, const char *const *value) {
  (void)p; (void)name; (void)count; (void)value;
  return kOfxStatOK;
}
static OfxStatus clipGetImage(OfxImageClipHandle clip, OfxTime time,
                              const OfxRectD *region,
                              OfxPropertySetHandle *image) {
  (void)clip; (void)time; (void)region; (void)image;
  return kOfxStatFailed;
}
static OfxStatus multiThread(OfxThreadFunctionV1 func, unsigned int n,
                             void *arg) {
  (void)func; (void)n; (void)arg;
  return kOfxStatOK;
}
static OfxStatus draw(OfxDrawContextHandle context, OfxDrawPrimitive primitive,
                      const OfxPointD *points, int count) {
  (void)context; (void)primitive; (void)points; (void)count;
  return kOfxStatOK;
}

/* Much of the check happens at compile time: a stub whose type differs from the member's is an
   incompatible pointer conversion, which the compiler must diagnose. The returned 1 adds that
   every stored pointer compares equal to its stub. */
int ofxCSuitesAssignable(void) {
  OfxHost host = {NULL, fetchSuite};
  /* Initialised by position, so this also relies on the member order, with setHost ahead of
     mainEntry. */
  OfxPlugin plugin = {kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion,
                      "org.example.check", 1u, 0u, setHost, mainEntry};
  /* {0} makes the suite members that get no stub null pointers. */
  OfxPropertySuiteV1 props = {0};
  OfxImageEffectSuiteV1 effects = {0};
  OfxMultiThreadSuiteV1 threads = {0};
  OfxDrawSuiteV1 drawing = {0};
  props.propGetString = propGetString;
  props.propSetStringN = propSetStringN;
  effects.clipGetImage = clipGetImage;
  threads.multiThread = multiThread;
  drawing.draw = draw;
  return host.fetchSuite == fetchSuite && plugin.setHost == setHost &&
         plugin.mainEntry == mainEntry &&
         props.propGetString == propGetString &&
         props.propSetStringN == propSetStringN &&
         effects.clipGetImage == clipGetImage &&
         threads.multiThread == multiThread && drawing.draw == draw;
}
