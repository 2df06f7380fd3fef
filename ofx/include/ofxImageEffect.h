/* OpenFX C API: the image effect plug-in API — contexts, actions, clip and
 * image properties, and the image effect suite. */
#ifndef OSTREL_OFX_IMAGE_EFFECT_H
#define OSTREL_OFX_IMAGE_EFFECT_H

#include "ofxCore.h"
#include "ofxInteract.h"
#include "ofxMemory.h"
#include "ofxMessage.h"
#include "ofxMultiThread.h"
#include "ofxParam.h"

#ifdef __cplusplus
extern "C" {
#endif

/* OfxPlugin::pluginApi and apiVersion of an image effect. */
#define kOfxImageEffectPluginApi "OfxImageEffectPluginAPI"
/* An int, compared together with the API name above; a host loads a plug-in as an image effect
   only when it knows both. It is separate from suite versions, which are asked for when a suite is
   fetched. */
#define kOfxImageEffectPluginApiVersion 1

/* The handle types point to structs that are only declared here, so plug-in code can pass them on
   but never look inside, and the compiler rejects a clip handle where an effect handle is due. */
typedef struct OfxImageEffectStruct *OfxImageEffectHandle;
typedef struct OfxImageClipStruct *OfxImageClipHandle;
/* Not the address of the memory: a usable pointer comes only from imageMemoryLock. */
typedef struct OfxImageMemoryStruct *OfxImageMemoryHandle;

/* ---- Components ------------------------------------------------------ */
#define kOfxImageComponentNone "OfxImageComponentNone"
#define kOfxImageComponentRGBA "OfxImageComponentRGBA"
/* The component string and the pixel depth together give the bytes per pixel: RGB with 8-bit
   samples takes 3 bytes, RGBA with 32-bit floats takes 4 * 4 = 16. */
#define kOfxImageComponentRGB "OfxImageComponentRGB"
#define kOfxImageComponentAlpha "OfxImageComponentAlpha"

/* ---- Contexts -------------------------------------------------------- */
#define kOfxImageEffectContextGenerator "OfxImageEffectContextGenerator"
/* The context decides which clips and parameters an effect must define. A filter needs the clips
   "Source" and "Output", under exactly those names. */
#define kOfxImageEffectContextFilter "OfxImageEffectContextFilter"
/* Needs the clips "SourceFrom", "SourceTo" and "Output" and the double parameter "Transition",
   which the host drives from 0 to 1. */
#define kOfxImageEffectContextTransition "OfxImageEffectContextTransition"
#define kOfxImageEffectContextPaint "OfxImageEffectContextPaint"
#define kOfxImageEffectContextGeneral "OfxImageEffectContextGeneral"
#define kOfxImageEffectContextRetimer "OfxImageEffectContextRetimer"

/* ---- kOfxPropType values --------------------------------------------- */
#define kOfxTypeImageEffectHost "OfxTypeImageEffectHost"
#define kOfxTypeImageEffect "OfxTypeImageEffect"
#define kOfxTypeImageEffectInstance "OfxTypeImageEffectInstance"
#define kOfxTypeClip "OfxTypeClip"
#define kOfxTypeImage "OfxTypeImage"

/* ---- Image effect actions -------------------------------------------- */
#define kOfxImageEffectActionGetRegionOfDefinition "OfxImageEffectActionGetRegionOfDefinition"
/* Lets the effect ask for more input than the window it fills: a blur reaching 5 units, rendering
   x from 0 to 100, has to ask for -5 to 105 or its edges lack source pixels. */
#define kOfxImageEffectActionGetRegionsOfInterest "OfxImageEffectActionGetRegionsOfInterest"
#define kOfxImageEffectActionGetTimeDomain "OfxImageEffectActionGetTimeDomain"
/* Matters to effects that read other frames; without an answer the host supplies just the frame
   being rendered. */
#define kOfxImageEffectActionGetFramesNeeded "OfxImageEffectActionGetFramesNeeded"
#define kOfxImageEffectActionGetClipPreferences "OfxImageEffectActionGetClipPreferences"
/* The effect names a clip and a time in outArgs when its output would equal that input, and the
   host then skips the render. Replying with the default status means a render is needed. */
#define kOfxImageEffectActionIsIdentity "OfxImageEffectActionIsIdentity"
#define kOfxImageEffectActionRender "OfxImageEffectActionRender"
/* Begin and end bracket the renders of a sequence, so resources shared by several frames can be
   set up in the first and dropped in the last. */
#define kOfxImageEffectActionBeginSequenceRender "OfxImageEffectActionBeginSequenceRender"
#define kOfxImageEffectActionEndSequenceRender "OfxImageEffectActionEndSequenceRender"
/* Sent once for each context the effect listed in its general describe, and so after it; the clips
   and parameters of that context are defined here. */
#define kOfxImageEffectActionDescribeInContext "OfxImageEffectActionDescribeInContext"

/* ---- Effect, host and plug-in properties ----------------------------- */
#define kOfxImageEffectPropSupportedContexts "OfxImageEffectPropSupportedContexts"
#define kOfxImageEffectPropPluginHandle "OfxImageEffectPropPluginHandle"
#define kOfxImageEffectHostPropIsBackground "OfxImageEffectHostPropIsBackground"
#define kOfxImageEffectPluginPropSingleInstance "OfxImageEffectPluginPropSingleInstance"
#define kOfxImageEffectPluginRenderThreadSafety "OfxImageEffectPluginRenderThreadSafety"
#define kOfxImageEffectRenderUnsafe "OfxImageEffectRenderUnsafe"
/* The middle level: separate instances may render at the same time, but one instance runs one
   render at a time. Unsafe extends that limit to all instances, and fully safe lifts it even
   within one instance. */
#define kOfxImageEffectRenderInstanceSafe "OfxImageEffectRenderInstanceSafe"
#define kOfxImageEffectRenderFullySafe "OfxImageEffectRenderFullySafe"
#define kOfxImageEffectPluginPropHostFrameThreading "OfxImageEffectPluginPropHostFrameThreading"
/* The define's name and its string differ in the standard. */
#define kOfxImageEffectPropSupportsMultipleClipDepths "OfxImageEffectPropMultipleClipDepths"
#define kOfxImageEffectPropSupportsMultipleClipPARs "OfxImageEffectPropSupportsMultipleClipPARs"
/* Names the parameters whose changes make the host ask for clip preferences again. A parameter
   that affects the preferences but is not listed leaves the host working with stale ones. */
#define kOfxImageEffectPropClipPreferencesSlaveParam "OfxImageEffectPropClipPreferencesSlaveParam"
#define kOfxImageEffectPropSetableFrameRate "OfxImageEffectPropSetableFrameRate"
#define kOfxImageEffectPropSetableFielding "OfxImageEffectPropSetableFielding"
#define kOfxImageEffectInstancePropSequentialRender "OfxImageEffectInstancePropSequentialRender"
#define kOfxImageEffectPropSequentialRenderStatus "OfxImageEffectPropSequentialRenderStatus"
/* Values of kOfxImageEffectHostPropNativeOrigin; the strings begin with "k"
 * in the standard. */
#define kOfxHostNativeOriginBottomLeft "kOfxImageEffectHostPropNativeOriginBottomLeft"
#define kOfxHostNativeOriginTopLeft "kOfxImageEffectHostPropNativeOriginTopLeft"
#define kOfxHostNativeOriginCenter "kOfxImageEffectHostPropNativeOriginCenter"
#define kOfxImageEffectHostPropNativeOrigin "OfxImageEffectHostPropNativeOrigin"
#define kOfxImageEffectPropInteractiveRenderStatus "OfxImageEffectPropInteractiveRenderStatus"
#define kOfxImageEffectPluginPropGrouping "OfxImageEffectPluginPropGrouping"
#define kOfxImageEffectPropSupportsOverlays "OfxImageEffectPropSupportsOverlays"
/* Overlay entry point drawing with OpenGL. */
#define kOfxImageEffectPluginPropOverlayInteractV1 "OfxImageEffectPluginPropOverlayInteractV1"
/* Overlay entry point drawing through the draw suite (OFX 1.5). */
#define kOfxImageEffectPluginPropOverlayInteractV2 "OfxImageEffectPluginPropOverlayInteractV2"
#define kOfxImageEffectPropSupportsMultiResolution "OfxImageEffectPropSupportsMultiResolution"
/* At 0 the host has to pass whole images; at 1 an image may cover just part of its region of
   definition, so code must index from the image's bounds. */
#define kOfxImageEffectPropSupportsTiles "OfxImageEffectPropSupportsTiles"
#define kOfxImageEffectPropTemporalClipAccess "OfxImageEffectPropTemporalClipAccess"
#define kOfxImageEffectPropContext "OfxImageEffectPropContext"
#define kOfxImageEffectPropPixelDepth "OfxImageEffectPropPixelDepth"
#define kOfxImageEffectPropComponents "OfxImageEffectPropComponents"
#define kOfxImagePropUniqueIdentifier "OfxImagePropUniqueIdentifier"
#define kOfxImageClipPropContinuousSamples "OfxImageClipPropContinuousSamples"
/* The depth before the host converted the clip for the effect. Pixel access must go by
   kOfxImageEffectPropPixelDepth, which describes the data actually delivered. */
#define kOfxImageClipPropUnmappedPixelDepth "OfxImageClipPropUnmappedPixelDepth"
#define kOfxImageClipPropUnmappedComponents "OfxImageClipPropUnmappedComponents"
#define kOfxImageEffectPropPreMultiplication "OfxImageEffectPropPreMultiplication"
/* Values of kOfxImageEffectPropPreMultiplication. */
#define kOfxImageOpaque "OfxImageOpaque"
/* The string differs from the define's name in both wording and capitals, so compare against the
   define and do not retype the text. */
#define kOfxImagePreMultiplied "OfxImageAlphaPremultiplied"
#define kOfxImageUnPreMultiplied "OfxImageAlphaUnPremultiplied"
#define kOfxImageEffectPropSupportedPixelDepths "OfxImageEffectPropSupportedPixelDepths"
#define kOfxImageEffectPropSupportedComponents "OfxImageEffectPropSupportedComponents"
#define kOfxImageClipPropOptional "OfxImageClipPropOptional"
#define kOfxImageClipPropIsMask "OfxImageClipPropIsMask"
#define kOfxImagePropPixelAspectRatio "OfxImagePropPixelAspectRatio"
#define kOfxImageEffectPropFrameRate "OfxImageEffectPropFrameRate"
#define kOfxImageEffectPropUnmappedFrameRate "OfxImageEffectPropUnmappedFrameRate"
#define kOfxImageEffectPropFrameStep "OfxImageEffectPropFrameStep"
#define kOfxImageEffectPropFrameRange "OfxImageEffectPropFrameRange"
#define kOfxImageEffectPropUnmappedFrameRange "OfxImageEffectPropUnmappedFrameRange"
#define kOfxImageClipPropConnected "OfxImageClipPropConnected"
/* Set by the clip preferences action when the output changes over time although inputs and
   parameters do not, as with noise; otherwise the host may reuse one rendered frame for others. */
#define kOfxImageEffectFrameVarying "OfxImageEffectFrameVarying"
/* Two doubles, x and y. Canonical x becomes pixel x by multiplying by the scale and dividing by
   the pixel aspect ratio: 400 at scale 0.5 and aspect 2 is pixel 100, while y, which ignores the
   aspect, becomes 200. */
#define kOfxImageEffectPropRenderScale "OfxImageEffectPropRenderScale"
#define kOfxImageEffectPropRenderQualityDraft "OfxImageEffectPropRenderQualityDraft"
#define kOfxImageEffectPropProjectExtent "OfxImageEffectPropProjectExtent"
#define kOfxImageEffectPropProjectSize "OfxImageEffectPropProjectSize"
#define kOfxImageEffectPropProjectOffset "OfxImageEffectPropProjectOffset"
/* The define's name and its string differ in the standard. */
#define kOfxImageEffectPropProjectPixelAspectRatio "OfxImageEffectPropPixelAspectRatio"
#define kOfxImageEffectInstancePropEffectDuration "OfxImageEffectInstancePropEffectDuration"
#define kOfxImageClipPropFieldOrder "OfxImageClipPropFieldOrder"
/* Address of the pixel at the lower left corner of the bounds, not of pixel (0, 0). With bounds
   starting at (10, 20), 1600 row bytes and 16-byte pixels, pixel (12, 23) lies 3 * 1600 + 2 * 16 =
   4832 bytes further on. */
#define kOfxImagePropData "OfxImagePropData"
/* Four ints, x1, y1, x2, y2, in pixels. The upper limits are exclusive, so the width is x2 - x1,
   and coordinates may be negative. */
#define kOfxImagePropBounds "OfxImagePropBounds"
/* May reach beyond the bounds when the image is a tile, so it must not be used to check whether a
   pixel is in memory. */
#define kOfxImagePropRegionOfDefinition "OfxImagePropRegionOfDefinition"
/* May be negative: rows then run top-down in memory. */
#define kOfxImagePropRowBytes "OfxImagePropRowBytes"
#define kOfxImagePropField "OfxImagePropField"
#define kOfxImageEffectPluginPropFieldRenderTwiceAlways "OfxImageEffectPluginPropFieldRenderTwiceAlways"
#define kOfxImageClipPropFieldExtraction "OfxImageClipPropFieldExtraction"
#define kOfxImageEffectPropFieldToRender "OfxImageEffectPropFieldToRender"
#define kOfxImageEffectPropRegionOfDefinition "OfxImageEffectPropRegionOfDefinition"
#define kOfxImageEffectPropRegionOfInterest "OfxImageEffectPropRegionOfInterest"
/* The pixels a render must fill, as four ints with exclusive upper limits. Regions of definition
   and interest are doubles in canonical coordinates instead, so the two kinds cannot be mixed
   without conversion. */
#define kOfxImageEffectPropRenderWindow "OfxImageEffectPropRenderWindow"
/* "true" when the output depends on each pixel's own value only (OFX 1.5.1). */
#define kOfxImageEffectPropNoSpatialAwareness "OfxImageEffectPropNoSpatialAwareness"

/* ---- Fields ---------------------------------------------------------- */
#define kOfxImageFieldNone "OfxFieldNone"
/* The field strings lack the "Image" that the defines carry. The lower field holds rows 0, 2, 4
   and so on, the upper field rows 1, 3, 5. */
#define kOfxImageFieldLower "OfxFieldLower"
#define kOfxImageFieldUpper "OfxFieldUpper"
#define kOfxImageFieldBoth "OfxFieldBoth"
/* Single and doubled are ways to extract a field: single gives an image of half height, doubled
   repeats each line to keep the full height. */
#define kOfxImageFieldSingle "OfxFieldSingle"
#define kOfxImageFieldDoubled "OfxFieldDoubled"

/* ---- Standard clip and parameter names ------------------------------- */
#define kOfxImageEffectOutputClipName "Output"
#define kOfxImageEffectSimpleSourceClipName "Source"
#define kOfxImageEffectTransitionSourceFromClipName "SourceFrom"
#define kOfxImageEffectTransitionSourceToClipName "SourceTo"
#define kOfxImageEffectTransitionParamName "Transition"
/* The name of a double parameter, not of a clip: in the retimer context the host sets it to the
   source time to be shown. */
#define kOfxImageEffectRetimerParamName "SourceTime"

#define kOfxImageEffectSuite "OfxImageEffectSuite"

/* Function order is ABI. */
typedef struct OfxImageEffectSuiteV1 {
  /* Accepts a descriptor as well as an instance. */
  OfxStatus (*getPropertySet)(OfxImageEffectHandle imageEffect,
                              OfxPropertySetHandle *propHandle);
  /* The way into the parameter suite, whose functions take this set and not the effect handle. */
  OfxStatus (*getParamSet)(OfxImageEffectHandle imageEffect,
                           OfxParamSetHandle *paramSet);
  /* Describe-in-context only. */
  OfxStatus (*clipDefine)(OfxImageEffectHandle imageEffect, const char *name,
                          OfxPropertySetHandle *propertySet);
  /* Instances only; propertySet may be NULL. */
  OfxStatus (*clipGetHandle)(OfxImageEffectHandle imageEffect,
                             const char *name, OfxImageClipHandle *clip,
                             OfxPropertySetHandle *propertySet);
  OfxStatus (*clipGetPropertySet)(OfxImageClipHandle clip,
                                  OfxPropertySetHandle *propHandle);
  /* region (canonical coordinates) may be NULL for the region of interest.
   * kOfxStatFailed means no image there: treat it as transparent black.
   * Every image fetched must be released within the same action. */
  OfxStatus (*clipGetImage)(OfxImageClipHandle clip, OfxTime time,
                            const OfxRectD *region,
                            OfxPropertySetHandle *imageHandle);
  /* Takes the property set that clipGetImage returned. The data pointer read from it must not be
     used afterwards. */
  OfxStatus (*clipReleaseImage)(OfxPropertySetHandle imageHandle);
  /* Gives the clip's extent in canonical coordinates without fetching an image, so nothing has to
     be released. */
  OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle clip,
                                         OfxTime time, OfxRectD *bounds);
  /* 1 when the host wants the current render abandoned. */
  int (*abort)(OfxImageEffectHandle imageEffect);
  /* Yields a handle only; the block has to be locked before it can be read or written. */
  OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle instanceHandle,
                                size_t nBytes,
                                OfxImageMemoryHandle *memoryHandle);
  OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle memoryHandle);
  /* Locks nest; locked memory is 16-byte aligned. */
  OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle memoryHandle,
                               void **returnedPtr);
  /* Needs one call for each lock. Once the last lock is gone the host may move the block, so an
     old pointer must be replaced by one from a new lock. */
  OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle memoryHandle);
} OfxImageEffectSuiteV1;

/* ---- Image effect status codes (1000 to 1999) ------------------------ */
#define kOfxStatErrImageFormat ((int)1000)

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_IMAGE_EFFECT_H */
