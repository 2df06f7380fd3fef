// A small effect written with the project's OpenFX Support library, so the
// host is tested against the class layer real plug-ins use: it multiplies
// RGB by "gain" in row bands over the host's threads, passes the source
// through when the gain is 1, and its "preset" choice writes the gain.
#include <memory>

#include "ofxsImageEffect.h"
#include "ofxsProcessing.h"

namespace {

// Handles the pixels for one render. The base class splits the render window into bands and calls
// multiThreadProcessImages for each, possibly on several threads at once. The members are only
// read there, so they need no lock.
class GainProcessor : public OFX::ImageProcessor {
 public:
  GainProcessor(OFX::ImageEffect& effect, OFX::Image* src, float gain)
      : OFX::ImageProcessor(effect), src_(src), gain_(gain) {}

  void multiThreadProcessImages(OfxRectI window) override {
    for (int y = window.y1; y < window.y2; ++y) {
      // Asked once per row, so a cancelled render stops soon without the cost of a call per pixel.
      if (_effect.abort()) return;
      for (int x = window.x1; x < window.x2; ++x) {
        const auto* s = static_cast<const float*>(src_->getPixelAddress(x, y));
        auto* d = static_cast<float*>(_dstImg->getPixelAddress(x, y));
        // The address is null for a pixel outside an image's bounds, and such pixels are skipped.
        if (s == nullptr || d == nullptr) continue;
        // The casts and the four channels rely on the descriptor, which allows only float depth
        // and RGBA. Alpha isn't multiplied.
        for (int c = 0; c < 3; ++c) d[c] = s[c] * gain_;
        d[3] = s[3];
      }
    }
  }

 private:
  // Borrowed from render, which keeps the image alive until process() returns.
  OFX::Image* src_;
  float gain_;
};

class GainEffect : public OFX::ImageEffect {
 public:
  // The names must match those defined in describeInContext. The base class owns the fetched clips
  // and parameters, so the pointers are never deleted here.
  explicit GainEffect(OfxImageEffectHandle handle)
      : OFX::ImageEffect(handle),
        dst_(fetchClip(kOfxImageEffectOutputClipName)),
        src_(fetchClip(kOfxImageEffectSimpleSourceClipName)),
        gain_(fetchDoubleParam("gain")),
        preset_(fetchChoiceParam("preset")),
        centre_(fetchDouble2DParam("centre")) {}

  void render(const OFX::RenderArguments& args) override {
    // The caller owns fetched images, and deleting them releases them to the host. The smart
    // pointers do that on the exception path as well.
    std::unique_ptr<OFX::Image> dst(dst_->fetchImage(args.time));
    std::unique_ptr<OFX::Image> src(src_->fetchImage(args.time));
    if (!dst || !src) OFX::throwSuiteStatusException(kOfxStatFailed);
    // The gain is sampled once at the render time, so all bands use the same value even when it is
    // animated.
    GainProcessor p(*this, src.get(), static_cast<float>(gain_->getValueAtTime(args.time)));
    p.setDstImg(dst.get());
    p.setRenderWindow(args.renderWindow);
    p.setGPURenderArgs(args);
    // Destination, window and render arguments have to be set before this call, which runs the
    // bands and returns when they are finished.
    p.process();
  }

  bool isIdentity(const OFX::IsIdentityArguments& args, OFX::Clip*& clip, double& time) override {
    // Compared exactly: a gain only close to 1 still changes pixels and must be rendered.
    if (gain_->getValueAtTime(args.time) != 1.0) return false;
    clip = src_;
    time = args.time;
    return true;
  }

  // Acts only on "preset". The write to "gain" may be reported as a change too, and the name check
  // ends that call at once. Option 1 is "Half"; option 0 leaves the gain as it is.
  void changedParam(const OFX::InstanceChangedArgs&, const std::string& name) override {
    if (name != "preset") return;
    int option = 0;
    preset_->getValue(option);
    if (option == 1) gain_->setValue(0.5);
  }

 private:
  OFX::Clip* dst_;
  OFX::Clip* src_;
  OFX::DoubleParam* gain_;
  OFX::ChoiceParam* preset_;
  OFX::Double2DParam* centre_;
};

// Describes the effect to the host and creates its instances. The constructor gives the identifier
// and the version, major 2 and minor 5.
class GainFactory final : public OFX::PluginFactoryHelper<GainFactory> {
 public:
  GainFactory() : OFX::PluginFactoryHelper<GainFactory>("org.ostrel.tests.Gain", 2, 5) {}
  void load() override {}
  void unload() override {}
  void describe(OFX::ImageEffectDescriptor& desc) override {
    desc.setLabels("Gain", "Gain", "Gain");
    desc.setPluginGrouping("Tests");
    desc.addSupportedContext(OFX::eContextFilter);
    desc.addSupportedBitDepth(OFX::eBitDepthFloat);
    // Without tile support the host has to supply whole frames rather than parts of them.
    desc.setSupportsTiles(false);
  }
  void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum) override {
    OFX::ClipDescriptor* src = desc.defineClip(kOfxImageEffectSimpleSourceClipName);
    src->addSupportedComponent(OFX::ePixelComponentRGBA);
    OFX::ClipDescriptor* dst = desc.defineClip(kOfxImageEffectOutputClipName);
    dst->addSupportedComponent(OFX::ePixelComponentRGBA);
    OFX::PageParamDescriptor* page = desc.definePageParam("Controls");
    OFX::DoubleParamDescriptor* gain = desc.defineDoubleParam("gain");
    gain->setLabel("Gain");
    gain->setDefault(2.0);
    // The default of 2 lies inside the range and differs from 1, so a new instance renders instead
    // of passing its source through.
    gain->setRange(0.0, 4.0);
    page->addChild(*gain);
    OFX::ChoiceParamDescriptor* preset = desc.defineChoiceParam("preset");
    preset->appendOption("None");
    preset->appendOption("Half");
    page->addChild(*preset);
    OFX::Double2DParamDescriptor* centre = desc.defineDouble2DParam("centre");
    centre->setDoubleType(OFX::eDoubleTypeXYAbsolute);
    // The default is a fraction of the project, so (0.5, 0.5) means its middle whatever its size,
    // while the parameter's values are canonical positions.
    centre->setDefaultCoordinateSystem(OFX::eCoordinatesNormalised);
    centre->setDefault(0.5, 0.5);
    page->addChild(*centre);
  }
  OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum) override {
    return new GainEffect(handle);
  }
};

}  // namespace

void OFX::Plugin::getPluginIDs(OFX::PluginFactoryArray& ids) {
  // The array keeps only the address, so the factory must outlive this call; a static local does.
  static GainFactory factory;
  ids.push_back(&factory);
}
