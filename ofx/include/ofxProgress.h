/* OpenFX C API: the optional progress suite. A plug-in should ask for
 * version 2 first and fall back to version 1. */
#ifndef OSTREL_OFX_PROGRESS_H
#define OSTREL_OFX_PROGRESS_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxProgressSuite "OfxProgressSuite"

/* progressUpdate takes 0..1 and returns kOfxStatReplyNo when the user asked
 * to cancel. effectInstance must not be NULL. */
typedef struct OfxProgressSuiteV1 {
  OfxStatus (*progressStart)(void *effectInstance, const char *label);
  OfxStatus (*progressUpdate)(void *effectInstance, double progress);
  OfxStatus (*progressEnd)(void *effectInstance);
} OfxProgressSuiteV1;

/* As version 1, with a message id (may be NULL or "") on start. */
typedef struct OfxProgressSuiteV2 {
  OfxStatus (*progressStart)(void *effectInstance, const char *message,
                             const char *messageid);
  OfxStatus (*progressUpdate)(void *effectInstance, double progress);
  OfxStatus (*progressEnd)(void *effectInstance);
} OfxProgressSuiteV2;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_PROGRESS_H */
