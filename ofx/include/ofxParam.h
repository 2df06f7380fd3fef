/* OpenFX C API: user-visible parameters, their properties and the
 * parameter suite. */
#ifndef OSTREL_OFX_PARAM_H
#define OSTREL_OFX_PARAM_H

#include "ofxCore.h"
#include "ofxProperty.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxParameterSuite "OfxParameterSuite"

/* kOfxPropType values: a parameter descriptor and a parameter instance. */
#define kOfxTypeParameter "OfxTypeParameter"
/* A descriptor describes the parameter while the effect is being described; an instance belongs to
   a live effect and has values that can be read and set. */
#define kOfxTypeParameterInstance "OfxTypeParameterInstance"

typedef struct OfxParamStruct *OfxParamHandle;
/* Stands for all parameters of one effect and comes from getParamSet in the image effect suite; a
   handle to a single parameter is then looked up in it by name. */
typedef struct OfxParamSetStruct *OfxParamSetHandle;

/* ---- Parameter types ------------------------------------------------- */
#define kOfxParamTypeInteger "OfxParamTypeInteger"
#define kOfxParamTypeDouble "OfxParamTypeDouble"
/* Read and written as an int, 0 or 1. A C++ bool is too small to receive the value through a
   getter's pointer. */
#define kOfxParamTypeBoolean "OfxParamTypeBoolean"
#define kOfxParamTypeChoice "OfxParamTypeChoice"
/* Its value is the chosen option's enum string, where a plain choice holds an index, so saved
   projects survive options being inserted or reordered. */
#define kOfxParamTypeStrChoice "OfxParamTypeStrChoice" /* OFX 1.5 */
#define kOfxParamTypeRGBA "OfxParamTypeRGBA"
#define kOfxParamTypeRGB "OfxParamTypeRGB"
#define kOfxParamTypeDouble2D "OfxParamTypeDouble2D"
#define kOfxParamTypeInteger2D "OfxParamTypeInteger2D"
#define kOfxParamTypeDouble3D "OfxParamTypeDouble3D"
#define kOfxParamTypeInteger3D "OfxParamTypeInteger3D"
#define kOfxParamTypeString "OfxParamTypeString"
/* The value is a string whose meaning only the plug-in knows, which is why animating it needs an
   interpolation callback from the plug-in. */
#define kOfxParamTypeCustom "OfxParamTypeCustom"
#define kOfxParamTypeBytes "OfxParamTypeBytes" /* OFX 1.5 */
/* Groups, pages and push buttons have no value, so the value getters and setters do not apply to
   them. */
#define kOfxParamTypeGroup "OfxParamTypeGroup"
#define kOfxParamTypePage "OfxParamTypePage"
#define kOfxParamTypePushButton "OfxParamTypePushButton"

/* Value of a kOfxParamTypeBytes parameter. */
typedef struct OfxBytes {
  const unsigned char *data;
  /* Counted in bytes. The data may contain zero bytes, so its end has to be found from this length
     and not from a terminator. */
  size_t length;
} OfxBytes;

/* ---- Host capabilities ----------------------------------------------- */
#define kOfxParamHostPropSupportsCustomAnimation "OfxParamHostPropSupportsCustomAnimation"
#define kOfxParamHostPropSupportsStringAnimation "OfxParamHostPropSupportsStringAnimation"
#define kOfxParamHostPropSupportsBooleanAnimation "OfxParamHostPropSupportsBooleanAnimation"
#define kOfxParamHostPropSupportsChoiceAnimation "OfxParamHostPropSupportsChoiceAnimation"
#define kOfxParamHostPropSupportsStrChoiceAnimation "OfxParamHostPropSupportsStrChoiceAnimation"
#define kOfxParamHostPropSupportsStrChoice "OfxParamHostPropSupportsStrChoice"
#define kOfxParamHostPropSupportsCustomInteract "OfxParamHostPropSupportsCustomInteract"
/* -1 means the host sets no limit, so test for that before comparing a count with it. */
#define kOfxParamHostPropMaxParameters "OfxParamHostPropMaxParameters"
#define kOfxParamHostPropMaxPages "OfxParamHostPropMaxPages"
#define kOfxParamHostPropPageRowColumnCount "OfxParamHostPropPageRowColumnCount"

