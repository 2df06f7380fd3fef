#include "RenderCommand.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "AtomicWrite.h"
#include "CommandLine.h"
#include "ImageFiles.h"
#include "ParamText.h"
#include "PresetFiles.h"
#include "TestCard.h"
#include "ostrel/host/DescriptionDump.h"
#include "ostrel/host/Host.h"
#include "ostrel/host/Instance.h"
#include "ostrel/host/OverlayDriver.h"
#include "ostrel/host/Plugin.h"

namespace ostrel {
namespace cli {

using host::HostError;

namespace {

const char kPresetParam[] = "preset";
const char kBlurPresetParam[] = "blurPreset";

// The frame number of a time, when it has one an int holds.
bool frameNumberOf(double time, int* frame) {
  const double f = std::floor(time);
  if (!(f >= static_cast<double>(INT_MIN) && f <= static_cast<double>(INT_MAX))) return false;
  *frame = static_cast<int>(f);
  return true;
}

// Frames of the input with their display windows: one still image, a
// numbered sequence read as asked (the last frame read is kept), or the
// test card.
class InputFrames {
 public:
  explicit InputFrames(const std::string& input) : pattern_(input) {
    if (input.empty()) {
      still_.pixels = makeTestCard();
      still_.display = still_.pixels->bounds();
    } else if (!hasFramePattern(input)) {
      still_ = readFramedImage(frameFileName(input, 0));
    }
  }
  // The frame at a time: sequences use the whole frame at or before it.
  // Throws HostError naming the file.
  FramedImage frame(double time) {
    if (still_.pixels) return still_;
    int number = 0;
    if (!frameNumberOf(time, &number))
      throw HostError("time " + host::formatNumber(time) + " has no frame number of '" + pattern_ + "'");
    std::lock_guard<std::mutex> lock(mutex_);
    if (!last_.pixels || lastFrame_ != number) {
      last_ = FramedImage{};
      last_ = readFramedImage(frameFileName(pattern_, number));
      lastFrame_ = number;
    }
    return last_;
  }
  // What the effect asks for: null where there is no frame, the reason kept
  // for the report of the render that then fails.
  std::shared_ptr<const host::PixelBuffer> at(double time) {
    try {
      return frame(time).pixels;
    } catch (const HostError& e) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = e.what();
      return nullptr;
    }
  }
  std::string takeFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string f;
    f.swap(failure_);
    return f;
  }

 private:
  std::string pattern_;
  FramedImage still_;
  std::mutex mutex_;
  FramedImage last_;
  int lastFrame_ = 0;
  std::string failure_;
};

void applyChoiceByName(host::Instance& instance, const char* param, const std::string& name, const char* what) {
  host::Param* p = instance.param(param);
  if (p == nullptr || p->kind() != host::ParamKind::Choice)
    throw HostError(std::string("the effect has no '") + param + "' choice, so " + what + " cannot be applied");
  const std::vector<std::string> options = p->props().getStrings(kOfxParamPropChoiceOption);
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i] == name) {
      instance.userSetValue(param, host::ParamValue{{static_cast<double>(i)}, ""});
      return;
    }
  }
  std::string list;
  for (size_t i = 1; i < options.size(); ++i) list += (i > 1 ? ", " : "") + host::quote(options[i]);
  throw UsageError(std::string("unknown ") + what + " " + host::quote(name) + "; known: " + list);
}

// Looks first, so that --set values override what a look writes. A look
// is chosen at `now`, the frame to render, since it may place positions in
// that frame; plain values go in at `first`, where a parameter with keys
// gets its key. A name or value the effect does not take is a mistake in
// the arguments.
void applySettings(host::Instance& instance, const CommandLine& cl, double now, double first) {
  instance.setTime(now);
  if (!cl.look.empty()) applyChoiceByName(instance, kPresetParam, cl.look, "look");
  if (!cl.blurLook.empty()) applyChoiceByName(instance, kBlurPresetParam, cl.blurLook, "blur look");
  instance.setTime(first);
  if (!cl.loadPreset.empty()) loadPresetFile(instance, cl.loadPreset);
  for (const ParamSetting& s : cl.sets) {
    host::ParamValue v;
    try {
      v = parseParamValue(findParam(instance, s.name), s.value);
    } catch (const HostError& e) {
      throw UsageError(std::string("--set ") + e.what());
    }
    if (s.keyed) instance.userSetValueAtTime(s.name, s.time, v);
    else instance.userSetValue(s.name, v);
  }
}

