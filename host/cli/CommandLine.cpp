/*
 * Turns the arguments of ostrel-render into a CommandLine and handles the '#' patterns that put
 * frame numbers into file names. parseCommandLine walks the list once, hands values with a syntax
 * of their own to small parsers, and reports each mistake as a UsageError, so a caller gets either
 * a complete result or an exception. The name functions all start from namePieces and so agree on
 * what counts as a run and what as an escaped '#'. frameFileName writes the pieces out for one
 * frame, while namesCanMeet runs two piece lists side by side as small state machines. Nothing is
 * kept between calls.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "PresetFiles.h"

namespace ostrel {
namespace cli {

namespace {

// Frame numbers are ints (file names, the effect's frame), so a time must
// floor to one; a range must count its frames in one.
constexpr double kFirstTime = static_cast<double>(INT_MIN);
// Exclusive, unlike kFirstTime: 2147483647.5 still floors to INT_MAX, 2147483648 does not fit an
// int.
constexpr double kEndTime = static_cast<double>(INT_MAX) + 1.0;
// Below this the scaled frame is a pixel or two and 1 / scale nears the
// int range the host's coordinates live in.
constexpr double kMinScale = 1e-4;

bool toDouble(const std::string& s, double* v) {
  if (s.empty()) return false;
  const char* first = s.c_str();
  const char* last = first + s.size();
  // from_chars takes a leading minus but no plus, so the plus is skipped by hand.
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, last, *v);
  // The whole text must be consumed, so "1.5x" fails; from_chars also reads "inf" and "nan", which
  // isfinite turns away. *v may have been written even when the result is false.
  return r.ec == std::errc() && r.ptr == last && std::isfinite(*v);
}

bool toInt(const std::string& s, int* v) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.c_str(), s.c_str() + s.size(), *v);
  return r.ec == std::errc() && r.ptr == s.c_str() + s.size();
}

// "A-B" or "A"; A may be negative ("-5-3").
void parseFrames(const std::string& text, CommandLine* cl) {
  // The search starts at the second character so that a leading minus stays a sign: "-5-3" splits
  // at index 2 into -5 and 3, and "-5" alone has no separator.
  const size_t dash = text.find('-', 1);
  int a = 0, b = 0;
  const bool ok = dash == std::string::npos ? toInt(text, &a) && toInt(text, &b)
                                            : toInt(text.substr(0, dash), &a) && toInt(text.substr(dash + 1), &b);
  // Counted in long long because the difference of two ints can overflow an int. "0-2147483647"
  // holds 2147483648 frames, one too many, although both ends are valid.
  const long long count = static_cast<long long>(b) - a + 1;
  if (!ok || count > INT_MAX)
    throw UsageError("--frames takes FIRST-LAST in whole frames, at most " + std::to_string(INT_MAX) +
                     " of them, got '" + text + "'");
  if (b < a) throw UsageError("--frames " + text + ": the last frame comes before the first");
  cl->hasFrames = true;
  cl->firstFrame = a;
  cl->lastFrame = b;
}

ParamSetting parseSetting(const std::string& text) {
  const size_t eq = text.find('=');
  // The first '=' splits, so the value may hold further ones, and it may be empty; only an empty
  // left side is refused here.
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

// Hands back the reference it was given, so the check can sit inside the assignment to the
// option's field.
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

// A repeated option overrides its earlier value, except --set, which collects in order. A missing
// output is not an error here: the field just stays empty.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool hasTime = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's index past the value. `a` stays bound to the option itself, so messages
    // built after the move still name the option.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    // An empty name is a slip (an unset shell variable), never a file.
    auto path = [&]() -> const std::string& {
      const std::string& v = value();
      if (v.empty()) throw UsageError(a + " needs a file name, got an empty one");
      return v;
    };
    // Asking for help does not end the loop: a mistake in a later argument still throws.
    if (a == "-h" || a == "--help") cl.help = true;
    else if (a == "--describe") cl.describe = true;
    else if (a == "--gpu") cl.gpu = true;
    else if (a == "--bundle") cl.bundle = path();
    else if (a == "-i" || a == "--input") cl.input = path();
    else if (a == "-o" || a == "--output") cl.output = path();
    else if (a == "--frames") parseFrames(value(), &cl);
    else if (a == "--time") {
      const std::string& v = value();
      if (!toDouble(v, &cl.time) || cl.time < kFirstTime || cl.time >= kEndTime)
        throw UsageError("--time takes a number from " + std::to_string(INT_MIN) + " to " +
                         std::to_string(INT_MAX) + ", got '" + v + "'");
      hasTime = true;
    } else if (a == "--look") cl.look = value();
    else if (a == "--blur-look") cl.blurLook = value();
    else if (a == "--set") cl.sets.push_back(parseSetting(value()));
    else if (a == "--preset") cl.loadPreset = presetPath(a, value());
    else if (a == "--save-preset") cl.savePreset = presetPath(a, value());
    else if (a == "--scale") {
      const std::string& v = value();
      if (!toDouble(v, &cl.scale) || !(cl.scale >= kMinScale) || cl.scale > 1.0)
        throw UsageError("--scale takes a render scale from 0.0001 to 1, got '" + v + "'");
    } else if (a == "--cpus") {
      const std::string& v = value();
      int n = 0;
      // The range is checked while n is signed, so a negative count cannot turn into a huge
      // unsigned one. 0 is refused because the field uses it for "every core".
      if (!toInt(v, &n) || n < 1 || n > 1024) throw UsageError("--cpus takes a count from 1 to 1024, got '" + v + "'");
      cl.cpus = static_cast<unsigned>(n);
    } else if (a == "--overlay") cl.overlay = true;
    else if (a == "--drag") parseDrag(value(), &cl);
    else {
      throw UsageError("unknown argument '" + a + "'");
    }
  }
  // Tested after the loop so the order of the two options does not matter. hasTime is needed
  // because a time of 0 is also the default.
  if (hasTime && cl.hasFrames) throw UsageError("give either --time or --frames, not both");
  return cl;
}

// The limits in this text are typed by hand: a change to kMinScale must be repeated here and in
// the --scale message.
std::string usageText(const std::string& defaultBundle) {
  return "usage: ostrel-render [options] -o OUTPUT\n"
         "       ostrel-render --describe [--bundle PATH]\n"
         "  -i, --input PATH      image file, or a sequence with #### for the frame number\n"
         "                        (\\# for a '#' of the name; default: a built-in test card)\n"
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
         "  --scale S             render scale from 0.0001 to 1 (default 1)\n"
         "  --cpus N              threads the host offers the effect (default: every core)\n"
         "  --overlay             draw the effect's viewer handles over each frame\n"
         "  --drag X0,Y0:X1,Y1    drag a viewer handle from X0,Y0 to X1,Y1 before rendering;\n"
         "                        canonical coordinates: full-size pixels, y up from the bottom\n"
         "  --gpu                 render with Metal where the effect supports it, on the\n"
         "                        Metal-shaped CPU device (8 threads, or --cpus N)\n"
         "  --describe            print the effect's identity, flags, clips and parameters\n"
         "  --bundle PATH         the OpenFX bundle (default: " +
         defaultBundle +
         ")\n"
         "exit status: 0 done, 1 a failed render or file, 2 a mistake in the arguments\n";
}

namespace {

// A name as a list of pieces: a character of its own, or a run of '#'.
struct NamePiece {
  char c = 0;
  size_t run = 0;  // 0: the character c
};

std::vector<NamePiece> namePieces(const std::string& name) {
  std::vector<NamePiece> pieces;
  for (size_t i = 0; i < name.size();) {
    // The pair is consumed whole, so in "\##" the first '#' is literal and the second starts a run
    // of one.
    if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '#') {
      pieces.push_back({'#', 0});
      i += 2;
    } else if (name[i] == '#') {
      size_t run = 0;
      while (i + run < name.size() && name[i + run] == '#') ++run;
      pieces.push_back({'#', run});
      i += run;
    } else {
      pieces.push_back({name[i++], 0});
    }
  }
  return pieces;
}

// Where a reader of a name's pieces can stand: before piece `piece`, and
// inside a run after nothing, its sign or `digits` digits (counted up to
// the run's length, after which more digits change nothing).
constexpr long kNothingRead = -2;
// Both markers are negative, so they never satisfy a run's length and step() counts them as zero
// digits.
constexpr long kSignRead = -1;
struct NameState {
  size_t piece;
  long digits;
  bool operator<(const NameState& o) const { return std::tie(piece, digits) < std::tie(o.piece, o.digits); }
};

// The states reachable without reading: a run that has its digits may end.
std::set<NameState> closure(const std::vector<NamePiece>& p, std::set<NameState> states) {
  std::vector<NameState> todo(states.begin(), states.end());
  while (!todo.empty()) {
    const NameState s = todo.back();
    todo.pop_back();
    // The state inside the run stays in the set beside the new one, since a number may be longer
    // than its run: 12345 also fits "####".
    if (s.piece < p.size() && p[s.piece].run > 0 && s.digits >= static_cast<long>(p[s.piece].run)) {
      const NameState next{s.piece + 1, kNothingRead};
      if (states.insert(next).second) todo.push_back(next);
    }
  }
  return states;
}

// Moves every state over one character. Several can survive: with "##1", after "001" the last
// digit may belong to the run or be the literal 1. An empty result means the name cannot continue
// this way.
std::set<NameState> step(const std::vector<NamePiece>& p, const std::set<NameState>& states, char c) {
  std::set<NameState> next;
  for (const NameState& s : states) {
    if (s.piece >= p.size()) continue;
    const NamePiece& piece = p[s.piece];
    if (piece.run == 0) {
      if (piece.c == c) next.insert({s.piece + 1, kNothingRead});
      continue;
    }
    if (c == '-' && s.digits == kNothingRead) next.insert({s.piece, kSignRead});
    const long read = s.digits < 0 ? 0 : s.digits;
    // Capping the count at the run's length keeps the number of states finite, which lets the
    // search in namesCanMeet end.
    if (c >= '0' && c <= '9') next.insert({s.piece, std::min(read + 1, static_cast<long>(piece.run))});
  }
  return closure(p, next);
}

// Looking for the end position is enough, because closure() has already stepped out of a final run
// that has its digits.
bool accepts(const std::vector<NamePiece>& p, const std::set<NameState>& states) {
  for (const NameState& s : states)
    if (s.piece == p.size()) return true;
  return false;
}

}  // namespace

bool hasFramePattern(const std::string& name) {
  for (const NamePiece& p : namePieces(name))
    if (p.run > 0) return true;
  return false;
}

std::string frameFileName(const std::string& pattern, int frame) {
  std::string out;
  // Widened before negating, as -INT_MIN does not fit an int.
  const long long magnitude = frame < 0 ? -static_cast<long long>(frame) : frame;
  for (const NamePiece& p : namePieces(pattern)) {
    if (p.run == 0) {
      out += p.c;
      continue;
    }
    std::string digits = std::to_string(magnitude);
    // The sign is not part of the padded width: -7 in "####" gives "-0007". A longer number is
    // never cut.
    if (digits.size() < p.run) digits.insert(0, p.run - digits.size(), '0');
    out += (frame < 0 ? "-" : "") + digits;
  }
  return out;
}

// Searches for a text both names accept. "a.#.png" meets "a.12.png", while "a.##.png" cannot meet
// "a.7.png". "a.####.png" and "a.00007.png" count as meeting although frame 7 is written "0007".
bool namesCanMeet(const std::string& a, const std::string& b) {
  const std::vector<NamePiece> pa = namePieces(a);
  const std::vector<NamePiece> pb = namePieces(b);
  // Both names read the same text at once; any character either could
  // read next is tried ('0' stands for every digit a run may read).
  std::set<char> alphabet{'0', '-'};
  // Runs add their '#' too, which does no harm: only a literal '#' can read it.
  for (const NamePiece& p : pa) alphabet.insert(p.c);
  for (const NamePiece& p : pb) alphabet.insert(p.c);
  using Pair = std::pair<std::set<NameState>, std::set<NameState>>;
  std::set<Pair> seen;
  std::vector<Pair> todo{{closure(pa, {{0, kNothingRead}}), closure(pb, {{0, kNothingRead}})}};
  while (!todo.empty()) {
    Pair now = todo.back();
    todo.pop_back();
    if (accepts(pa, now.first) && accepts(pb, now.second)) return true;
    // A pair already explored leads nowhere new; without this check, a run reading digit after
    // digit would loop forever.
    if (!seen.insert(now).second) continue;
    for (char c : alphabet) {
      Pair next{step(pa, now.first, c), step(pb, now.second, c)};
      // Once either side has no state left, no longer text can make both match, so that branch is
      // dropped.
      if (!next.first.empty() && !next.second.empty() && !seen.count(next)) todo.push_back(std::move(next));
    }
  }
  return false;
}

}  // namespace cli
}  // namespace ostrel