/* Pseudo parameter names for page layout (kOfxParamPropPageChild). */
#define kOfxParamPageSkipRow "OfxParamPageSkipRow"
/* Stands in the page's child list where a parameter name would, and leaves a gap in the layout
   without defining a parameter. */
#define kOfxParamPageSkipColumn "OfxParamPageSkipColumn"

/* ---- Custom interface ------------------------------------------------ */
#define kOfxParamPropInteractV1 "OfxParamPropInteractV1"
#define kOfxParamPropInteractSize "OfxParamPropInteractSize"
#define kOfxParamPropInteractSizeAspect "OfxParamPropInteractSizeAspect"
#define kOfxParamPropInteractMinimumSize "OfxParamPropInteractMinimumSize"
#define kOfxParamPropInteractPreferedSize "OfxParamPropInteractPreferedSize"

/* ---- Common parameter properties ------------------------------------- */
#define kOfxParamPropType "OfxParamPropType"
#define kOfxParamPropAnimates "OfxParamPropAnimates"
#define kOfxParamPropCanUndo "OfxParamPropCanUndo"
#define kOfxPropParamSetNeedsSyncing "OfxPropParamSetNeedsSyncing"
#define kOfxParamPropIsAnimating "OfxParamPropIsAnimating"
#define kOfxParamPropPluginMayWrite "OfxParamPropPluginMayWrite" /* deprecated 1.4 */
/* The spelling is part of the standard, in the string as well; correcting it would name a property
   that hosts do not know. */
#define kOfxParamPropPersistant "OfxParamPropPersistant"
/* At 0 a change of the parameter does not by itself trigger a new render, which suits parameters
   that affect only the interface. */
#define kOfxParamPropEvaluateOnChange "OfxParamPropEvaluateOnChange"
#define kOfxParamPropSecret "OfxParamPropSecret"
#define kOfxParamPropScriptName "OfxParamPropScriptName"
#define kOfxParamPropCacheInvalidation "OfxParamPropCacheInvalidation"
#define kOfxParamInvalidateValueChange "OfxParamInvalidateValueChange"
/* For parameters whose value at one time affects all later frames, as when the effect integrates
   it; dropping only the frames where the value changed would keep wrong ones cached. */
#define kOfxParamInvalidateValueChangeToEnd "OfxParamInvalidateValueChangeToEnd"
#define kOfxParamInvalidateAll "OfxParamInvalidateAll"
#define kOfxParamPropHint "OfxParamPropHint"
/* The property's type and dimension follow the parameter: four doubles for RGBA, one int for a
   choice, a string for a string parameter. */
#define kOfxParamPropDefault "OfxParamPropDefault"

/* ---- Double parameters ----------------------------------------------- */
#define kOfxParamPropDoubleType "OfxParamPropDoubleType"
#define kOfxParamDoubleTypePlain "OfxParamDoubleTypePlain"
#define kOfxParamDoubleTypeScale "OfxParamDoubleTypeScale"
#define kOfxParamDoubleTypeAngle "OfxParamDoubleTypeAngle"
#define kOfxParamDoubleTypeTime "OfxParamDoubleTypeTime"
#define kOfxParamDoubleTypeAbsoluteTime "OfxParamDoubleTypeAbsoluteTime"
#define kOfxParamDoubleTypeX "OfxParamDoubleTypeX"
#define kOfxParamDoubleTypeY "OfxParamDoubleTypeY"
#define kOfxParamDoubleTypeXAbsolute "OfxParamDoubleTypeXAbsolute"
#define kOfxParamDoubleTypeYAbsolute "OfxParamDoubleTypeYAbsolute"
#define kOfxParamDoubleTypeXY "OfxParamDoubleTypeXY"
#define kOfxParamDoubleTypeXYAbsolute "OfxParamDoubleTypeXYAbsolute"
#define kOfxParamPropDefaultCoordinateSystem "OfxParamPropDefaultCoordinateSystem"
#define kOfxParamCoordinatesCanonical "OfxParamCoordinatesCanonical"
/* Applies to the default alone: 0.5 for an x position in a project 1920 units wide starts at 960,
   and the getters still return canonical values. */