// An instance whose project is `display`, the frames' display window: hosts
// give the effect the project's size and offset, and normalised defaults
// (centres) become positions in it.
std::unique_ptr<host::Instance> makeInstance(host::Plugin& plugin, const CommandLine& cl,
                                             const std::shared_ptr<InputFrames>& input, const OfxRectI& display,
                                             double now, double first, double last) {
  host::InstanceSettings settings;
  settings.project.width = display.x2 - display.x1;
  settings.project.height = display.y2 - display.y1;
  settings.project.offsetX = display.x1;
  settings.project.offsetY = display.y1;
  settings.project.firstFrame = first;
  settings.project.lastFrame = last;
  const std::vector<std::string> contexts = plugin.contexts();
  const bool filter = plugin.contextDescriptor(kOfxImageEffectContextFilter) != nullptr;
  auto instance = plugin.createInstance(filter ? std::string(kOfxImageEffectContextFilter) : contexts.front(), settings);
  if (instance->findClip(kOfxImageEffectSimpleSourceClipName)) {
    host::ClipFrames frames;
    frames.frameAt = [input](double t) { return input->at(t); };
    frames.firstFrame = first;
    frames.lastFrame = last;
    instance->connectClip(kOfxImageEffectSimpleSourceClipName, frames);
  }
  applySettings(*instance, cl, now, first);
  instance->beginSequenceRender(first, last, 1.0, cl.scale, cl.scale);
  return instance;
}

// The instance's overlay, when the command line asks to draw or drag it;
// a drag happens on the frame being rendered, as a viewer showing it would.
std::unique_ptr<host::Overlay> makeOverlay(host::Instance& instance, const CommandLine& cl, double now) {
  if (!cl.overlay && !cl.hasDrag) return nullptr;
  auto overlay = std::make_unique<host::Overlay>(instance);
  if (cl.hasDrag) {
    const OfxPointD from{cl.dragFrom[0], cl.dragFrom[1]};
    const OfxPointD to{cl.dragTo[0], cl.dragTo[1]};
    if (!host::dragOverlay(*overlay, host::frameView(instance, now, cl.scale, cl.scale), from, to).grabbed())
      throw HostError("--drag: no viewer handle at " + host::formatNumber(from.x) + "," + host::formatNumber(from.y));
  }
  if (!cl.overlay) return nullptr;
  return overlay;
}

std::shared_ptr<const host::PixelBuffer> renderAndDrawOverlay(host::Instance& instance, host::Overlay& overlay,
                                                             const host::RenderRequest& req) {
  std::shared_ptr<host::PixelBuffer> image = instance.render(req);
  const OfxStatus st = host::drawOverlayOnto(overlay, host::frameView(instance, req.time, req.scaleX, req.scaleY), *image);
  if (st != kOfxStatOK && st != kOfxStatReplyDefault)
    throw HostError("drawing the viewer overlay failed with " + host::statusName(st));
  return image;
}

