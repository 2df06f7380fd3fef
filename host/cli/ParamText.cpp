/*
 * Turns command-line text into the numbers or string that one parameter takes, and looks
 * parameters up by name. The parameter's kind picks the path: text, button, boolean and choice
 * values return straight from the switch, while the numeric kinds go on to be split, parsed and
 * range-checked. Bad text ends in a HostError that quotes it, so a value that is returned has
 * passed the checks for its kind. Nothing here changes the parameter; the caller applies the
 * result.
 */
#include "ParamText.h"

#include <cerrno>
#include <charconv>
#include <cmath>

#include "ostrel/host/DescriptionDump.h"
#include "ostrel/host/Host.h"

namespace ostrel {
namespace cli {

using host::HostError;
using host::Param;
using host::ParamKind;
using host::ParamValue;

namespace {

// Strips spaces and tabs only; text made up of nothing else becomes empty, which parseDouble
// refuses.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool parseDouble(const std::string& text, double* v) {
  const std::string t = trim(text);
  if (t.empty()) return false;
  const char* first = t.c_str();
  const char* last = first + t.size();
  // from_chars takes a leading minus but no plus, so "+2" is parsed from the "2".
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, last, *v);
  // The whole text has to be consumed, so "3px" fails although 3 was read. from_chars also accepts
  // "inf" and "nan", hence the finite check.
  return r.ec == std::errc() && r.ptr == last && std::isfinite(*v);
}

// Keeps empty parts: "1,,2" gives three and "1," gives two, so a missing number is refused by
// parseDouble instead of shifting the others.
std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// Being noreturn, it lets switch cases end in a call to it without falling into the next case.
[[noreturn]] void refuse(const Param& p, const std::string& text, const std::string& why) {
  throw HostError("parameter '" + p.name() + "' (" + host::paramKindName(p.kind()) + "): '" + text + "' " + why);
}

// Checks every component against the parameter's minimum and maximum.
void checkRange(const Param& p, const std::string& text, const std::vector<double>& v) {
  const host::PropertySet& props = p.props();
  // A parameter that declares no minimum is not checked at all.
  if (!props.has(kOfxParamPropMin)) return;
  std::vector<double> lo, hi;
  if (host::paramIsDoubleValued(p.kind())) {
    lo = props.getDoubles(kOfxParamPropMin);
    hi = props.getDoubles(kOfxParamPropMax);
  } else {
    // Integer limits are widened to double, so one comparison loop serves both kinds.
    for (int i : props.getInts(kOfxParamPropMin)) lo.push_back(i);
    for (int i : props.getInts(kOfxParamPropMax)) hi.push_back(i);
  }
  for (size_t i = 0; i < v.size() && i < lo.size() && i < hi.size(); ++i) {
    if (v[i] < lo[i] || v[i] > hi[i]) {
      std::string range;
      // The message gives the range of every component, not just the failing one, such as "0 .. 1,
      // 0 .. 1".
      for (size_t k = 0; k < lo.size() && k < hi.size(); ++k) {
        const bool isDouble = host::paramIsDoubleValued(p.kind());
        range += (k ? ", " : "") +
                 (isDouble ? host::formatNumber(lo[k]) : host::formatInt(static_cast<int>(lo[k]))) + " .. " +
                 (isDouble ? host::formatNumber(hi[k]) : host::formatInt(static_cast<int>(hi[k])));
      }
      refuse(p, text, "is outside its range " + range);
    }
  }
}

}  // namespace

ParamValue parseParamValue(const Param& p, const std::string& text) {
  ParamValue v;
  const ParamKind kind = p.kind();
  switch (kind) {
    case ParamKind::String: v.text = text; return v;
    case ParamKind::PushButton: return v;
    case ParamKind::Group:
    case ParamKind::Page:
    case ParamKind::Custom: refuse(p, text, "cannot be set: the parameter holds no value this host can write");
    case ParamKind::Boolean: {
      const std::string t = trim(text);
      if (t == "1" || t == "true" || t == "on" || t == "yes") v.numbers = {1.0};
      else if (t == "0" || t == "false" || t == "off" || t == "no") v.numbers = {0.0};
      else refuse(p, text, "is not a boolean (true/false, on/off, yes/no, 1/0)");
      return v;
    }
    case ParamKind::Choice: {
      const std::vector<std::string> options = p.props().getStrings(kOfxParamPropChoiceOption);
      for (size_t i = 0; i < options.size(); ++i) {
        // The option text is compared untrimmed and before any index, so an option called "2" wins
        // over the option at index 2.
        if (options[i] == text) {
          v.numbers = {static_cast<double>(i)};
          return v;
        }
      }
      double index = 0;
      // With three options, "2" is taken, while "3", "-1" and "1.5" fall through to the list of
      // options.
      if (parseDouble(text, &index) && index == std::floor(index) && index >= 0 &&
          index < static_cast<double>(options.size())) {
        v.numbers = {index};
        return v;
      }
      std::string list;
      for (size_t i = 0; i < options.size(); ++i)
        list += (i ? ", " : "") + std::to_string(i) + " " + host::quote(options[i]);
      refuse(p, text, "is not one of its options: " + list);
    }
    default: break;
  }
  const int n = host::paramValueCount(kind);
  // A single-valued kind is not split, so "1,5" is refused as not a number instead of as a wrong
  // count.
  const std::vector<std::string> parts = n == 1 ? std::vector<std::string>{text} : splitCommas(text);
  if (static_cast<int>(parts.size()) != n)
    refuse(p, text, "needs " + std::to_string(n) + " comma-separated numbers");
  for (const std::string& part : parts) {
    double x = 0;
    if (!parseDouble(part, &x)) refuse(p, text, "is not a number");
    if (!host::paramIsDoubleValued(kind) && x != std::floor(x)) refuse(p, text, "is not a whole number");
    v.numbers.push_back(x);
  }
  // RGB and RGBA skip the range check, so colour values beyond the declared limits are accepted.
  if (kind != ParamKind::RGB && kind != ParamKind::RGBA) checkRange(p, text, v.numbers);
  return v;
}

Param& findParam(host::Effect& effect, const std::string& name) {
  if (Param* p = effect.params().find(name)) return *p;
  std::string known;
  for (const auto& p : effect.params().params()) {
    // Groups and pages are left out of the list, as parseParamValue refuses them anyway.
    if (p->kind() == ParamKind::Group || p->kind() == ParamKind::Page) continue;
    known += (known.empty() ? "" : ", ") + p->name();
  }
  throw HostError("unknown parameter '" + name + "'; known parameters: " + known);
}

}  // namespace cli
}  // namespace ostrel