#define kOfxParamCoordinatesNormalised "OfxParamCoordinatesNormalised"

/* ---- Host overlay handles, time marker ------------------------------- */
#define kOfxParamPropHasHostOverlayHandle "OfxParamPropHasHostOverlayHandle"
/* The standard's string really does begin with "k". */
#define kOfxParamPropUseHostOverlayHandle "kOfxParamPropUseHostOverlayHandle"
#define kOfxParamPropShowTimeMarker "OfxParamPropShowTimeMarker"

/* ---- Layout ---------------------------------------------------------- */
#define kOfxPluginPropParamPageOrder "OfxPluginPropParamPageOrder"
#define kOfxParamPropPageChild "OfxParamPropPageChild"
/* Holds the name of a group parameter, not a handle. The empty string puts the parameter at the
   top level. */
#define kOfxParamPropParent "OfxParamPropParent"
#define kOfxParamPropGroupOpen "OfxParamPropGroupOpen"
#define kOfxParamPropEnabled "OfxParamPropEnabled"
#define kOfxParamPropDataPtr "OfxParamPropDataPtr"

/* ---- Choices --------------------------------------------------------- */
#define kOfxParamPropChoiceOption "OfxParamPropChoiceOption"
/* One int per option that sets the display order only; the stored index still refers to the option
   list, so old projects keep their meaning. */
#define kOfxParamPropChoiceOrder "OfxParamPropChoiceOrder" /* OFX 1.5 */
#define kOfxParamPropChoiceEnum "OfxParamPropChoiceEnum"   /* OFX 1.5 */

/* ---- Numeric ranges and display -------------------------------------- */
#define kOfxParamPropMin "OfxParamPropMin"
#define kOfxParamPropMax "OfxParamPropMax"
/* The display range limits the slider, not the value: with a maximum of 1000 and a display maximum
   of 100, a user can still type 500. */
#define kOfxParamPropDisplayMin "OfxParamPropDisplayMin"
#define kOfxParamPropDisplayMax "OfxParamPropDisplayMax"
#define kOfxParamPropIncrement "OfxParamPropIncrement"
#define kOfxParamPropDigits "OfxParamPropDigits"
#define kOfxParamPropDimensionLabel "OfxParamPropDimensionLabel"
#define kOfxParamPropIsAutoKeying "OfxParamPropIsAutoKeying"

/* ---- Custom parameters ----------------------------------------------- */
/* The define's name and its string differ in the standard. */
#define kOfxParamPropCustomInterpCallbackV1 "OfxParamPropCustomCallbackV1"
#define kOfxParamPropCustomValue "OfxParamPropCustomValue"
/* Two doubles, the times of the keys on either side of the wanted time. */
#define kOfxParamPropInterpolationTime "OfxParamPropInterpolationTime"
/* Runs from 0 at the first key to 1 at the second. For keys at 10 and 20, time 15 gives 0.5 if the
   interpolation is linear. */
#define kOfxParamPropInterpolationAmount "OfxParamPropInterpolationAmount"

/* ---- String parameters ----------------------------------------------- */
#define kOfxParamPropStringMode "OfxParamPropStringMode"
#define kOfxParamPropStringFilePathExists "OfxParamPropStringFilePathExists"
#define kOfxParamStringIsSingleLine "OfxParamStringIsSingleLine"
#define kOfxParamStringIsMultiLine "OfxParamStringIsMultiLine"
#define kOfxParamStringIsFilePath "OfxParamStringIsFilePath"
#define kOfxParamStringIsDirectoryPath "OfxParamStringIsDirectoryPath"
#define kOfxParamStringIsLabel "OfxParamStringIsLabel"
#define kOfxParamStringIsRichTextFormat "OfxParamStringIsRichTextFormat"

/* Interpolates a custom parameter between two keys: reads the keys' values,
 * times and the amount from inArgs, writes kOfxParamPropCustomValue. */
typedef OfxStatus(OfxCustomParamInterpFuncV1)(OfxParamSetHandle instance,
                                              OfxPropertySetHandle inArgs,
                                              OfxPropertySetHandle outArgs);

