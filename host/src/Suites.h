// The suite tables the host hands out. Each table is one static object;
// the functions find their host through the handles they are given.
#pragma once

#include "ofxDrawSuite.h"
#include "ofxImageEffect.h"
#include "ofxInteract.h"
#include "ofxMemory.h"
#include "ofxMessage.h"
#include "ofxMultiThread.h"
#include "ofxParam.h"
#include "ofxProperty.h"

namespace ostrel {
namespace host {

const OfxPropertySuiteV1* propertySuite();
const OfxParameterSuiteV1* parameterSuite();
const OfxImageEffectSuiteV1* imageEffectSuite();
const OfxMemorySuiteV1* memorySuite();
const OfxMessageSuiteV1* messageSuiteV1();
const OfxMessageSuiteV2* messageSuiteV2();
const OfxMultiThreadSuiteV1* multiThreadSuite();
const OfxInteractSuiteV1* interactSuite();
const OfxDrawSuiteV1* drawSuite();

}  // namespace host
}  // namespace ostrel
