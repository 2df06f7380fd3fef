// An effect instance: its effect, clip and parameter properties, parameter
// values with keyframes, input frames, and the render-time actions a host
// sends (clip preferences, region of definition, identity, frames needed,
// sequence brackets, render, instance changed).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ostrel/host/Effect.h"
#include "ostrel/host/Image.h"
#include "ostrel/host/MetalRender.h"
#include "ostrel/host/Param.h"

namespace ostrel {
namespace host {

struct ProjectSettings {
  double width = 1920.0;
  double height = 1080.0;
  double offsetX = 0.0;
  double offsetY = 0.0;
  double pixelAspect = 1.0;
  double frameRate = 24.0;
  double firstFrame = 0.0;  // the effect's frame range (its duration is last - first + 1)
  double lastFrame = 0.0;
};

struct InstanceSettings {
  ProjectSettings project;
  bool interactive = false;
};

// Where an input clip's frames come from. `frameAt` gives the full-size
// frame at a time (bounds in pixels = canonical coordinates), or null when
// the clip has no image there.
struct ClipFrames {
  std::function<std::shared_ptr<const PixelBuffer>(double time)> frameAt;
  double firstFrame = 0.0;
  double lastFrame = 0.0;
  double frameRate = 24.0;
  std::string premultiplication = kOfxImagePreMultiplied;
};

struct RenderRequest {
  double time = 0.0;
  double scaleX = 1.0;
  double scaleY = 1.0;
  bool hasWindow = false;  // otherwise the whole output region
  OfxRectI window{0, 0, 0, 0};
};

struct IdentityAnswer {
  bool identity = false;
  std::string clip;
  double time = 0.0;
};

class Instance : public Effect, private ParamSet::Owner {
 public:
  // Built by Plugin::createInstance; sends the create-instance action.
  Instance(Plugin& plugin, const Effect& contextDescriptor, const InstanceSettings& settings);
  // Sends the destroy-instance action.
  ~Instance() override;

  Instance* asInstance() override { return this; }
  const InstanceSettings& settings() const { return settings_; }

  // ---- clips ---------------------------------------------------------------
  // Connects an input clip, re-runs the clip preferences and tells the
  // instance (instance changed on the clip, a user edit). Throws HostError
  // for an unknown clip or the output clip.
  void connectClip(const std::string& name, ClipFrames frames);
  // Sends the get-clip-preferences action and applies what the plug-in
  // asks for where the host can give it.
  void updateClipPreferences();

  // ---- parameters ------------------------------------------------------------
  Param* param(const std::string& name) { return params().find(name); }
  // Throws HostError naming an unknown parameter.
  Param& requireParam(const std::string& name);
  void setTime(double time) { time_ = time; }
  double time() const { return time_; }
  // A user edit: the value (a key at the current time if the parameter has
  // keys), then begin-instance-changed, instance-changed and
  // end-instance-changed with reason "OfxChangeUserEdited". Throws
  // HostError when an action fails.
  void userSetValue(const std::string& name, const ParamValue& value);
  void userSetValueAtTime(const std::string& name, double time, const ParamValue& value);
  // Sends the bracketed instance-changed action for one parameter or clip.
  void sendInstanceChanged(const std::string& type, const std::string& name, const std::string& reason,
                           double time);

  // ---- render-time actions ---------------------------------------------------
  // In canonical coordinates; the host's default when the plug-in has none.
  // Sides the plug-in reports as infinite end at the project's extent.
  OfxRectD regionOfDefinition(double time, double scaleX = 1.0, double scaleY = 1.0);
  // Per input clip, the ranges of frames it needs at `time`.
  std::map<std::string, std::vector<OfxRangeD>> framesNeeded(double time);
  IdentityAnswer isIdentity(double time, double scaleX = 1.0, double scaleY = 1.0);
  void beginSequenceRender(double first, double last, double step, double scaleX = 1.0, double scaleY = 1.0);
  void endSequenceRender(double first, double last, double step, double scaleX = 1.0, double scaleY = 1.0);
  // Asks for identity first; renders into a new output image over the
  // output region at the render scale. Throws HostError when the render
  // action fails, naming its status.
  std::shared_ptr<PixelBuffer> render(const RenderRequest& request);
  // The same image for a caller that only reads it: where the effect is an
  // identity and the Source frame already is the output (format and
  // bounds), the frame itself, uncopied.
  std::shared_ptr<const PixelBuffer> renderForReading(const RenderRequest& request);

