/* OpenFX C API: plug-in drawn interfaces (overlays and custom parameter
 * widgets) and the interact suite. */
#ifndef OSTREL_OFX_INTERACT_H
#define OSTREL_OFX_INTERACT_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxInteractSuite "OfxInteractSuite"

typedef struct OfxInteract *OfxInteractHandle;

/* ---- Interact properties --------------------------------------------- */
#define kOfxInteractPropSlaveToParam "OfxInteractPropSlaveToParam"
/* Two doubles: the size of a screen pixel in canonical units. A handle meant to look 10 pixels
   wide at scale 0.5 is drawn 5 units wide, and hit tests need the same factor. */
#define kOfxInteractPropPixelScale "OfxInteractPropPixelScale"
#define kOfxInteractPropBackgroundColour "OfxInteractPropBackgroundColour"
#define kOfxInteractPropSuggestedColour "OfxInteractPropSuggestedColour"
#define kOfxInteractPropPenPosition "OfxInteractPropPenPosition"
/* The pen in viewport pixels, whereas the pen position above is in canonical coordinates. */
#define kOfxInteractPropPenViewportPosition "OfxInteractPropPenViewportPosition"
#define kOfxInteractPropPenPressure "OfxInteractPropPenPressure"
#define kOfxInteractPropBitDepth "OfxInteractPropBitDepth"
#define kOfxInteractPropHasAlpha "OfxInteractPropHasAlpha"

/* ---- Interact actions ------------------------------------------------ */
/* An interact's describe, create and destroy are the general actions. */
#define kOfxActionDescribeInteract kOfxActionDescribe
/* Expands to the same string as the general action, so the name alone cannot tell an interact from
   an effect; the separate entry point does. */
#define kOfxActionCreateInstanceInteract kOfxActionCreateInstance
#define kOfxActionDestroyInstanceInteract kOfxActionDestroyInstance
#define kOfxInteractActionDraw "OfxInteractActionDraw"
#define kOfxInteractActionPenMotion "OfxInteractActionPenMotion"
#define kOfxInteractActionPenDown "OfxInteractActionPenDown"
#define kOfxInteractActionPenUp "OfxInteractActionPenUp"
#define kOfxInteractActionKeyDown "OfxInteractActionKeyDown"
#define kOfxInteractActionKeyUp "OfxInteractActionKeyUp"
#define kOfxInteractActionKeyRepeat "OfxInteractActionKeyRepeat"
#define kOfxInteractActionGainFocus "OfxInteractActionGainFocus"
#define kOfxInteractActionLoseFocus "OfxInteractActionLoseFocus"

/* Function order is ABI. */
typedef struct OfxInteractSuiteV1 {
  OfxStatus (*interactSwapBuffers)(OfxInteractHandle interactInstance);
  /* Only requests a redraw: the drawing itself belongs in the draw action the host sends in
     response. Pen and key handlers call this after changing what is shown. */
  OfxStatus (*interactRedraw)(OfxInteractHandle interactInstance);
  /* Gives the properties of the interact instance, which are separate from those of the effect it
     belongs to. */
  OfxStatus (*interactGetPropertySet)(OfxInteractHandle interactInstance,
                                      OfxPropertySetHandle *property);
} OfxInteractSuiteV1;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_INTERACT_H */
