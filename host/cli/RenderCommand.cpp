#include "RenderCommand.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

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

// Frames of the input: one still image, a numbered sequence read as asked
// (the last frame read is kept), or the test card.
class InputFrames {
 public:
  explicit InputFrames(const std::string& input) : pattern_(input) {
    if (input.empty()) still_ = makeTestCard();
    else if (!hasFramePattern(input)) still_ = readImage(input);
  }
  // The frame at a time; sequences use the whole frame at or before it.
  std::shared_ptr<const host::PixelBuffer> at(double time) {
    if (still_) return still_;
    const int frame = static_cast<int>(std::floor(time));
    std::lock_guard<std::mutex> lock(mutex_);
    if (!last_ || lastFrame_ != frame) {
      last_ = readImage(frameFileName(pattern_, frame));
      lastFrame_ = frame;
    }
    return last_;
  }

 private:
  std::string pattern_;
  std::shared_ptr<const host::PixelBuffer> still_;
  std::mutex mutex_;
  std::shared_ptr<const host::PixelBuffer> last_;
  int lastFrame_ = 0;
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
  throw HostError(std::string("unknown ") + what + " " + host::quote(name) + "; known: " + list);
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

  auto input = std::make_shared<InputFrames>(cl.input);
  const double first = cl.hasFrames ? cl.firstFrame : cl.time;
  const double last = cl.hasFrames ? cl.lastFrame : cl.time;
  std::shared_ptr<const host::PixelBuffer> firstFrame = input->at(first);

  host::InstanceSettings settings;
  settings.project.width = firstFrame->width();
  settings.project.height = firstFrame->height();
  settings.project.firstFrame = first;
  settings.project.lastFrame = last;
  const std::vector<std::string> contexts = plugin->contexts();
  const bool filter = plugin->contextDescriptor(kOfxImageEffectContextFilter) != nullptr;
  auto instance = plugin->createInstance(filter ? std::string(kOfxImageEffectContextFilter) : contexts.front(), settings);
  if (instance->findClip(kOfxImageEffectSimpleSourceClipName)) {
    host::ClipFrames frames;
    frames.frameAt = [input](double t) { return input->at(t); };
    frames.firstFrame = first;
    frames.lastFrame = last;
    instance->connectClip(kOfxImageEffectSimpleSourceClipName, frames);
  }
  instance->setTime(first);

  // Looks first, so that --set values override what a look writes.
  if (!cl.look.empty()) applyChoiceByName(*instance, kPresetParam, cl.look, "look");
  if (!cl.blurLook.empty()) applyChoiceByName(*instance, kBlurPresetParam, cl.blurLook, "blur look");
  if (!cl.loadPreset.empty()) loadPresetFile(*instance, cl.loadPreset);
  for (const ParamSetting& s : cl.sets) {
    host::Param& p = findParam(*instance, s.name);
    const host::ParamValue v = parseParamValue(p, s.value);
    if (s.keyed) instance->userSetValueAtTime(s.name, s.time, v);
    else instance->userSetValue(s.name, v);
  }
  if (!cl.savePreset.empty()) savePresetFile(*instance, cl.savePreset);

  std::unique_ptr<host::Overlay> overlay;
  if (cl.overlay || cl.hasDrag) overlay = std::make_unique<host::Overlay>(*instance);
  if (cl.hasDrag) {
    const OfxPointD from{cl.dragFrom[0], cl.dragFrom[1]};
    const OfxPointD to{cl.dragTo[0], cl.dragTo[1]};
    if (!host::dragOverlay(*overlay, host::frameView(*instance, first, cl.scale, cl.scale), from, to).grabbed())
      throw HostError("--drag: no viewer handle at " + host::formatNumber(from.x) + "," + host::formatNumber(from.y));
  }

  const int count = cl.hasFrames ? cl.lastFrame - cl.firstFrame + 1 : 1;
  Progress progress(err, env.stderrIsTerminal, count);
  instance->beginSequenceRender(first, last, 1.0, cl.scale, cl.scale);
  for (int i = 0; i < count; ++i) {
    const double t = cl.hasFrames ? static_cast<double>(cl.firstFrame + i) : cl.time;
    host::RenderRequest req;
    req.time = t;
    req.scaleX = req.scaleY = cl.scale;
    std::shared_ptr<host::PixelBuffer> image = instance->render(req);
    if (cl.overlay) {
      const OfxStatus st = host::drawOverlayOnto(*overlay, host::frameView(*instance, t, cl.scale, cl.scale), *image);
      if (st != kOfxStatOK && st != kOfxStatReplyDefault)
        throw HostError("drawing the viewer overlay failed with " + host::statusName(st));
    }
    writeImage(frameFileName(cl.output, static_cast<int>(std::floor(t))), *image);
    progress.frameDone(i + 1, static_cast<int>(std::floor(t)));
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
    err << "ostrel-render: " << e.what() << "\n" << usageText(env.defaultBundle);
    return 2;
  } catch (const std::exception& e) {
    err << "ostrel-render: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace cli
}  // namespace ostrel