/* Function order is ABI. The value calls are variadic: pointers to one C
 * variable per dimension for the getters, the values themselves for the
 * setters (int for integer, boolean and choice; double otherwise; const
 * char * for strings). */
typedef struct OfxParameterSuiteV1 {
  /* For the describe in context action. The property set returned is where defaults, ranges and
     labels are then filled in. */
  OfxStatus (*paramDefine)(OfxParamSetHandle paramSet, const char *paramType,
                           const char *name,
                           OfxPropertySetHandle *propertySet);
  /* Finds a parameter of an instance by the name it was defined with. The handle can be kept for
     the life of the instance, which saves repeated lookups. */
  OfxStatus (*paramGetHandle)(OfxParamSetHandle paramSet, const char *name,
                              OfxParamHandle *param,
                              OfxPropertySetHandle *propertySet);
  OfxStatus (*paramSetGetPropertySet)(OfxParamSetHandle paramSet,
                                      OfxPropertySetHandle *propHandle);
  OfxStatus (*paramGetPropertySet)(OfxParamHandle param,
                                   OfxPropertySetHandle *propHandle);
  /* The compiler cannot check the pointers: an RGBA parameter needs four double pointers, and a
     float pointer would let 8 bytes be written over 4. A returned string belongs to the host, so
     copy it before calling the suite again. */
  OfxStatus (*paramGetValue)(OfxParamHandle paramHandle, ...);
  /* Use this in a render, with the time from inArgs, because the current time that paramGetValue
     goes by may differ from the frame being rendered. */
  OfxStatus (*paramGetValueAtTime)(OfxParamHandle paramHandle, OfxTime time,
                                   ...);
  OfxStatus (*paramGetDerivative)(OfxParamHandle paramHandle, OfxTime time,
                                  ...);
  OfxStatus (*paramGetIntegral)(OfxParamHandle paramHandle, OfxTime time1,
                                OfxTime time2, ...);
  /* Arguments are not converted to the parameter's type: passing 1 for a double parameter sends an
     int that is read as a double, so write 1.0. A float is promoted to double and works. */
  OfxStatus (*paramSetValue)(OfxParamHandle paramHandle, ...);
  /* Sets a key at the given time on a parameter that animates, where paramSetValue gives no time. */
  OfxStatus (*paramSetValueAtTime)(OfxParamHandle paramHandle, OfxTime time,
                                   ...);

  /* Keys are indexed in increasing time order. */
  OfxStatus (*paramGetNumKeys)(OfxParamHandle paramHandle,
                               unsigned int *numberOfKeys);
  /* nthKey runs from 0 to the count from paramGetNumKeys less one; with no keys there is no valid
     index. */
  OfxStatus (*paramGetKeyTime)(OfxParamHandle paramHandle,
                               unsigned int nthKey, OfxTime *time);
  /* direction 0: a key at time; > 0: the next key; < 0: the previous one. */
  OfxStatus (*paramGetKeyIndex)(OfxParamHandle paramHandle, OfxTime time,
                                int direction, int *index);
  /* Removing a key shifts the index of every later one, so a loop that deletes by index should run
     from the last key down. */
  OfxStatus (*paramDeleteKey)(OfxParamHandle paramHandle, OfxTime time);
  OfxStatus (*paramDeleteAllKeys)(OfxParamHandle paramHandle);

  /* The destination comes first. dstOffset is added to the key times, so a key at 10 copied with
     offset 5 lands at 15; frameRange limits which keys are taken, and NULL takes them all. */
  OfxStatus (*paramCopy)(OfxParamHandle paramTo, OfxParamHandle paramFrom,
                         OfxTime dstOffset, const OfxRangeD *frameRange);
  /* Bracket a group of changes into one undo step. */
  OfxStatus (*paramEditBegin)(OfxParamSetHandle paramSet, const char *name);
  /* Must follow each paramEditBegin on the same set, on error paths too, or the undo step stays
     open. */
  OfxStatus (*paramEditEnd)(OfxParamSetHandle paramSet);
} OfxParameterSuiteV1;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_PARAM_H */
