// What the host tells a plug-in about itself, and the deliberate
// limitations a test can ask of it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ostrel {
namespace host {

struct HostOptions {
  std::string name = "org.ostrel.OstrelRender";
  std::string label = "Ostrel Render";
  std::vector<int> version{1, 0, 0};
  std::string versionLabel = "1.0.0";

  bool isBackground = false;
  bool supportsOverlays = true;
  bool supportsMultipleClipDepths = false;
  bool supportsMultipleClipPARs = false;
  bool temporalClipAccess = true;
  bool supportsTiles = true;
  bool supportsMultiResolution = true;
  std::vector<std::string> supportedContexts{"OfxImageEffectContextFilter",
                                             "OfxImageEffectContextGeneral"};
  std::vector<std::string> supportedComponents{"OfxImageComponentRGBA",
                                               "OfxImageComponentRGB",
                                               "OfxImageComponentAlpha"};
  std::vector<std::string> supportedPixelDepths{"OfxBitDepthFloat", "OfxBitDepthShort",
                                                "OfxBitDepthByte"};
  int maxParameters = -1;  // unlimited
  int maxPages = -1;       // unlimited

  // Worker threads the multi-thread suite offers; 0 means one per core.
  unsigned cpuCount = 0;

  // Metal rendering: the host reports it and, for effects that declare it,
  // renders with it, the images living in shared buffers of the host's
  // queue. gpuThreads is how many CPU threads each dispatch of the
  // Metal-shaped stand-in spreads over (0: its default).
  bool metalRender = false;
  unsigned gpuThreads = 0;

  // Effect-descriptor properties this host does not know: a plug-in that
  // sets one gets kOfxStatErrUnknown.
  std::set<std::string> unknownEffectProperties;
  // Properties (on any object the plug-in describes) whose writes the host
  // refuses with kOfxStatErrValue.
  std::set<std::string> rejectedProperties;
  // Suite names the host does not hand out, e.g. "OfxMemorySuite".
  std::set<std::string> missingSuites;
  // Parameters of instances whose handle the parameter suite refuses to
  // give, each with the status it answers instead.
  std::map<std::string, int> paramFetchFailures;
};

}  // namespace host
}  // namespace ostrel
