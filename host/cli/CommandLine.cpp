#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "PresetFiles.h"

namespace ostrel {
namespace cli {

namespace {

bool toDouble(const std::string& s, double* v) {
  if (s.empty()) return false;
  const char* first = s.c_str();
  const char* last = first + s.size();
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, last, *v);
  return r.ec == std::errc() && r.ptr == last && std::isfinite(*v);
}

bool toInt(const std::string& s, int* v) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.c_str(), s.c_str() + s.size(), *v);
  return r.ec == std::errc() && r.ptr == s.c_str() + s.size();
}

// "A-B" or "A"; A may be negative ("-5-3").
void parseFrames(const std::string& text, CommandLine* cl) {
  const size_t dash = text.find('-', 1);
  int a = 0, b = 0;
  const bool ok = dash == std::string::npos ? toInt(text, &a) && toInt(text, &b)
                                            : toInt(text.substr(0, dash), &a) && toInt(text.substr(dash + 1), &b);
  if (!ok) throw UsageError("--frames takes FIRST-LAST in whole frames, got '" + text + "'");
  if (b < a) throw UsageError("--frames " + text + ": the last frame comes before the first");
  cl->hasFrames = true;
  cl->firstFrame = a;
  cl->lastFrame = b;
}

ParamSetting parseSetting(const std::string& text) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) throw UsageError("--set takes NAME=VALUE or NAME@TIME=VALUE, got '" + text + "'");
  ParamSetting s;
  std::string lhs = text.substr(0, eq);
  s.value = text.substr(eq + 1);
  const size_t at = lhs.find('@');
  if (at != std::string::npos) {
    if (!toDouble(lhs.substr(at + 1), &s.time))
      throw UsageError("--set " + text + ": '" + lhs.substr(at + 1) + "' is not a time");
    s.keyed = true;
    lhs.resize(at);
  }
  if (lhs.empty()) throw UsageError("--set " + text + ": no parameter name");
  s.name = lhs;
  return s;
}

const std::string& presetPath(const std::string& option, const std::string& path) {
  if (!isPresetFilePath(path))
    throw UsageError(option + " takes a path ending in a name and .crtpreset (no \\ or : in the name), got '" +
                     path + "'");
  return path;
}

// "X0,Y0:X1,Y1".
void parseDrag(const std::string& text, CommandLine* cl) {
  auto point = [](const std::string& s, double* xy) {
    const size_t comma = s.find(',');
    return comma != std::string::npos && toDouble(s.substr(0, comma), &xy[0]) && toDouble(s.substr(comma + 1), &xy[1]);
  };
  const size_t colon = text.find(':');
  if (colon == std::string::npos || !point(text.substr(0, colon), cl->dragFrom) ||
      !point(text.substr(colon + 1), cl->dragTo))
    throw UsageError("--drag takes X0,Y0:X1,Y1 in canonical coordinates, got '" + text + "'");
  cl->hasDrag = true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool hasTime = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "-h" || a == "--help") cl.help = true;
    else if (a == "--describe") cl.describe = true;
    else if (a == "--gpu") cl.gpu = true;
    else if (a == "--bundle") cl.bundle = value();
    else if (a == "-i" || a == "--input") cl.input = value();
    else if (a == "-o" || a == "--output") cl.output = value();
    else if (a == "--frames") parseFrames(value(), &cl);
    else if (a == "--time") {
      const std::string& v = value();
      if (!toDouble(v, &cl.time)) throw UsageError("--time takes a number, got '" + v + "'");
      hasTime = true;
    } else if (a == "--look") cl.look = value();
    else if (a == "--blur-look") cl.blurLook = value();
    else if (a == "--set") cl.sets.push_back(parseSetting(value()));
    else if (a == "--preset") cl.loadPreset = presetPath(a, value());
    else if (a == "--save-preset") cl.savePreset = presetPath(a, value());
    else if (a == "--scale") {
      const std::string& v = value();
      if (!toDouble(v, &cl.scale) || !(cl.scale > 0.0) || cl.scale > 1.0)
        throw UsageError("--scale takes a render scale in (0, 1], got '" + v + "'");
    } else if (a == "--cpus") {
      const std::string& v = value();
      int n = 0;
      if (!toInt(v, &n) || n < 1 || n > 1024) throw UsageError("--cpus takes a count from 1 to 1024, got '" + v + "'");
      cl.cpus = static_cast<unsigned>(n);
    } else if (a == "--overlay") cl.overlay = true;
    else if (a == "--drag") parseDrag(value(), &cl);
    else {
      throw UsageError("unknown argument '" + a + "'");
    }
  }
  if (hasTime && cl.hasFrames) throw UsageError("give either --time or --frames, not both");
  return cl;
}

std::string usageText(const std::string& defaultBundle) {
  return "usage: ostrel-render [options] -o OUTPUT\n"
         "       ostrel-render --describe [--bundle PATH]\n"
         "  -i, --input PATH      image file, or a sequence with #### for the frame number\n"
         "                        (default: a built-in test card)\n"
         "  -o, --output PATH     output file; with --frames a pattern such as out.####.png\n"
         "                        (PNG, EXR, TIFF, JPEG and what else OpenImageIO writes)\n"
         "  --time T              render one frame at time T (default 0)\n"
         "  --frames A-B          render frames A to B\n"
         "  --look NAME           apply a built-in look, e.g. \"Classic CRT\"\n"
         "  --blur-look NAME      apply a blur look, e.g. \"Tilt-Shift\"\n"
         "  --set NAME=VALUE      set a parameter (repeatable)\n"
         "  --set NAME@T=VALUE    set a keyframe of a parameter at time T\n"
         "  --preset PATH         load a user preset file (.crtpreset) before --set applies\n"
         "  --save-preset PATH    save the settings (after --look, --preset and --set) as a\n"
         "                        user preset file (.crtpreset)\n"
         "  --scale S             render scale in (0, 1] (default 1)\n"
         "  --cpus N              threads the host offers the effect (default: every core)\n"
         "  --overlay             draw the effect's viewer handles over each frame\n"
         "  --drag X0,Y0:X1,Y1    drag a viewer handle from X0,Y0 to X1,Y1 before rendering;\n"
         "                        canonical coordinates: full-size pixels, y up from the bottom\n"
         "  --gpu                 render with Metal where the effect supports it, on the\n"
         "                        Metal-shaped CPU device (8 threads, or --cpus N)\n"
         "  --describe            print the effect's identity, flags, clips and parameters\n"
         "  --bundle PATH         the OpenFX bundle (default: " +
         defaultBundle + ")\n";
}

bool hasFramePattern(const std::string& name) { return name.find('#') != std::string::npos; }

std::string frameFileName(const std::string& pattern, int frame) {
  std::string out;
  const long long magnitude = frame < 0 ? -static_cast<long long>(frame) : frame;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] != '#') {
      out += pattern[i++];
      continue;
    }
    size_t run = 0;
    while (i + run < pattern.size() && pattern[i + run] == '#') ++run;
    std::string digits = std::to_string(magnitude);
    if (digits.size() < run) digits.insert(0, run - digits.size(), '0');
    out += (frame < 0 ? "-" : "") + digits;
    i += run;
  }
  return out;
}

}  // namespace cli
}  // namespace ostrel
