/* OpenFX C API: messages from a plug-in to the user or the host's log. */
#ifndef OSTREL_OFX_MESSAGE_H
#define OSTREL_OFX_MESSAGE_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxMessageSuite "OfxMessageSuite"

/* Message types. */
#define kOfxMessageFatal "OfxMessageFatal"
#define kOfxMessageError "OfxMessageError"
#define kOfxMessageWarning "OfxMessageWarning"
#define kOfxMessageMessage "OfxMessageMessage"
#define kOfxMessageLog "OfxMessageLog"
/* Modal yes/no question; answered with kOfxStatReplyYes or kOfxStatReplyNo. */
#define kOfxMessageQuestion "OfxMessageQuestion"

typedef struct OfxMessageSuiteV1 {
  /* printf-style; messageId may be NULL or "". */
  OfxStatus (*message)(void *handle, const char *messageType,
                       const char *messageId, const char *format, ...);
} OfxMessageSuiteV1;

/* Version 2 begins with version 1's function, so a host may hand out the
 * same table for both. */
typedef struct OfxMessageSuiteV2 {
  OfxStatus (*message)(void *handle, const char *messageType,
                       const char *messageId, const char *format, ...);
  /* A message that stays on the effect instance until cleared. */
  OfxStatus (*setPersistentMessage)(void *handle, const char *messageType,
                                    const char *messageId, const char *format,
                                    ...);
  OfxStatus (*clearPersistentMessage)(void *handle);
} OfxMessageSuiteV2;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_MESSAGE_H */
