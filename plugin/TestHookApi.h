// The C entry points that only the test bundle (OstrelCRT_test) exports, for
// tests that load it through a host. Look them up by name in the bundle's
// binary; the release bundle has none of them.
#pragma once

#include <cstddef>

#include "CRTParams.h"

extern "C" {

// Called with the record of every whole-frame render, `width` and `height`
// set, on the thread that renders. Null stops the calls.
typedef void (*OstrelCRTTestRecordObserver)(const ostrel::CRTParams* record, void* context);
typedef void (*OstrelCRTTestSetRecordObserver)(OstrelCRTTestRecordObserver observer,
                                               void* context);
#define OSTREL_CRT_TEST_SET_RECORD_OBSERVER "OstrelCRTTest_setRecordObserver"

// Frame buffers of more than `floats` floats fail to allocate from now on,
// as if memory were exhausted; SIZE_MAX lifts the limit.
typedef void (*OstrelCRTTestSetFrameBufferLimit)(size_t floats);
#define OSTREL_CRT_TEST_SET_FRAME_BUFFER_LIMIT "OstrelCRTTest_setFrameBufferLimit"

// Replaces the platform's opener inside the bundle: every target the
// launcher accepts goes to `recorder` (its bytes and size) and nothing is
// started. Null puts the real opener back.
typedef void (*OstrelCRTTestLaunchRecorder)(const char* target, size_t size, void* context);
typedef void (*OstrelCRTTestSetLaunchRecorder)(OstrelCRTTestLaunchRecorder recorder,
                                               void* context);
#define OSTREL_CRT_TEST_SET_LAUNCH_RECORDER "OstrelCRTTest_setLaunchRecorder"

}  // extern "C"
