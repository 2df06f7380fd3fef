// A tiny image effect written against the raw OpenFX C API, used to test
// the host. It reports what it observes through the host's message suite
// (type kOfxMessageLog, the id naming the observation), so the tests only
// look at what a real plug-in could see.
//
// TEST_VARIANT selects a deliberately broken binary:
//   0 good, 1 wrong plug-in API, 2 OfxGetPlugin returns null,
//   3 wrong API version, 4 null main entry, 5 no OfxGetPlugin export.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ofxImageEffect.h"

#ifndef TEST_VARIANT
// The good plug-in is built unless the build sets another number.
#define TEST_VARIANT 0
#endif

namespace {

// Set by setHost before the first action. The suite pointers below stay null until onLoad fills
// them, and all the other actions depend on them.
OfxHost* s_Host = nullptr;
const OfxPropertySuiteV1* s_Prop = nullptr;
const OfxParameterSuiteV1* s_Param = nullptr;
const OfxImageEffectSuiteV1* s_Effect = nullptr;
const OfxMemorySuiteV1* s_Memory = nullptr;
const OfxMultiThreadSuiteV1* s_Thread = nullptr;
const OfxMessageSuiteV1* s_Message = nullptr;

// Sends one observation to the host's log. Before the message suite has been fetched, or when the
// host lacks it, the text is dropped without an error.
void report(const void* handle, const char* id, const std::string& text) {
  // The text is passed as an argument to "%s", so a percent sign in it isn't read as a format.
  if (s_Message) s_Message->message(const_cast<void*>(handle), kOfxMessageLog, id, "%s", text.c_str());
}

// Fetches every suite first and checks them together, so one missing suite is enough to refuse
// loading. The status returned then is what the host's error message names.
OfxStatus onLoad() {
  s_Prop = static_cast<const OfxPropertySuiteV1*>(s_Host->fetchSuite(s_Host->host, kOfxPropertySuite, 1));
  s_Param = static_cast<const OfxParameterSuiteV1*>(s_Host->fetchSuite(s_Host->host, kOfxParameterSuite, 1));
  s_Effect = static_cast<const OfxImageEffectSuiteV1*>(s_Host->fetchSuite(s_Host->host, kOfxImageEffectSuite, 1));
  s_Memory = static_cast<const OfxMemorySuiteV1*>(s_Host->fetchSuite(s_Host->host, kOfxMemorySuite, 1));
  s_Thread = static_cast<const OfxMultiThreadSuiteV1*>(s_Host->fetchSuite(s_Host->host, kOfxMultiThreadSuite, 1));
  s_Message = static_cast<const OfxMessageSuiteV1*>(s_Host->fetchSuite(s_Host->host, kOfxMessageSuite, 1));
  if (!s_Prop || !s_Param || !s_Effect || !s_Memory || !s_Thread || !s_Message) return kOfxStatErrMissingHostFeature;
  char* name = nullptr;
  // Reads from the host's own property set, not an effect's. The pointer starts as null so that a
  // failed read is reported as empty text.
  s_Prop->propGetString(s_Host->host, kOfxPropName, 0, &name);
  report(nullptr, "hostName", name ? name : "");
  return kOfxStatOK;
}

// Sets the properties that hold for the whole effect. Clips and parameters follow in
// describeInContext, once per context.
OfxStatus describe(OfxImageEffectHandle effect) {
  OfxPropertySetHandle p;
  s_Effect->getPropertySet(effect, &p);
  s_Prop->propSetString(p, kOfxPropLabel, 0, "Test Invert");
  s_Prop->propSetString(p, kOfxImageEffectPluginPropGrouping, 0, "Tests");
  s_Prop->propSetString(p, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextFilter);
  // Multi-valued properties are filled index by index; the order here is the order in which the
  // host lists the contexts.
  s_Prop->propSetString(p, kOfxImageEffectPropSupportedContexts, 1, kOfxImageEffectContextGeneral);
  s_Prop->propSetString(p, kOfxImageEffectPropSupportedPixelDepths, 0, kOfxBitDepthFloat);
  // The effect wants whole frames, so the render window it gets covers the full output.
  s_Prop->propSetInt(p, kOfxImageEffectPropSupportsTiles, 0, 0);
  s_Prop->propSetInt(p, kOfxImageEffectPropTemporalClipAccess, 0, 1);
  // Index 1 of the icon property is the PNG file, index 0 the SVG. The status is kept and logged
  // because some hosts don't know the property or refuse the write, and describing must go on
  // either way.
  const OfxStatus icon = s_Prop->propSetString(p, kOfxPropIcon, 1, "TestInvert.png");
  report(effect, "iconStatus", std::to_string(icon));
  int overlays = 0;
  s_Prop->propGetInt(s_Host->host, kOfxImageEffectPropSupportsOverlays, 0, &overlays);
  report(effect, "hostOverlays", std::to_string(overlays));
  return kOfxStatOK;
}

// Defines one parameter and returns its property set, so the caller can add defaults and ranges.
// The name doubles as the label, and a null parent leaves the parameter at the top level.
OfxPropertySetHandle defineParam(OfxParamSetHandle set, const char* type, const char* name,
                                 const char* parent) {
  OfxPropertySetHandle p = nullptr;
  s_Param->paramDefine(set, type, name, &p);
  s_Prop->propSetString(p, kOfxPropLabel, 0, name);
  s_Prop->propSetString(p, kOfxParamPropHint, 0, (std::string("Hint of ") + name).c_str());
  if (parent) s_Prop->propSetString(p, kOfxParamPropParent, 0, parent);
  return p;
}

// Defines the clips and parameters. The tests rely on the names and defaults chosen here, for
// example "count" at 3 and "amount" at 1.
OfxStatus describeInContext(OfxImageEffectHandle effect) {
  OfxPropertySetHandle clip;
  s_Effect->clipDefine(effect, kOfxImageEffectSimpleSourceClipName, &clip);
  s_Prop->propSetString(clip, kOfxImageEffectPropSupportedComponents, 0, kOfxImageComponentRGBA);
  s_Prop->propSetInt(clip, kOfxImageEffectPropTemporalClipAccess, 0, 1);
  // The same variable now refers to the output clip, so the source's properties must all be set
  // before this line.
  s_Effect->clipDefine(effect, kOfxImageEffectOutputClipName, &clip);
  s_Prop->propSetString(clip, kOfxImageEffectPropSupportedComponents, 0, kOfxImageComponentRGBA);

  OfxParamSetHandle set;
  s_Effect->getParamSet(effect, &set);
  OfxPropertySetHandle page = defineParam(set, kOfxParamTypePage, "Main", nullptr);
  OfxPropertySetHandle group = defineParam(set, kOfxParamTypeGroup, "grp", nullptr);
  // The group starts closed in a host that shows one.
  s_Prop->propSetInt(group, kOfxParamPropGroupOpen, 0, 0);

  OfxPropertySetHandle amount = defineParam(set, kOfxParamTypeDouble, "amount", "grp");
  // A default of 1 means full inversion; 0 makes the effect an identity.
  s_Prop->propSetDouble(amount, kOfxParamPropDefault, 0, 1.0);
  s_Prop->propSetDouble(amount, kOfxParamPropMin, 0, 0.0);
  s_Prop->propSetDouble(amount, kOfxParamPropMax, 0, 1.0);
  s_Prop->propSetDouble(amount, kOfxParamPropDisplayMin, 0, 0.0);
  s_Prop->propSetDouble(amount, kOfxParamPropDisplayMax, 0, 1.0);
  s_Prop->propSetDouble(amount, kOfxParamPropIncrement, 0, 0.01);

  OfxPropertySetHandle center = defineParam(set, kOfxParamTypeDouble2D, "center", "grp");
  s_Prop->propSetString(center, kOfxParamPropDoubleType, 0, kOfxParamDoubleTypeXYAbsolute);
  // The default is read as a fraction of the project. For a 1920 x 1080 project without offset,
  // (0.5, 0.25) becomes (960, 270).
  s_Prop->propSetString(center, kOfxParamPropDefaultCoordinateSystem, 0, kOfxParamCoordinatesNormalised);
  s_Prop->propSetDouble(center, kOfxParamPropDefault, 0, 0.5);
  s_Prop->propSetDouble(center, kOfxParamPropDefault, 1, 0.25);

  OfxPropertySetHandle mode = defineParam(set, kOfxParamTypeChoice, "mode", nullptr);
  s_Prop->propSetString(mode, kOfxParamPropChoiceOption, 0, "Invert");
  // The quotes in the option's name are part of the text and have to survive wherever the host
  // writes it out.
  s_Prop->propSetString(mode, kOfxParamPropChoiceOption, 1, "Copy \"as is\"");
  s_Prop->propSetInt(mode, kOfxParamPropDefault, 0, 0);
  // Tells the host that a change of this parameter doesn't call for a new render; render() doesn't
  // read it.
  s_Prop->propSetInt(mode, kOfxParamPropEvaluateOnChange, 0, 0);

  OfxPropertySetHandle count = defineParam(set, kOfxParamTypeInteger, "count", nullptr);
  s_Prop->propSetInt(count, kOfxParamPropDefault, 0, 3);
  // The range includes 0 and 1, the two values regionOfDefinition treats specially.
  s_Prop->propSetInt(count, kOfxParamPropMin, 0, 0);
  s_Prop->propSetInt(count, kOfxParamPropMax, 0, 10);

  OfxPropertySetHandle flag = defineParam(set, kOfxParamTypeBoolean, "flag", nullptr);
  s_Prop->propSetInt(flag, kOfxParamPropDefault, 0, 1);
  OfxPropertySetHandle tint = defineParam(set, kOfxParamTypeRGB, "tint", nullptr);
  // Only red gets a default; green and blue keep the property's own.
  s_Prop->propSetDouble(tint, kOfxParamPropDefault, 0, 1.0);
  OfxPropertySetHandle label = defineParam(set, kOfxParamTypeString, "label", nullptr);
  s_Prop->propSetString(label, kOfxParamPropDefault, 0, "hello");
  defineParam(set, kOfxParamTypePushButton, "press", nullptr);
  defineParam(set, kOfxParamTypeDouble, "written", nullptr);
  defineParam(set, kOfxParamTypeDouble, "loop", nullptr);  // answers every change of itself with another
  // Looks in the manner of a real effect: choosing one writes "amount".
  OfxPropertySetHandle preset = defineParam(set, kOfxParamTypeChoice, "preset", nullptr);
  s_Prop->propSetString(preset, kOfxParamPropChoiceOption, 0, "None");
  s_Prop->propSetString(preset, kOfxParamPropChoiceOption, 1, "Half");
  OfxPropertySetHandle blurPreset = defineParam(set, kOfxParamTypeChoice, "blurPreset", nullptr);
  s_Prop->propSetString(blurPreset, kOfxParamPropChoiceOption, 0, "None");
  s_Prop->propSetString(blurPreset, kOfxParamPropChoiceOption, 1, "Quarter");

  const char* children[] = {"amount", "center", "mode",  "count",  "flag",      "tint",
                            "label",  "press",  "written", "preset", "blurPreset"};
  // The count must equal the number of names in the array, here 11. "loop" is left off the page.
  // "amount" and "center" appear here although they also have the group as parent.
  s_Prop->propSetStringN(page, kOfxParamPropPageChild, 11, children);
  return kOfxStatOK;
}

// Logs each change and then reacts to a few parameters by writing others. Such a write makes the
// host report a further change with the plug-in's reason, so this function may be called again
// because of what it did.
OfxStatus instanceChanged(OfxImageEffectHandle effect, OfxPropertySetHandle in) {
  char* type = nullptr;
  char* name = nullptr;
  char* reason = nullptr;
  s_Prop->propGetString(in, kOfxPropType, 0, &type);
  s_Prop->propGetString(in, kOfxPropName, 0, &name);
  s_Prop->propGetString(in, kOfxPropChangeReason, 0, &reason);
  // Logged before the type is checked, so clip changes show up as well.
  report(effect, "changed", std::string(name) + " " + reason);
  // Clips come through the same action and share the name property with parameters. Stopping here
  // keeps a clip from being mistaken for a parameter of the same name.
  if (std::strcmp(type, kOfxTypeParameter) != 0) return kOfxStatOK;
  OfxParamSetHandle set;
  s_Effect->getParamSet(effect, &set);
  // Looks up a parameter handle by name and gives null when the host finds none.
  auto handle = [set](const char* n) {
    OfxParamHandle h = nullptr;
    s_Param->paramGetHandle(set, n, &h, nullptr);
    return h;
  };
  // The suite's setter is variadic, so the argument has to be a double for a double parameter; an
  // integer literal would be misread.
  if (std::strcmp(name, "press") == 0) s_Param->paramSetValue(handle("written"), 0.75);
  if (std::strcmp(name, "loop") == 0) {
    double v = 0;
    s_Param->paramGetValue(handle("loop"), &v);
    // Each write is itself a change of "loop", which leads back here. Nothing in the plug-in ends
    // this; the host has to.
    s_Param->paramSetValue(handle("loop"), v + 1.0);
  }
  const bool preset = std::strcmp(name, "preset") == 0;
  if (preset || std::strcmp(name, "blurPreset") == 0) {
    int option = 0;
    s_Param->paramGetValue(handle(name), &option);
    // Option 0, "None", writes nothing, so "amount" keeps its current value. Option 1 gives 0.5
    // for "preset" and 0.25 for "blurPreset".
    if (option == 1) s_Param->paramSetValue(handle("amount"), preset ? 0.5 : 0.25);
  }
  return kOfxStatOK;
}

// Everything the row threads need, gathered before they start. They share one job without a lock:
// the inputs are only read, each thread writes its own slot of seen, and the rows they write don't
// overlap.
struct RenderJob {
  OfxImageEffectHandle effect;
  OfxRectI window;
  void* src;
  int srcRowBytes;
  OfxRectI srcBounds;
  void* dst;
  int dstRowBytes;
  OfxRectI dstBounds;
  double amount;
  // One slot per thread index: 0 not run, 1 as expected, 2 wrong index or not a spawned thread.
  // Indices from 64 up aren't recorded.
  unsigned seen[64];
};

// Runs on each thread and works out its own band of rows from the index and the count alone, so
// the threads don't have to talk to each other.
void renderRows(unsigned index, unsigned count, void* arg) {
  auto* job = static_cast<RenderJob*>(arg);
  // A value that stands out if the suite doesn't fill it in.
  unsigned reported = 99;
  s_Thread->multiThreadIndex(&reported);
  if (index < 64) job->seen[index] = reported == index && s_Thread->multiThreadIsSpawnedThread() ? 1u : 2u;
  const int h = job->window.y2 - job->window.y1;
  // Rounds up so that no row is left over. 5 rows on 4 threads give 2 per band: rows 0..1, 2..3
  // and 4. The last thread would start at row 6, past the clipped end of 5, and its loop doesn't
  // run.
  const int per = (h + static_cast<int>(count) - 1) / static_cast<int>(count);
  const int y0 = job->window.y1 + static_cast<int>(index) * per;
  const int y1 = y0 + per < job->window.y2 ? y0 + per : job->window.y2;
  for (int y = y0; y < y1; ++y) {
    // Rows are found by byte offset from each image's own lower bound. The source and output may
    // have different bounds and row sizes, and row bytes can include padding, so the pointer is
    // moved as char before the cast to float.
    auto* s = reinterpret_cast<float*>(static_cast<char*>(job->src) +
                                       static_cast<long>(y - job->srcBounds.y1) * job->srcRowBytes);
    auto* d = reinterpret_cast<float*>(static_cast<char*>(job->dst) +
                                       static_cast<long>(y - job->dstBounds.y1) * job->dstRowBytes);
    for (int x = job->window.x1; x < job->window.x2; ++x) {
      // Columns are relative to the image's left bound too, with four floats per pixel.
      const float* sp = s + (x - job->srcBounds.x1) * 4;
      float* dp = d + (x - job->dstBounds.x1) * 4;
      // Blends between the source and its inverse: 0.3 stays 0.3 for amount 0, becomes 0.7 for 1
      // and 0.5 for 0.5. Alpha is copied.
      for (int c = 0; c < 3; ++c) dp[c] = sp[c] + static_cast<float>(job->amount) * (1.0f - 2.0f * sp[c]);
      dp[3] = sp[3];
    }
  }
}

// Logs its arguments, fetches both images, runs the rows over the host's threads and releases the
// images. The log comes first, so it shows the arguments even when the render fails afterwards.
OfxStatus render(OfxImageEffectHandle effect, OfxPropertySetHandle in) {
  double time = 0;
  s_Prop->propGetDouble(in, kOfxPropTime, 0, &time);
  OfxRectI window;
  // Fills all four sides through the address of the first, since the rectangle is four ints in a
  // row: x1, y1, x2, y2.
  s_Prop->propGetIntN(in, kOfxImageEffectPropRenderWindow, 4, &window.x1);
  double scale[2] = {0, 0};
  s_Prop->propGetDoubleN(in, kOfxImageEffectPropRenderScale, 2, scale);
  char* field = nullptr;
  s_Prop->propGetString(in, kOfxImageEffectPropFieldToRender, 0, &field);
  // -1 would show up in the log if the host didn't have the property, which tells that apart from
  // a host answering 0.
  int metal = -1;
  s_Prop->propGetInt(in, "OfxImageEffectPropMetalEnabled", 0, &metal);
  report(effect, "renderArgs",
         std::to_string(time) + " " + std::to_string(window.x1) + " " + std::to_string(window.y1) + " " +
             std::to_string(window.x2) + " " + std::to_string(window.y2) + " " + std::to_string(scale[0]) + " " +
             field + " metal=" + std::to_string(metal));

  OfxImageClipHandle srcClip, dstClip;
  s_Effect->clipGetHandle(effect, kOfxImageEffectSimpleSourceClipName, &srcClip, nullptr);
  s_Effect->clipGetHandle(effect, kOfxImageEffectOutputClipName, &dstClip, nullptr);
  OfxPropertySetHandle src = nullptr, dst = nullptr;
  if (s_Effect->clipGetImage(dstClip, time, nullptr, &dst) != kOfxStatOK) return kOfxStatFailed;
  if (s_Effect->clipGetImage(srcClip, time, nullptr, &src) != kOfxStatOK) {
    // The output image is already held at this point and has to go back before leaving, or the
    // host would count it as still in use.
    s_Effect->clipReleaseImage(dst);
    return kOfxStatFailed;
  }
  // The braces zero the whole struct, so a slot of seen that no thread touches stays 0.
  RenderJob job{};
  job.effect = effect;
  job.window = window;
  s_Prop->propGetPointer(src, kOfxImagePropData, 0, &job.src);
  s_Prop->propGetInt(src, kOfxImagePropRowBytes, 0, &job.srcRowBytes);
  s_Prop->propGetIntN(src, kOfxImagePropBounds, 4, &job.srcBounds.x1);
  s_Prop->propGetPointer(dst, kOfxImagePropData, 0, &job.dst);
  s_Prop->propGetInt(dst, kOfxImagePropRowBytes, 0, &job.dstRowBytes);
  s_Prop->propGetIntN(dst, kOfxImagePropBounds, 4, &job.dstBounds.x1);

  OfxParamSetHandle set;
  OfxParamHandle amount;
  s_Effect->getParamSet(effect, &set);
  s_Param->paramGetHandle(set, "amount", &amount, nullptr);
  // Read once at the render time, before the threads start, so all rows use the same animated
  // value.
  s_Param->paramGetValueAtTime(amount, time, &job.amount);

  unsigned cpus = 1;
  s_Thread->multiThreadNumCPUs(&cpus);
  // Returns only after every thread has finished, which lets the job live on this stack frame.
  const OfxStatus st = s_Thread->multiThread(renderRows, cpus, &job);
  std::string seen;
  // Stops at the size of the array if the host reports more CPUs than there are slots.
  for (unsigned i = 0; i < cpus && i < 64; ++i) seen += std::to_string(job.seen[i]);
  report(effect, "threads", std::to_string(cpus) + " " + seen);
  // Released only now because the threads read and write the pixels these handles keep valid.
  s_Effect->clipReleaseImage(src);
  s_Effect->clipReleaseImage(dst);
  // A failure to run the threads becomes the result of the render.
  return st;
}

OfxStatus isIdentity(OfxImageEffectHandle effect, OfxPropertySetHandle in, OfxPropertySetHandle out) {
  double time = 0;
  s_Prop->propGetDouble(in, kOfxPropTime, 0, &time);
  OfxParamSetHandle set;
  OfxParamHandle amount;
  s_Effect->getParamSet(effect, &set);
  s_Param->paramGetHandle(set, "amount", &amount, nullptr);
  // Starts at a value that isn't an identity, so if the read fails the host is asked to render.
  double a = 1;
  s_Param->paramGetValueAtTime(amount, time, &a);
  // The default reply means "not an identity". Only exactly 0 leaves the pixels unchanged.
  if (a != 0.0) return kOfxStatReplyDefault;
  // Tells the host which clip to use in place of a render, and at which time.
  s_Prop->propSetString(out, kOfxPropName, 0, kOfxImageEffectSimpleSourceClipName);
  s_Prop->propSetDouble(out, kOfxPropTime, 0, time);
  return kOfxStatOK;
}

// "count" 0 answers the standard's infinite region, as generators do; 1
// a region infinite only to the left and below; anything else the default.
OfxStatus regionOfDefinition(OfxImageEffectHandle effect, OfxPropertySetHandle in, OfxPropertySetHandle out) {
  double time = 0;
  s_Prop->propGetDouble(in, kOfxPropTime, 0, &time);
  OfxParamSetHandle set;
  OfxParamHandle count;
  s_Effect->getParamSet(effect, &set);
  s_Param->paramGetHandle(set, "count", &count, nullptr);
  // Starts at a value that selects the default region, so a failed read doesn't produce an
  // infinite one.
  int n = 3;
  s_Param->paramGetValueAtTime(count, time, &n);
  if (n != 0 && n != 1) return kOfxStatReplyDefault;
  // For 0 all four sides are infinite. For 1 this is the right side, 20, and the region is
  // (-infinity, -infinity, 20, 10).
  const double inf = n == 0 ? kOfxFlagInfiniteMax : 20.0;
  const double rod[4] = {kOfxFlagInfiniteMin, kOfxFlagInfiniteMin, inf, n == 0 ? inf : 10.0};
  s_Prop->propSetDoubleN(out, kOfxImageEffectPropRegionOfDefinition, 4, rod);
  return kOfxStatOK;
}

// The single entry point for the host's actions, chosen by name. The load action has to come
// first, since it fetches the suites used by the others. The attribute is there for the variant
// whose record has a null entry, where nothing refers to this function.
[[maybe_unused]] OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle in, OfxPropertySetHandle out) {
  // The handle arrives as a plain pointer whose meaning depends on the action. The cast is
  // harmless for the load action, which doesn't use it.
  auto effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
  if (std::strcmp(action, kOfxActionLoad) == 0) return onLoad();
  if (std::strcmp(action, kOfxActionDescribe) == 0) return describe(effect);
  if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) return describeInContext(effect);
  // Instances carry no data of their own, so creating and destroying them needs no work.
  if (std::strcmp(action, kOfxActionCreateInstance) == 0) return kOfxStatOK;
  if (std::strcmp(action, kOfxActionDestroyInstance) == 0) return kOfxStatOK;
  if (std::strcmp(action, kOfxActionInstanceChanged) == 0) return instanceChanged(effect, in);
  if (std::strcmp(action, kOfxImageEffectActionRender) == 0) return render(effect, in);
  if (std::strcmp(action, kOfxImageEffectActionIsIdentity) == 0) return isIdentity(effect, in, out);
  if (std::strcmp(action, kOfxImageEffectActionGetRegionOfDefinition) == 0) return regionOfDefinition(effect, in, out);
  if (std::strcmp(action, kOfxActionBeginInstanceChanged) == 0 ||
      std::strcmp(action, kOfxActionEndInstanceChanged) == 0 ||
      std::strcmp(action, kOfxImageEffectActionBeginSequenceRender) == 0 ||
      std::strcmp(action, kOfxImageEffectActionEndSequenceRender) == 0) {
    char* reason = nullptr;
    // Only the two change actions bring a reason. For the sequence actions it stays null and the
    // log holds the action name alone.
    if (in) s_Prop->propGetString(in, kOfxPropChangeReason, 0, &reason);
    report(effect, "bracket", std::string(action) + (reason ? std::string(" ") + reason : ""));
    return kOfxStatOK;
  }
  // Tells the host that the action isn't handled here and its default applies, as for the frames
  // needed.
  return kOfxStatReplyDefault;
}

