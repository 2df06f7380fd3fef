/* OpenFX C API: the core architecture shared by every plug-in API.
 * Names, values and layouts follow the OpenFX standard; this text is the
 * project's own. */
#ifndef OSTREL_OFX_CORE_H
#define OSTREL_OFX_CORE_H

#include <limits.h> /* INT_MIN, INT_MAX for the infinite-rectangle flags */
#include <stddef.h> /* size_t */

#ifdef __cplusplus
extern "C" {
#endif

/* Marks the symbols a plug-in binary exports to its host. Default visibility
 * keeps the entry points exported even when the bundle is built with
 * -fvisibility=hidden. */
#if defined(WIN32) || defined(WIN64) || defined(_WIN32)
#define OfxExport extern __declspec(dllexport)
#elif defined(__GNUC__) || defined(__clang__)
#define OfxExport extern __attribute__((visibility("default")))
#else
#define OfxExport extern
#endif

/* Opaque handle to a set of named properties. */
typedef struct OfxPropertySetStruct *OfxPropertySetHandle;

/* Result of every API call and action. */
typedef int OfxStatus;

/* What the host hands a plug-in through OfxPlugin::setHost. The layout is
 * ABI: host first, then fetchSuite. */
typedef struct OfxHost {
  /* The host descriptor's properties; valid while the binary stays loaded. */
  OfxPropertySetHandle host;
  /* Returns the named suite at the given version, or NULL if the host has
   * none. Called with the `host` member above. */
  const void *(*fetchSuite)(OfxPropertySetHandle host, const char *suiteName,
                            int suiteVersion);
} OfxHost;

/* The one function through which a host sends an action to a plug-in (or to
 * an interact). `handle` is cast to the object the action concerns. */
typedef OfxStatus(OfxPluginEntryPoint)(const char *action, const void *handle,
                                       OfxPropertySetHandle inArgs,
                                       OfxPropertySetHandle outArgs);

/* A plug-in as the host first sees it. The layout is ABI. */
typedef struct OfxPlugin {
  const char *pluginApi;          /* e.g. kOfxImageEffectPluginApi */
  int apiVersion;                 /* version of pluginApi implemented */
  const char *pluginIdentifier;   /* reverse-domain unique id, no spaces */
  unsigned int pluginVersionMajor; /* bumped when compatibility breaks */
  unsigned int pluginVersionMinor; /* bumped for compatible changes */
  /* Called first; the plug-in only stores the pointer here. */
  void (*setHost)(OfxHost *host);
  /* Receives every action once setHost has been called. */
  OfxPluginEntryPoint *mainEntry;
} OfxPlugin;

/* ---- Actions every plug-in receives ---------------------------------- */
#define kOfxActionLoad "OfxActionLoad"
#define kOfxActionDescribe "OfxActionDescribe"
#define kOfxActionUnload "OfxActionUnload"
#define kOfxActionPurgeCaches "OfxActionPurgeCaches"
#define kOfxActionSyncPrivateData "OfxActionSyncPrivateData"
#define kOfxActionCreateInstance "OfxActionCreateInstance"
#define kOfxActionDestroyInstance "OfxActionDestroyInstance"
#define kOfxActionInstanceChanged "OfxActionInstanceChanged"
#define kOfxActionBeginInstanceChanged "OfxActionBeginInstanceChanged"
#define kOfxActionEndInstanceChanged "OfxActionEndInstanceChanged"
#define kOfxActionBeginInstanceEdit "OfxActionBeginInstanceEdit"
#define kOfxActionEndInstanceEdit "OfxActionEndInstanceEdit"

/* ---- Entry points a plug-in binary exports --------------------------- */
/* The nth plug-in in the binary. */
OfxExport OfxPlugin *OfxGetPlugin(int nth);
/* How many plug-ins the binary holds. */
OfxExport int OfxGetNumberOfPlugins(void);
/* Optional (OFX 1.5): called before OfxGetNumberOfPlugins when present; a
 * host must look the symbol up rather than assume it. kOfxStatFailed asks
 * the host to skip the binary. */
OfxExport OfxStatus OfxSetHost(const OfxHost *host);

/* ---- General properties ---------------------------------------------- */
#define kOfxPropAPIVersion "OfxPropAPIVersion"
#define kOfxPropTime "OfxPropTime"
#define kOfxPropIsInteractive "OfxPropIsInteractive"
#define kOfxPluginPropFilePath "OfxPluginPropFilePath"
#define kOfxPropInstanceData "OfxPropInstanceData"
#define kOfxPropType "OfxPropType"
#define kOfxPropName "OfxPropName"
#define kOfxPropVersion "OfxPropVersion"
#define kOfxPropVersionLabel "OfxPropVersionLabel"
#define kOfxPropPluginDescription "OfxPropPluginDescription"
#define kOfxPropLabel "OfxPropLabel"
#define kOfxPropIcon "OfxPropIcon"
#define kOfxPropShortLabel "OfxPropShortLabel"
#define kOfxPropLongLabel "OfxPropLongLabel"
#define kOfxPropChangeReason "OfxPropChangeReason"
#define kOfxPropEffectInstance "OfxPropEffectInstance"
#define kOfxPropHostOSHandle "OfxPropHostOSHandle"

/* Values of kOfxPropChangeReason. */
#define kOfxChangeUserEdited "OfxChangeUserEdited"
#define kOfxChangePluginEdited "OfxChangePluginEdited"
#define kOfxChangeTime "OfxChangeTime"

/* ---- Basic types ----------------------------------------------------- */
/* Time, in frames. */
typedef double OfxTime;

typedef struct OfxRangeI {
  int min, max;
} OfxRangeI;

typedef struct OfxRangeD {
  double min, max;
} OfxRangeD;

typedef struct OfxPointI {
  int x, y;
} OfxPointI;

typedef struct OfxPointD {
  double x, y;
} OfxPointD;

/* A rectangle is infinite when its minimums are kOfxFlagInfiniteMin and its
 * maximums kOfxFlagInfiniteMax. */
#define kOfxFlagInfiniteMax INT_MAX
#define kOfxFlagInfiniteMin INT_MIN

/* Half-open regions: x1 <= x < x2, y1 <= y < y2. */
typedef struct OfxRectI {
  int x1, y1, x2, y2;
} OfxRectI;

typedef struct OfxRectD {
  double x1, y1, x2, y2;
} OfxRectD;

/* ---- Pixel depths ---------------------------------------------------- */
#define kOfxBitDepthNone "OfxBitDepthNone"
#define kOfxBitDepthByte "OfxBitDepthByte"
#define kOfxBitDepthShort "OfxBitDepthShort"
#define kOfxBitDepthHalf "OfxBitDepthHalf"
#define kOfxBitDepthFloat "OfxBitDepthFloat"

/* ---- Status codes ---------------------------------------------------- */
#define kOfxStatOK 0
#define kOfxStatFailed ((int)1)
#define kOfxStatErrFatal ((int)2)
#define kOfxStatErrUnknown ((int)3)
#define kOfxStatErrMissingHostFeature ((int)4)
#define kOfxStatErrUnsupported ((int)5)
#define kOfxStatErrExists ((int)6)
#define kOfxStatErrFormat ((int)7)
#define kOfxStatErrMemory ((int)8)
#define kOfxStatErrBadHandle ((int)9)
#define kOfxStatErrBadIndex ((int)10)
#define kOfxStatErrValue ((int)11)
#define kOfxStatReplyYes ((int)12)
#define kOfxStatReplyNo ((int)13)
#define kOfxStatReplyDefault ((int)14)
/* A plug-in that is not licensed to run refuses the action with this. */
#define kOfxStatUnlicensed ((int)15)

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_CORE_H */
