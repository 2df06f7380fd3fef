// The OpenFX headers against the standard: the layouts and function orders a
// binary depends on, status codes, and the strings that are easy to get
// wrong (define names that differ from their strings, strings that begin
// with "k", OFX 1.5 additions).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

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

#include "ofx_api_c_view.h"

namespace {

// Compares what the OpenFX headers compile to with values written out by hand, using tables of
// rows and a loop over each. Struct sizes and offsets are checked twice: against fixed LP64
// numbers, and against the table the C unit returns through ofxCLayout(). Suite members are
// checked by position, and status codes, strings and enumerators by value. Each loop prints the
// row's name on failure and goes on with the remaining rows, except where a C row has no C++
// partner, which ends that test.
struct LayoutCase {
  // Doubles as the lookup key for the C table, so it must be spelled exactly as the MEMBER and
  // SIZE macros there spell it.
  const char *name;
  std::size_t cxx;       // this translation unit's offsetof / sizeof
  std::size_t expected;  // the standard's value on LP64 platforms
};

// OFX_MEMBER(OfxPlugin, setHost, 32) becomes {"OfxPlugin.setHost", offsetof(OfxPlugin, setHost),
// 32}: the compiler supplies the second value and the third is the one to hold it to.
#define OFX_MEMBER(s, m, off) {#s "." #m, offsetof(s, m), off}
#define OFX_SIZE(s, size) {#s, sizeof(s), size}

// The numbers include alignment padding. In OfxPlugin, apiVersion starts at 8 and needs 4 bytes,
// but the next pointer must be 8-byte aligned and so starts at 16. The two version numbers fill 24
// to 31, and two function pointers at 32 and 40 bring the size to 48. Suites hold only function
// pointers, so their size is the member count times 8, for example 18 * 8 = 144 for the property
// suite.
const LayoutCase kLayouts[] = {
    OFX_SIZE(OfxHost, 16),
    OFX_MEMBER(OfxHost, host, 0),
    OFX_MEMBER(OfxHost, fetchSuite, 8),
    OFX_SIZE(OfxPlugin, 48),
    OFX_MEMBER(OfxPlugin, pluginApi, 0),
    OFX_MEMBER(OfxPlugin, apiVersion, 8),
    OFX_MEMBER(OfxPlugin, pluginIdentifier, 16),
    OFX_MEMBER(OfxPlugin, pluginVersionMajor, 24),
    OFX_MEMBER(OfxPlugin, pluginVersionMinor, 28),
    OFX_MEMBER(OfxPlugin, setHost, 32),
    OFX_MEMBER(OfxPlugin, mainEntry, 40),
    OFX_SIZE(OfxRectI, 16),
    OFX_SIZE(OfxRectD, 32),
    OFX_SIZE(OfxPointD, 16),
    OFX_SIZE(OfxRangeD, 16),
    OFX_SIZE(OfxRGBAColourF, 16),
    OFX_SIZE(OfxBytes, 16),
    OFX_SIZE(OfxPropertySuiteV1, 18 * 8),
    OFX_SIZE(OfxImageEffectSuiteV1, 13 * 8),
    OFX_SIZE(OfxParameterSuiteV1, 18 * 8),
    OFX_SIZE(OfxDrawSuiteV1, 6 * 8),
    OFX_MEMBER(OfxDrawSuiteV1, drawText, 5 * 8),
    OFX_SIZE(OfxStandardColour, sizeof(int)),
};

TEST(OfxLayout, MatchesTheStandardOnLp64) {
  // With 4-byte pointers OfxHost would take 8 bytes instead of 16, so the fixed numbers can't
  // apply. Only pointer width is tested, so 64-bit platforms with a 32-bit long run the comparison
  // as well.
  if (sizeof(void *) != 8) GTEST_SKIP() << "expected values are for LP64";
  for (const LayoutCase &c : kLayouts) {
    EXPECT_EQ(c.cxx, c.expected) << c.name;
  }
}

// Needs no skip on other platforms, because it compares two measurements from the same build and
// ignores the expected column.
TEST(OfxLayout, CAndCxxAgree) {
  std::size_t seen = 0;
  // Walks the C table up to its NULL name, since its length isn't visible from here, and counts
  // the rows for the final check.
  for (const OfxCLayoutEntry *e = ofxCLayout(); e->name != nullptr; ++e, ++seen) {
    const LayoutCase *match = nullptr;
    for (const LayoutCase &c : kLayouts) {
      if (std::strcmp(c.name, e->name) == 0) match = &c;
    }
    // Has to be an ASSERT, as the next line dereferences match. It also catches a row that exists
    // only on the C side.
    ASSERT_NE(match, nullptr) << e->name << " has no C++ counterpart";
    EXPECT_EQ(e->value, match->cxx) << e->name;
  }
  // Catches the opposite case, a row only in kLayouts. The loop never looks for those, but seen
  // then ends up one short for each of them.
  EXPECT_EQ(seen, sizeof(kLayouts) / sizeof(kLayouts[0]));
}

// A mismatched signature would normally show up when the C unit is compiled; this call confirms
// the stored pointers at run time.
TEST(OfxLayout, StandardSignaturesFitFromC) { EXPECT_EQ(ofxCSuitesAssignable(), 1); }

// A suite's function pointers are reached by position, so a swapped pair
// would call the wrong host function. Each row: member, expected slot.
struct SlotCase {
  const char *name;
  // In bytes, as offsetof measures it.
  std::size_t offset;
  // Counted from 0 in units of one function pointer, so it holds for any pointer width.
  std::size_t slot;
};

// OFX_SLOT(OfxDrawSuiteV1, drawText, 5) expects byte 40 with 8-byte pointers, the same place
// kLayouts gives as 5 * 8.
#define OFX_SLOT(s, m, n) {#s "." #m, offsetof(s, m), n}

// Slots restart at 0 for each suite. For the property, image effect, parameter and draw suites the
// last slot plus one equals the member count behind the size in kLayouts, for example slot 17 and
// 18 * 8, so a member appended to one of those shows up in the size check even though no row here
// names it.
const SlotCase kSlots[] = {
    OFX_SLOT(OfxPropertySuiteV1, propSetPointer, 0),
    OFX_SLOT(OfxPropertySuiteV1, propSetString, 1),
    OFX_SLOT(OfxPropertySuiteV1, propSetDouble, 2),
    OFX_SLOT(OfxPropertySuiteV1, propSetInt, 3),
    OFX_SLOT(OfxPropertySuiteV1, propSetPointerN, 4),
    OFX_SLOT(OfxPropertySuiteV1, propSetStringN, 5),
    OFX_SLOT(OfxPropertySuiteV1, propSetDoubleN, 6),
    OFX_SLOT(OfxPropertySuiteV1, propSetIntN, 7),
    OFX_SLOT(OfxPropertySuiteV1, propGetPointer, 8),
    OFX_SLOT(OfxPropertySuiteV1, propGetString, 9),
    OFX_SLOT(OfxPropertySuiteV1, propGetDouble, 10),
    OFX_SLOT(OfxPropertySuiteV1, propGetInt, 11),
    OFX_SLOT(OfxPropertySuiteV1, propGetPointerN, 12),
    OFX_SLOT(OfxPropertySuiteV1, propGetStringN, 13),
    OFX_SLOT(OfxPropertySuiteV1, propGetDoubleN, 14),
    OFX_SLOT(OfxPropertySuiteV1, propGetIntN, 15),
    OFX_SLOT(OfxPropertySuiteV1, propReset, 16),
    OFX_SLOT(OfxPropertySuiteV1, propGetDimension, 17),
    OFX_SLOT(OfxImageEffectSuiteV1, getPropertySet, 0),
    OFX_SLOT(OfxImageEffectSuiteV1, getParamSet, 1),
    OFX_SLOT(OfxImageEffectSuiteV1, clipDefine, 2),
    OFX_SLOT(OfxImageEffectSuiteV1, clipGetHandle, 3),
    OFX_SLOT(OfxImageEffectSuiteV1, clipGetPropertySet, 4),
    OFX_SLOT(OfxImageEffectSuiteV1, clipGetImage, 5),
    OFX_SLOT(OfxImageEffectSuiteV1, clipReleaseImage, 6),
    OFX_SLOT(OfxImageEffectSuiteV1, clipGetRegionOfDefinition, 7),
    OFX_SLOT(OfxImageEffectSuiteV1, abort, 8),
    OFX_SLOT(OfxImageEffectSuiteV1, imageMemoryAlloc, 9),
    OFX_SLOT(OfxImageEffectSuiteV1, imageMemoryFree, 10),
    OFX_SLOT(OfxImageEffectSuiteV1, imageMemoryLock, 11),
    OFX_SLOT(OfxImageEffectSuiteV1, imageMemoryUnlock, 12),
    OFX_SLOT(OfxParameterSuiteV1, paramDefine, 0),
    OFX_SLOT(OfxParameterSuiteV1, paramGetHandle, 1),
    OFX_SLOT(OfxParameterSuiteV1, paramSetGetPropertySet, 2),
    OFX_SLOT(OfxParameterSuiteV1, paramGetPropertySet, 3),
    OFX_SLOT(OfxParameterSuiteV1, paramGetValue, 4),
    OFX_SLOT(OfxParameterSuiteV1, paramGetValueAtTime, 5),
    OFX_SLOT(OfxParameterSuiteV1, paramGetDerivative, 6),
    OFX_SLOT(OfxParameterSuiteV1, paramGetIntegral, 7),
    OFX_SLOT(OfxParameterSuiteV1, paramSetValue, 8),
    OFX_SLOT(OfxParameterSuiteV1, paramSetValueAtTime, 9),
    OFX_SLOT(OfxParameterSuiteV1, paramGetNumKeys, 10),
    OFX_SLOT(OfxParameterSuiteV1, paramGetKeyTime, 11),
    OFX_SLOT(OfxParameterSuiteV1, paramGetKeyIndex, 12),
    OFX_SLOT(OfxParameterSuiteV1, paramDeleteKey, 13),
    OFX_SLOT(OfxParameterSuiteV1, paramDeleteAllKeys, 14),
    OFX_SLOT(OfxParameterSuiteV1, paramCopy, 15),
    OFX_SLOT(OfxParameterSuiteV1, paramEditBegin, 16),
    OFX_SLOT(OfxParameterSuiteV1, paramEditEnd, 17),
    OFX_SLOT(OfxMultiThreadSuiteV1, multiThread, 0),
    OFX_SLOT(OfxMultiThreadSuiteV1, multiThreadNumCPUs, 1),
    OFX_SLOT(OfxMultiThreadSuiteV1, multiThreadIndex, 2),
    OFX_SLOT(OfxMultiThreadSuiteV1, multiThreadIsSpawnedThread, 3),
    OFX_SLOT(OfxMultiThreadSuiteV1, mutexCreate, 4),
    OFX_SLOT(OfxMultiThreadSuiteV1, mutexDestroy, 5),
    OFX_SLOT(OfxMultiThreadSuiteV1, mutexLock, 6),
    OFX_SLOT(OfxMultiThreadSuiteV1, mutexUnLock, 7),
    OFX_SLOT(OfxMultiThreadSuiteV1, mutexTryLock, 8),
    OFX_SLOT(OfxMessageSuiteV2, message, 0),
    OFX_SLOT(OfxMessageSuiteV2, setPersistentMessage, 1),
    OFX_SLOT(OfxMessageSuiteV2, clearPersistentMessage, 2),
    OFX_SLOT(OfxInteractSuiteV1, interactSwapBuffers, 0),
    OFX_SLOT(OfxInteractSuiteV1, interactRedraw, 1),
    OFX_SLOT(OfxInteractSuiteV1, interactGetPropertySet, 2),
    OFX_SLOT(OfxDrawSuiteV1, getColour, 0),
    OFX_SLOT(OfxDrawSuiteV1, setColour, 1),
    OFX_SLOT(OfxDrawSuiteV1, setLineWidth, 2),
    OFX_SLOT(OfxDrawSuiteV1, setLineStipple, 3),
    OFX_SLOT(OfxDrawSuiteV1, draw, 4),
    OFX_SLOT(OfxDrawSuiteV1, drawText, 5),
    OFX_SLOT(OfxMemorySuiteV1, memoryAlloc, 0),
    OFX_SLOT(OfxMemorySuiteV1, memoryFree, 1),
    OFX_SLOT(OfxProgressSuiteV2, progressStart, 0),
    OFX_SLOT(OfxProgressSuiteV2, progressUpdate, 1),
    OFX_SLOT(OfxProgressSuiteV2, progressEnd, 2),
    OFX_SLOT(OfxTimeLineSuiteV1, getTime, 0),
    OFX_SLOT(OfxTimeLineSuiteV1, gotoTime, 1),
    OFX_SLOT(OfxTimeLineSuiteV1, getTimeBounds, 2),
};

TEST(OfxSuites, FunctionsSitInTheStandardOrder) {
  for (const SlotCase &c : kSlots) {
    // Scaling by the pointer size lets this run on 32-bit builds too. With 8-byte pointers
    // propGetDimension in slot 17 must lie at 17 * 8 = 136; inserting a member before it would
    // move it to 144 and fail its row along with every later one.
    EXPECT_EQ(c.offset, c.slot * sizeof(void (*)())) << c.name;
  }
}

// Host and plug-in are compiled separately and exchange these as plain integers, so a renumbered
// code would still compile but be read as a different status. The general codes run from 0 to 15
// without a gap, and the image effect and GPU codes start at 1000.
TEST(OfxStatus, CodesHaveTheStandardValues) {
  const struct {
    const char *name;
    OfxStatus value;
    int expected;
  } cases[] = {
      {"OK", kOfxStatOK, 0},
      {"Failed", kOfxStatFailed, 1},
      {"ErrFatal", kOfxStatErrFatal, 2},
      {"ErrUnknown", kOfxStatErrUnknown, 3},
      {"ErrMissingHostFeature", kOfxStatErrMissingHostFeature, 4},
      {"ErrUnsupported", kOfxStatErrUnsupported, 5},
      {"ErrExists", kOfxStatErrExists, 6},
      {"ErrFormat", kOfxStatErrFormat, 7},
      {"ErrMemory", kOfxStatErrMemory, 8},
      {"ErrBadHandle", kOfxStatErrBadHandle, 9},
      {"ErrBadIndex", kOfxStatErrBadIndex, 10},
      {"ErrValue", kOfxStatErrValue, 11},
      {"ReplyYes", kOfxStatReplyYes, 12},
      {"ReplyNo", kOfxStatReplyNo, 13},
      {"ReplyDefault", kOfxStatReplyDefault, 14},
      {"Unlicensed", kOfxStatUnlicensed, 15},
      {"ErrImageFormat", kOfxStatErrImageFormat, 1000},
      {"GPUOutOfMemory", kOfxStatGPUOutOfMemory, 1001},
      {"GPURenderFailed", kOfxStatGPURenderFailed, 1002},
  };
  for (const auto &c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
  // These two mark an unbounded extent, so they must be the exact limits of int; a value one off
  // would be taken for an ordinary coordinate.
  EXPECT_EQ(kOfxFlagInfiniteMin, INT_MIN);
  EXPECT_EQ(kOfxFlagInfiniteMax, INT_MAX);
}

// Properties, actions and suites are looked up by the string and not by the define, so a typo in a
// header compiles cleanly and only fails when the other side doesn't recognise the name. The
// expected column is therefore typed out in full and never built from the macro.
TEST(OfxStrings, SampleMatchesTheStandard) {
  const struct {
    // Written as text because the preprocessor replaces the bare macro with its value, which would
    // leave a failure message without the define's name.
    const char *define;
    const char *value;
    const char *expected;
  } cases[] = {
      {"kOfxImageEffectPluginApi", kOfxImageEffectPluginApi, "OfxImageEffectPluginAPI"},
      {"kOfxImageEffectSuite", kOfxImageEffectSuite, "OfxImageEffectSuite"},
      {"kOfxParameterSuite", kOfxParameterSuite, "OfxParameterSuite"},
      {"kOfxOpenGLRenderSuite", kOfxOpenGLRenderSuite, "OfxImageEffectOpenGLRenderSuite"},
      {"kOfxDrawSuite", kOfxDrawSuite, "OfxDrawSuite"},
      {"kOfxActionLoad", kOfxActionLoad, "OfxActionLoad"},
      {"kOfxImageEffectActionRender", kOfxImageEffectActionRender, "OfxImageEffectActionRender"},
      {"kOfxInteractActionDraw", kOfxInteractActionDraw, "OfxInteractActionDraw"},
      {"kOfxActionDescribeInteract", kOfxActionDescribeInteract, "OfxActionDescribe"},
      // Define names that differ from their strings.
      {"kOfxImageEffectPropSupportsMultipleClipDepths",
       kOfxImageEffectPropSupportsMultipleClipDepths, "OfxImageEffectPropMultipleClipDepths"},
      {"kOfxImageEffectPropProjectPixelAspectRatio", kOfxImageEffectPropProjectPixelAspectRatio,
       "OfxImageEffectPropPixelAspectRatio"},
      {"kOfxParamPropCustomInterpCallbackV1", kOfxParamPropCustomInterpCallbackV1,
       "OfxParamPropCustomCallbackV1"},
      {"kOfxImagePreMultiplied", kOfxImagePreMultiplied, "OfxImageAlphaPremultiplied"},
      {"kOfxImageFieldNone", kOfxImageFieldNone, "OfxFieldNone"},
      // Strings that begin with "k".
      {"kOfxActionOpenGLContextDetached", kOfxActionOpenGLContextDetached,
       "kOfxActionOpenGLContextDetached"},
      {"kOfxParamPropUseHostOverlayHandle", kOfxParamPropUseHostOverlayHandle,
       "kOfxParamPropUseHostOverlayHandle"},
      {"kOfxPropKeySym", kOfxPropKeySym, "kOfxPropKeySym"},
      {"kOfxHostNativeOriginBottomLeft", kOfxHostNativeOriginBottomLeft,
       "kOfxImageEffectHostPropNativeOriginBottomLeft"},
      // OFX 1.5 and 1.5.1.
      {"kOfxImageEffectPluginPropOverlayInteractV2", kOfxImageEffectPluginPropOverlayInteractV2,
       "OfxImageEffectPluginPropOverlayInteractV2"},
      {"kOfxImageEffectPropNoSpatialAwareness", kOfxImageEffectPropNoSpatialAwareness,
       "OfxImageEffectPropNoSpatialAwareness"},
      {"kOfxImageEffectPropMetalRenderSupported", kOfxImageEffectPropMetalRenderSupported,
       "OfxImageEffectPropMetalRenderSupported"},
      {"kOfxImageEffectPropMetalEnabled", kOfxImageEffectPropMetalEnabled,
       "OfxImageEffectPropMetalEnabled"},
      {"kOfxImageEffectPropMetalCommandQueue", kOfxImageEffectPropMetalCommandQueue,
       "OfxImageEffectPropMetalCommandQueue"},
      {"kOfxImageEffectPropCudaStream", kOfxImageEffectPropCudaStream,
       "OfxImageEffectPropCudaStream"},
      {"kOfxImageEffectPropOpenCLSupported", kOfxImageEffectPropOpenCLSupported,
       "OfxImageEffectPropOpenCLSupported"},
      {"kOfxInteractPropDrawContext", kOfxInteractPropDrawContext, "OfxInteractPropDrawContext"},
      {"kOfxParamTypeStrChoice", kOfxParamTypeStrChoice, "OfxParamTypeStrChoice"},
  };
  // EXPECT_STREQ compares the characters. Comparing the pointers would prove nothing, since equal
  // literals may or may not share an address.
  for (const auto &c : cases) EXPECT_STREQ(c.value, c.expected) << c.define;
}

// Samples the enumerations instead of listing them in full. Where values simply count up, a later
// one such as OverlayText at 6 also shifts if an enumerator is added or dropped before it. The
// text alignments are bit flags: CenterH, 0x03, contains Left's 0x01, and CenterV, 0x14, contains
// Baseline's 0x10, so changing a single flag could alter the combined values too.
TEST(OfxDrawSuite, EnumeratorsHaveTheStandardValues) {
  const struct {
    const char *name;
    // An int, so that enumerators from several different enum types fit in one table.
    int value;
    int expected;
  } cases[] = {
      {"OverlayBackground", kOfxStandardColourOverlayBackground, 0},
      {"OverlayText", kOfxStandardColourOverlayText, 6},
      {"StippleSolid", kOfxDrawLineStipplePatternSolid, 0},
      {"StippleDotDash", kOfxDrawLineStipplePatternDotDash, 4},
      {"Lines", kOfxDrawPrimitiveLines, 0},
      {"Rectangle", kOfxDrawPrimitiveRectangle, 3},
      {"Ellipse", kOfxDrawPrimitiveEllipse, 5},
      {"AlignLeft", kOfxDrawTextAlignmentLeft, 0x01},
      {"AlignBaseline", kOfxDrawTextAlignmentBaseline, 0x10},
      {"AlignCenterH", kOfxDrawTextAlignmentCenterH, 0x03},
      {"AlignCenterV", kOfxDrawTextAlignmentCenterV, 0x14},
  };
  for (const auto &c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

}  // namespace
