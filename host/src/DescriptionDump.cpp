/*
 * Turns a described plug-in into plain text with stable formatting, so that two descriptions can
 * be compared as text. dumpDescription() joins the effect-wide part from dumpEffect() with one
 * dumpContext() block per context, and dumpContext() in turn calls dumpParam() for its parameters.
 * Clips and parameters go through a Block, which prints chosen properties under short keys,
 * remembers which were handled, and lets rest() add whatever else the plug-in changed from its
 * default. Hence rest() has to come after the field() and hide() calls of the same Block.
 */
#include "ostrel/host/DescriptionDump.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdio>
#include <locale>
#include <set>
#include <sstream>

namespace ostrel {
namespace host {

std::string formatNumber(double v) {
  if (v == DBL_MAX) return "DBL_MAX";
  if (v == -DBL_MAX) return "-DBL_MAX";
  if (v != v) return "nan";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string formatInt(int v) {
  if (v == INT_MAX) return "INT_MAX";
  if (v == INT_MIN) return "INT_MIN";
  return std::to_string(v);
}

// Keeps any text on one output line. Control bytes without a short escape become two hex digits,
// so a carriage return prints as \x0d.
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    // As an unsigned value, a byte of 0x80 or above isn't mistaken for a negative number below
    // 0x20, so UTF-8 text passes through unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

namespace {

// Joins the values with single spaces, so doubles 0.5 and 1 give "0.5 1". The separator test
// relies on no value formatting to nothing; an empty string still adds its two quotes. Pointers
// print as "set" or "null" since addresses differ from run to run.
std::string values(const Property& p) {
  if (p.dimension() == 0) return "(none)";
  std::string out;
  auto add = [&out](const std::string& v) { out += (out.empty() ? "" : " ") + v; };
  switch (p.type) {
    case PropType::Pointer:
      for (void* v : p.pointers) add(v ? "set" : "null");
      break;
    case PropType::String:
      for (const std::string& v : p.strings) add(quote(v));
      break;
    case PropType::Double:
      for (double v : p.doubles) add(formatNumber(v));
      break;
    case PropType::Int:
      for (int v : p.ints) add(formatInt(v));
      break;
  }
  return out;
}

// An undeclared property yields "(unknown)", distinct from "(none)" for a declared one that holds
// no values.
std::string valuesOf(const PropertySet& props, const std::string& name) {
  const Property* p = props.find(name);
  return p ? values(*p) : "(unknown)";
}

// Collects the indented lines of one clip or parameter. It keeps a reference to the property set,
// which must outlive it.
class Block {
 public:
  explicit Block(const PropertySet& props, std::string indent) : props_(props), indent_(std::move(indent)) {
    out_.imbue(std::locale::classic());
  }
  // A named line with the property's values; the property counts as shown.
  void field(const std::string& key, const std::string& prop) {
    // Marked even when the property isn't declared and no line is written. An earlier hide()
    // doesn't stop field() from printing; labelFields() depends on that.
    shown_.insert(prop);
    if (props_.has(prop)) out_ << indent_ << key << ' ' << valuesOf(props_, prop) << '\n';
  }
  void line(const std::string& text) { out_ << indent_ << text << '\n'; }
  // Keeps a property out of rest(), either because it is noise or because line() prints it in
  // another form.
  void hide(const std::string& prop) { shown_.insert(prop); }
  // Every property not shown yet whose value differs from its default.
  void rest() {
    for (const std::string& name : props_.names()) {
      if (shown_.count(name)) continue;
      const Property* p = props_.find(name);
      if (p && !p->isDefault()) out_ << indent_ << "prop " << name << ' ' << values(*p) << '\n';
    }
  }
  std::string str() const { return out_.str(); }

 private:
  const PropertySet& props_;
  std::string indent_;
  std::set<std::string> shown_;
  std::ostringstream out_;
};

// Short and long labels appear just where they differ from the label. Both are hidden first, as
// rest() would otherwise repeat a copy that differs from its default. With label "Gain", short
// label "Gain" and long label "Gain amount", the lines written are label and longLabel.
void labelFields(Block& b, const PropertySet& props) {
  b.field("label", kOfxPropLabel);
  const std::string label = props.getString(kOfxPropLabel);
  b.hide(kOfxPropShortLabel);
  b.hide(kOfxPropLongLabel);
  if (props.getString(kOfxPropShortLabel) != label) b.field("shortLabel", kOfxPropShortLabel);
  if (props.getString(kOfxPropLongLabel) != label) b.field("longLabel", kOfxPropLongLabel);
}

// All lower values come before the dots and all upper ones after: a 2D parameter from 0 to 1 in
// both dimensions gives "0 0 .. 1 1".
std::string range(const PropertySet& props, const char* lo, const char* hi) {
  return valuesOf(props, lo) + " .. " + valuesOf(props, hi);
}

}  // namespace

// Prints the fields shared by all kinds, then those of the kind, then the remaining changed
// properties. The switch has no default, so a new ParamKind without a case would still get its
// labels, hint, parent and the output of rest().
std::string dumpParam(const Param& param) {
  const PropertySet& props = param.props();
  const ParamKind kind = param.kind();
  Block b(props, "    ");
  b.hide(kOfxPropType);
  b.hide(kOfxPropName);
  b.hide(kOfxParamPropType);
  labelFields(b, props);
  b.field("hint", kOfxParamPropHint);
  b.field("parent", kOfxParamPropParent);
  switch (kind) {
    case ParamKind::Double:
    case ParamKind::Double2D:
    case ParamKind::Double3D:
    case ParamKind::Integer:
    case ParamKind::Integer2D:
    case ParamKind::Integer3D:
      b.field("default", kOfxParamPropDefault);
      // The limits are written with line(), which marks nothing as shown, so they are hidden by
      // hand to keep rest() from listing them twice.
      b.hide(kOfxParamPropMin);
      b.hide(kOfxParamPropMax);
      b.hide(kOfxParamPropDisplayMin);
      b.hide(kOfxParamPropDisplayMax);
      b.line("range " + range(props, kOfxParamPropMin, kOfxParamPropMax));
      b.line("display " + range(props, kOfxParamPropDisplayMin, kOfxParamPropDisplayMax));
      if (props.has(kOfxParamPropIncrement)) b.field("increment", kOfxParamPropIncrement);
      break;
    case ParamKind::RGB:
    case ParamKind::RGBA:
    case ParamKind::Boolean:
    case ParamKind::String:
    case ParamKind::Custom: b.field("default", kOfxParamPropDefault); break;
    case ParamKind::Choice: {
      b.field("default", kOfxParamPropDefault);
      b.hide(kOfxParamPropChoiceOption);
      const std::vector<std::string> options = props.getStrings(kOfxParamPropChoiceOption);
      // Options are numbered from 0, matching the index that the default line holds.
      for (size_t i = 0; i < options.size(); ++i) b.line("option " + std::to_string(i) + ' ' + quote(options[i]));
      break;
    }
    case ParamKind::Group: b.field("open", kOfxParamPropGroupOpen); break;
    case ParamKind::Page: {
      b.hide(kOfxParamPropPageChild);
      for (const std::string& child : props.getStrings(kOfxParamPropPageChild)) b.line("child " + quote(child));
      break;
    }
    case ParamKind::PushButton: break;
  }
  b.rest();
  return "  param " + quote(param.name()) + ' ' + paramKindName(kind) + '\n' + b.str();
}

// Clips come first, then parameters, both in the order the descriptor holds them, so a reordering
// by the plug-in shows up in the text.
std::string dumpContext(const Effect& desc) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << "context " << quote(desc.context()) << '\n';
  for (const auto& clip : desc.clips()) {
    const PropertySet& props = clip->props();
    Block b(props, "    ");
    b.hide(kOfxPropType);
    b.hide(kOfxPropName);
    b.field("components", kOfxImageEffectPropSupportedComponents);
    b.field("temporalAccess", kOfxImageEffectPropTemporalClipAccess);
    b.field("tiles", kOfxImageEffectPropSupportsTiles);
    b.field("optional", kOfxImageClipPropOptional);
    b.field("mask", kOfxImageClipPropIsMask);
    b.rest();
    out << "  clip " << quote(clip->name()) << '\n' << b.str();
  }
  for (const auto& param : desc.params().params()) out << dumpParam(*param);
  return out.str();
}

// Unlike clips and parameters, the effect's properties are listed in full under their own names,
// defaults included.
std::string dumpEffect(const Plugin& plugin) {
  std::ostringstream out;
  // The version numbers are streamed as integers; the classic locale keeps a global locale from
  // grouping digits, as in "1,000".
  out.imbue(std::locale::classic());
  out << "ofx-description 1\n";
  out << "plugin " << quote(plugin.identifier()) << ' ' << plugin.versionMajor() << '.' << plugin.versionMinor()
      << '\n';
  out << "api " << quote(plugin.api()) << ' ' << plugin.apiVersion() << '\n';
  out << "effect\n";
  const PropertySet& props = plugin.descriptor().props();
  for (const std::string& name : props.names()) {
    if (name == kOfxPluginPropFilePath) continue;  // where the bundle lies is no part of it
    const Property* p = props.find(name);
    if (p) out << "  " << name << ' ' << values(*p) << '\n';
  }
  return out.str();
}

// Throws HostError when the context has no descriptor, before any text is built.
std::string dumpDescription(const Plugin& plugin, const std::string& context) {
  const Effect* desc = plugin.contextDescriptor(context);
  if (desc == nullptr) throw HostError(plugin.identifier() + " was not described in context " + context);
  return dumpEffect(plugin) + dumpContext(*desc);
}

std::string dumpDescription(const Plugin& plugin) {
  std::string out = dumpEffect(plugin);
  // The dereference relies on contexts() listing only contexts that contextDescriptor() can find.
  for (const std::string& context : plugin.contexts()) out += dumpContext(*plugin.contextDescriptor(context));
  return out;
}

}  // namespace host
}  // namespace ostrel