// A file name as the file system resolves it: the folder through its links
// (when it exists and holds no frame pattern), the name as written.
std::string resolvedName(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  char resolved[PATH_MAX];
  if (!hasFramePattern(folder) && ::realpath(frameFileName(folder, 0).c_str(), resolved) != nullptr) {
    folder.clear();
    for (const char* c = resolved; *c; ++c) folder += *c == '#' ? std::string("\\#") : std::string(1, *c);
  }
  return folder + (folder.back() == '/' ? "" : "/") + base;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Frames the effect reads later (frame hold, frames needed) must still be
// there when it reads them.
void refuseOutputOverInput(const CommandLine& cl) {
  if (cl.input.empty()) return;
  const bool meet = namesCanMeet(resolvedName(cl.input), resolvedName(cl.output)) ||
                    (!hasFramePattern(cl.input) && !hasFramePattern(cl.output) &&
                     sameFile(frameFileName(cl.input, 0), frameFileName(cl.output, 0)));
  if (meet)
    throw UsageError("the output '" + cl.output + "' names a file the input '" + cl.input +
                     "' reads; write the output elsewhere");
}

// The display window at a render scale, rounded outwards as the host
// rounds the region of definition.
OfxRectI scaledWindow(const OfxRectI& r, double scale) {
  if (scale == 1.0) return r;
  return OfxRectI{static_cast<int>(std::floor(r.x1 * scale)), static_cast<int>(std::floor(r.y1 * scale)),
                  static_cast<int>(std::ceil(r.x2 * scale)), static_cast<int>(std::ceil(r.y2 * scale))};
}

bool operator!=(const OfxRectI& a, const OfxRectI& b) {
  return a.x1 != b.x1 || a.y1 != b.y1 || a.x2 != b.x2 || a.y2 != b.y2;
}

class Progress {
 public:
  Progress(std::ostream& err, bool terminal, int total) : err_(err), terminal_(terminal), total_(total) {}
  void frameDone(int done, int frame) {
    if (total_ < 2) return;
    if (terminal_) {
      err_ << "\rrendered frame " << frame << " (" << done << "/" << total_ << ")" << std::flush;
      if (done == total_) err_ << '\n';
      return;
    }
    // Without a terminal, one line per tenth of the range.
    const int step = total_ >= 10 ? total_ / 10 : 1;
    if (done % step == 0 || done == total_)
      err_ << "rendered frame " << frame << " (" << done << "/" << total_ << ")\n" << std::flush;
  }

 private:
  std::ostream& err_;
  bool terminal_;
  int total_;
};

int render(const CommandLine& cl, const RenderEnvironment& env, std::ostream& out, std::ostream& err) {
  host::HostOptions options;
  options.cpuCount = cl.cpus;
  options.metalRender = cl.gpu;
  options.gpuThreads = cl.cpus != 0 ? cl.cpus : 8;
  options.isBackground = true;
  host::Host host(options);
  host.setEchoMessages(true);
  auto plugin = host::Plugin::load(host, cl.bundle.empty() ? env.defaultBundle : cl.bundle);
  if (cl.describe) {
    out << host::dumpDescription(*plugin);
    return 0;
  }
  if (cl.output.empty()) throw UsageError("no output: give -o OUTPUT (or --describe)");
  const bool range = cl.hasFrames && cl.lastFrame > cl.firstFrame;
  if (range && !hasFramePattern(cl.output))
    throw UsageError("--frames renders several frames: the output name needs #### for the frame number, got '" +
                     cl.output + "'");
  refuseOutputOverInput(cl);

  const double first = cl.hasFrames ? cl.firstFrame : cl.time;
  const double last = cl.hasFrames ? cl.lastFrame : cl.time;
  int firstNumber = cl.firstFrame;
  if (!cl.hasFrames) frameNumberOf(cl.time, &firstNumber);
  requireFolderOf(frameFileName(cl.output, firstNumber));
  auto input = std::make_shared<InputFrames>(cl.input);

  // Each frame is rendered with its own display window as the project; a
  // new one takes a new instance, set up as the first.
  std::unique_ptr<host::Instance> instance;
  std::unique_ptr<host::Overlay> overlay;  // only with --overlay or --drag
  bool presetSaved = false;                // --save-preset: the first frame's settings, once
  OfxRectI project{0, 0, 0, 0};
  const int count = cl.hasFrames ? cl.lastFrame - cl.firstFrame + 1 : 1;
  Progress progress(err, env.stderrIsTerminal, count);
  for (int i = 0; i < count; ++i) {
    const int number = firstNumber + i;
    const double t = cl.hasFrames ? static_cast<double>(number) : cl.time;
    const OfxRectI display = input->frame(t).display;
    if (!instance || display != project) {
      if (instance) instance->endSequenceRender(first, last, 1.0, cl.scale, cl.scale);
      overlay.reset();
      instance.reset();
      instance = makeInstance(*plugin, cl, input, display, t, first, last);
      project = display;
      if (!cl.savePreset.empty() && !presetSaved) {
        savePresetFile(*instance, cl.savePreset);
        presetSaved = true;
      }
      overlay = makeOverlay(*instance, cl, t);
    }
    host::RenderRequest req;
    req.time = t;
    req.scaleX = req.scaleY = cl.scale;
    std::shared_ptr<const host::PixelBuffer> image;
    input->takeFailure();  // a frame the effect did without before
    try {
      // The overlay is drawn onto the image, so it needs a frame of its own.
      image = overlay ? renderAndDrawOverlay(*instance, *overlay, req) : instance->renderForReading(req);
    } catch (const HostError& e) {
      const std::string why = input->takeFailure();
      if (why.empty()) throw;
      throw HostError(std::string(e.what()) + " (" + why + ")");
    }
    writeImage(frameFileName(cl.output, number), *image, scaledWindow(display, cl.scale));
    progress.frameDone(i + 1, number);
  }
  instance->endSequenceRender(first, last, 1.0, cl.scale, cl.scale);
  return 0;
}

}  // namespace

int runRenderCommand(const std::vector<std::string>& args, const RenderEnvironment& env, std::ostream& out,
                     std::ostream& err) {
  try {
    const CommandLine cl = parseCommandLine(args);
    if (cl.help) {
      out << usageText(env.defaultBundle);
      return 0;
    }
    return render(cl, env, out, err);
  } catch (const UsageError& e) {
    err << "ostrel-render: " << e.what() << " (ostrel-render --help lists the options)\n";
    return 2;
  } catch (const std::exception& e) {
    err << "ostrel-render: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace cli
}  // namespace ostrel
