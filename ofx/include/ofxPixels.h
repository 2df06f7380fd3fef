/* OpenFX C API: pixel and colour structs. */
#ifndef OSTREL_OFX_PIXELS_H
#define OSTREL_OFX_PIXELS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Suffix: B 8-bit unsigned, S 16-bit unsigned, F float, D double. */
typedef struct OfxRGBAColourB {
  /* Declaration order is memory order, so reordering these members would swap channels in pixel
     buffers read through the struct. */
  unsigned char r, g, b, a;
} OfxRGBAColourB;

typedef struct OfxRGBAColourS {
  unsigned short r, g, b, a;
} OfxRGBAColourS;

typedef struct OfxRGBAColourF {
  float r, g, b, a;
} OfxRGBAColourF;

typedef struct OfxRGBAColourD {
  double r, g, b, a;
} OfxRGBAColourD;

typedef struct OfxRGBColourB {
  /* No fourth member pads the pixel: in an array, element 5 starts at byte 15, not 20. */
  unsigned char r, g, b;
} OfxRGBColourB;

typedef struct OfxRGBColourS {
  unsigned short r, g, b;
} OfxRGBColourS;

typedef struct OfxRGBColourF {
  float r, g, b;
} OfxRGBColourF;

typedef struct OfxRGBColourD {
  double r, g, b;
} OfxRGBColourD;

typedef struct OfxYUVAColourB {
  /* Each pixel holds its own u and v; its size equals OfxRGBAColourB's, so size cannot tell them
     apart. */
  unsigned char y, u, v, a;
} OfxYUVAColourB;

typedef struct OfxYUVAColourS {
  unsigned short y, u, v, a;
} OfxYUVAColourS;

typedef struct OfxYUVAColourF {
  float y, u, v, a;
} OfxYUVAColourF;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_PIXELS_H */
