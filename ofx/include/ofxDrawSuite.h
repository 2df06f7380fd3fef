/* OpenFX C API: the draw suite (OFX 1.5), host-independent overlay drawing
 * for interacts registered through kOfxImageEffectPluginPropOverlayInteractV2. */
#ifndef OSTREL_OFX_DRAW_SUITE_H
#define OSTREL_OFX_DRAW_SUITE_H

#include "ofxCore.h"
#include "ofxPixels.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxDrawSuite "OfxDrawSuite"

typedef struct OfxDrawContext *OfxDrawContextHandle;

/* Pointer in the inArgs of kOfxInteractActionDraw. */
#define kOfxInteractPropDrawContext "OfxInteractPropDrawContext"

/* Colours the host chooses, for getColour. Values are ABI. */
typedef enum OfxStandardColour {
  kOfxStandardColourOverlayBackground,
  kOfxStandardColourOverlayActive,
  kOfxStandardColourOverlaySelected,
  kOfxStandardColourOverlayDeselected,
  kOfxStandardColourOverlayMarqueeFG,
  kOfxStandardColourOverlayMarqueeBG,
  kOfxStandardColourOverlayText
} OfxStandardColour;

typedef enum OfxDrawLineStipplePattern {
  kOfxDrawLineStipplePatternSolid,   /* ----- */
  kOfxDrawLineStipplePatternDot,     /* ..... */
  kOfxDrawLineStipplePatternDash,    /* - - - */
  kOfxDrawLineStipplePatternAltDash, /* long and short dashes */
  kOfxDrawLineStipplePatternDotDash  /* .-.-. */
} OfxDrawLineStipplePattern;

/* Point counts as for the OpenGL primitives of the same names; Rectangle
 * (filled) and Ellipse (outline) take two opposite corners. */
typedef enum OfxDrawPrimitive {
  kOfxDrawPrimitiveLines,
  kOfxDrawPrimitiveLineStrip,
  kOfxDrawPrimitiveLineLoop,
  kOfxDrawPrimitiveRectangle,
  kOfxDrawPrimitivePolygon,
  kOfxDrawPrimitiveEllipse
} OfxDrawPrimitive;

/* Flags for drawText's alignment; centring sets both opposite flags. */
typedef enum OfxDrawTextAlignment {
  kOfxDrawTextAlignmentLeft = 0x0001,
  kOfxDrawTextAlignmentRight = 0x0002,
  kOfxDrawTextAlignmentTop = 0x0004,
  kOfxDrawTextAlignmentBottom = 0x0008,
  kOfxDrawTextAlignmentBaseline = 0x0010,
  kOfxDrawTextAlignmentCenterH =
      (kOfxDrawTextAlignmentLeft | kOfxDrawTextAlignmentRight),
  kOfxDrawTextAlignmentCenterV =
      (kOfxDrawTextAlignmentTop | kOfxDrawTextAlignmentBaseline)
} OfxDrawTextAlignment;

/* Function order is ABI. Every call fails with kOfxStatFailed outside
 * kOfxInteractActionDraw. */
typedef struct OfxDrawSuiteV1 {
  OfxStatus (*getColour)(OfxDrawContextHandle context,
                         OfxStandardColour std_colour,
                         OfxRGBAColourF *colour);
  /* For lines, filled shapes and text; non-opaque colours composite over. */
  OfxStatus (*setColour)(OfxDrawContextHandle context,
                         const OfxRGBAColourF *colour);
  /* 0 draws single-pixel lines. */
  OfxStatus (*setLineWidth)(OfxDrawContextHandle context, float width);
  OfxStatus (*setLineStipple)(OfxDrawContextHandle context,
                              OfxDrawLineStipplePattern pattern);
  /* kOfxStatErrValue when point_count does not suit the primitive. */
  OfxStatus (*draw)(OfxDrawContextHandle context, OfxDrawPrimitive primitive,
                    const OfxPointD *points, int point_count);
  /* Font and size are the host's; alignment is kOfxDrawTextAlignment flags. */
  OfxStatus (*drawText)(OfxDrawContextHandle context, const char *text,
                        const OfxPointD *pos, int alignment);
} OfxDrawSuiteV1;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_DRAW_SUITE_H */