// Called by the host before the first action; it only stores the pointer, and the suites are
// fetched later, in onLoad.
void setHost(OfxHost* host) { s_Host = host; }

// The fields are positional: API name, API version, identifier, major and minor version, host
// setter and entry point. The host gets a pointer to this record, so it has static lifetime. The
// attribute covers the variants that never return it.
[[maybe_unused]] OfxPlugin s_Record = {
#if TEST_VARIANT == 1
    "OfxSomethingElseAPI",
#else
    kOfxImageEffectPluginApi,
#endif
#if TEST_VARIANT == 3
    2,
#else
    1,
#endif
    "org.ostrel.tests.Invert",
    1,
    2,
    setHost,
#if TEST_VARIANT == 4
    nullptr,
#else
    mainEntry,
#endif
};

}  // namespace

extern "C" {

// Present in every variant, including the one without OfxGetPlugin.
OfxExport int OfxGetNumberOfPlugins(void) { return 1; }

#if TEST_VARIANT != 5
OfxExport OfxPlugin* OfxGetPlugin(int nth) {
#if TEST_VARIANT == 2
  (void)nth;
  return nullptr;
#else
  // Only index 0 exists, matching the count above; any other index gives null.
  return nth == 0 ? &s_Record : nullptr;
#endif
}
#endif

}  // extern "C"