  // Status of the last action the host sent (for tests).
  OfxStatus lastStatus() const { return lastStatus_; }
  // Sends any action (for tests); in/out arguments may be null.
  OfxStatus callAction(const char* action, PropertySet* inArgs, PropertySet* outArgs);
  // Sends an action through another entry point of the plug-in (an
  // interact's) as one of this instance's actions: parameter writes the
  // plug-in makes meanwhile are reported once it returns.
  OfxStatus callEntry(OfxPluginEntryPoint* entry, const char* action, const void* handle, PropertySet* inArgs,
                      PropertySet* outArgs);

  // ---- viewers -------------------------------------------------------------------
  // What a viewer of the instance (an overlay) hears: parameters changed,
  // by the user or the plug-in, once the actions they set off are done (one
  // call per user edit or per batch of plug-in edits); the instance is about
  // to be destroyed.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void paramsChanged(const std::vector<std::string>& names) noexcept = 0;
    virtual void instanceDestroyed() noexcept = 0;
  };
  void addObserver(Observer* observer);
  void removeObserver(Observer* observer);

  // ---- images ------------------------------------------------------------------
  // Images fetched by the plug-in and not released yet.
  int liveImageCount() const;
  // Answered by the image effect suite's abort call from now on.
  void setAbort(bool abort) { abort_ = abort; }
  bool abortRequested() const override { return abort_; }

  OfxStatus clipGetImage(Clip& clip, double time, const OfxRectD* region, OfxPropertySetHandle* image) override;
  OfxStatus releaseImage(Image& image) override;
  OfxStatus clipGetRegionOfDefinition(Clip& clip, double time, OfxRectD* bounds) override;

 private:
  struct Input {
    bool connected = false;
    ClipFrames frames;
  };

  // ParamSet::Owner
  void paramWrittenByPlugin(Param& param, double time) override;
  double currentTime() const override { return time_; }
  void beginEdit(const std::string&) override {}
  void endEdit() override {}

  void initialiseProperties(const Effect& desc);
  void initialiseParams(const Effect& desc);
  void initialiseClips(const Effect& desc);
  void flushPluginEdits();
  PropertySet renderArgs(double time, double sx, double sy, const OfxRectI& window, void* metalQueue) const;
  // Whether this host renders the effect with Metal (see HostOptions).
  bool rendersWithMetal() const;
  void requireAction(const char* action, OfxStatus st, bool replyDefaultIsOk = true) const;
  OfxRectD defaultRegionOfDefinition(double time);
  // render(); an identity whose frame can serve as it is goes to `asIs`
  // (when given) with a null result.
  std::shared_ptr<PixelBuffer> render(const RenderRequest& request, std::shared_ptr<const PixelBuffer>* asIs);
  std::shared_ptr<PixelBuffer> preparedFrame(Clip& clip, double time);
  // The clip's frame when it needs no scaling or conversion, else null.
  std::shared_ptr<const PixelBuffer> frameAsItIs(Clip& clip, double time);
  OfxRectI toPixels(const OfxRectD& r, double sx, double sy) const;
  void notifyParamsChanged(const std::vector<std::string>& names);

  InstanceSettings settings_;
  double time_ = 0.0;
  std::atomic<bool> live_{false};
  // Depth of host actions in progress; plug-in writes made meanwhile (on
  // any thread) wait in pendingEdits_ until the outermost one returns.
  std::atomic<int> actionDepth_{0};
  OfxStatus lastStatus_ = kOfxStatOK;
  std::atomic<bool> abort_{false};
  std::map<std::string, Input> inputs_;
  std::mutex editMutex_;
  std::vector<std::pair<std::string, double>> pendingEdits_;
  std::vector<Observer*> observers_;

  // Per render: the output image and the scale, and under Metal rendering
  // the images' buffers.
  std::shared_ptr<PixelBuffer> output_;
  MetalImages* metalImages_ = nullptr;
  double renderTime_ = 0.0;
  double scaleX_ = 1.0;
  double scaleY_ = 1.0;

  mutable std::mutex imageMutex_;
  std::map<Image*, std::unique_ptr<Image>> images_;
  std::map<std::pair<std::string, double>, std::shared_ptr<PixelBuffer>> prepared_;
};

// Copies src into dst over their common bounds, converting depth and
// components (RGB gains alpha 1; alpha-only gives black with that alpha).
void convertPixels(const PixelBuffer& src, PixelBuffer& dst);
// A copy of src at a render scale: bounds scaled outwards, each pixel the
// average of the source pixels it covers.
std::shared_ptr<PixelBuffer> scalePixels(const PixelBuffer& src, double sx, double sy);

}  // namespace host
}  // namespace ostrel
