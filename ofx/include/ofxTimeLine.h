/* OpenFX C API: the optional time-line suite, to read and move the time
 * line an effect instance is shown on. Times are in the effect's frames. */
#ifndef OSTREL_OFX_TIMELINE_H
#define OSTREL_OFX_TIMELINE_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxTimeLineSuite "OfxTimeLineSuite"

typedef struct OfxTimeLineSuiteV1 {
  OfxStatus (*getTime)(void *instance, double *time);
  /* Returns after every side effect of the move has completed. */
  OfxStatus (*gotoTime)(void *instance, double time);
  OfxStatus (*getTimeBounds)(void *instance, double *firstTime,
                             double *lastTime);
} OfxTimeLineSuiteV1;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_TIMELINE_H */
