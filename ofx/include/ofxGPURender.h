/* OpenFX C API: GPU rendering — the OpenGL render suite and the OFX 1.5
 * CUDA, Metal and OpenCL render properties. Capability properties are the
 * strings "false", "true" (and for OpenGL "needed"); the ...Enabled flags
 * are ints in the inArgs of Render, BeginSequenceRender and
 * EndSequenceRender and say whether image data pointers are device memory. */
#ifndef OSTREL_OFX_GPU_RENDER_H
#define OSTREL_OFX_GPU_RENDER_H

#include "ofxImageEffect.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- OpenGL ---------------------------------------------------------- */
#define kOfxOpenGLRenderSuite "OfxImageEffectOpenGLRenderSuite"

#define kOfxImageEffectPropOpenGLRenderSupported "OfxImageEffectPropOpenGLRenderSupported"
#define kOfxOpenGLPropPixelDepth "OfxOpenGLPropPixelDepth"
#define kOfxImageEffectPropOpenGLEnabled "OfxImageEffectPropOpenGLEnabled"
#define kOfxImageEffectPropOpenGLTextureIndex "OfxImageEffectPropOpenGLTextureIndex"
#define kOfxImageEffectPropOpenGLTextureTarget "OfxImageEffectPropOpenGLTextureTarget"

/* GPU render status codes; the GL names are the older aliases. A host may
 * retry a failed GPU render on the CPU. */
#define kOfxStatGPUOutOfMemory ((int)1001)
#define kOfxStatGLOutOfMemory ((int)1001)
#define kOfxStatGPURenderFailed ((int)1002)
#define kOfxStatGLRenderFailed ((int)1002)

/* Function order is ABI. */
typedef struct OfxImageEffectOpenGLRenderSuiteV1 {
  /* format NULL lets the host choose from kOfxOpenGLPropPixelDepth. */
  OfxStatus (*clipLoadTexture)(OfxImageClipHandle clip, OfxTime time,
                               const char *format, const OfxRectD *region,
                               OfxPropertySetHandle *textureHandle);
  OfxStatus (*clipFreeTexture)(OfxPropertySetHandle textureHandle);
  /* Asks the host to release GPU resources it holds. */
  OfxStatus (*flushResources)(void);
} OfxImageEffectOpenGLRenderSuiteV1;

#define kOfxActionOpenGLContextAttached "OfxActionOpenGLContextAttached"
/* The standard's string really does begin with "k". */
#define kOfxActionOpenGLContextDetached "kOfxActionOpenGLContextDetached"

/* ---- CUDA (OFX 1.5) -------------------------------------------------- */
#define kOfxImageEffectPropCudaRenderSupported "OfxImageEffectPropCudaRenderSupported"
#define kOfxImageEffectPropCudaEnabled "OfxImageEffectPropCudaEnabled"
#define kOfxImageEffectPropCudaStreamSupported "OfxImageEffectPropCudaStreamSupported"
/* Pointer: the cudaStream_t to enqueue work on. */
#define kOfxImageEffectPropCudaStream "OfxImageEffectPropCudaStream"

/* ---- Metal (OFX 1.5) ------------------------------------------------- */
#define kOfxImageEffectPropMetalRenderSupported "OfxImageEffectPropMetalRenderSupported"
/* 1: every image's kOfxImagePropData is an id<MTLBuffer>. */
#define kOfxImageEffectPropMetalEnabled "OfxImageEffectPropMetalEnabled"
/* Pointer: the id<MTLCommandQueue> to enqueue work on. The render need not
 * wait for its command buffers to complete. */
#define kOfxImageEffectPropMetalCommandQueue "OfxImageEffectPropMetalCommandQueue"

/* ---- OpenCL (OFX 1.5) ------------------------------------------------ */
/* OpenCL buffers: image data is a cl_mem in kOfxImagePropData. */
#define kOfxImageEffectPropOpenCLRenderSupported "OfxImageEffectPropOpenCLRenderSupported"
/* OpenCL images: the cl_mem is in kOfxImageEffectPropOpenCLImage. */
#define kOfxImageEffectPropOpenCLSupported "OfxImageEffectPropOpenCLSupported"
#define kOfxImageEffectPropOpenCLEnabled "OfxImageEffectPropOpenCLEnabled"
/* Pointer: the cl_command_queue to enqueue work on. */
#define kOfxImageEffectPropOpenCLCommandQueue "OfxImageEffectPropOpenCLCommandQueue"
#define kOfxImageEffectPropOpenCLImage "OfxImageEffectPropOpenCLImage"

#define kOfxOpenCLProgramSuite "OfxOpenCLProgramSuite"

typedef struct OfxOpenCLProgramSuiteV1 {
  /* pResult receives a cl_program; fOptional non-zero lets the host skip. */
  OfxStatus (*compileProgram)(const char *pszProgramSource, int fOptional,
                              void *pResult);
} OfxOpenCLProgramSuiteV1;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_GPU_RENDER_H */
