// Interacts: their action arguments, the instance base and the dispatch of
// interact actions.

#include "ofxsInteract.h"

#include "ofxsImageEffect.h"
#include "ofxsLibrary.h"

#include "ofxKeySyms.h"

#include <algorithm>
#include <memory>

namespace OFX {

namespace {

// Connects the host's interact actions to objects of the library. An action arrives at the C entry
// point, is matched by name and is either handled there, for describe, create and destroy, or
// passed to the instance with its arguments unpacked from the property set. The instance pointer
// lives in the interact's own property set: creation stores it, destruction clears it, and the
// actions in between look it up. Handlers report whether they used the event, which becomes the
// status the host sees. Exceptions are turned into a status before control returns to the host.
OfxPointD getPointD(const PropertySet& props, const char* property) {
  return OfxPointD{props.propGetDouble(property, 0), props.propGetDouble(property, 1)};
}

// Hosts differ in which of these they pass: their absence is not an error.
OfxPointD getOptionalPointD(const PropertySet& props, const char* property, double fallback) {
  if (props.propGetDimension(property, false) < 2) return OfxPointD{fallback, fallback};
  return OfxPointD{props.propGetDouble(property, 0, false), props.propGetDouble(property, 1, false)};
}

// Black unless all three channels are present, so a partial colour is never mixed with defaults.
OfxRGBColourD getOptionalColour(const PropertySet& props) {
  OfxRGBColourD c{0.0, 0.0, 0.0};
  if (props.propGetDimension(kOfxInteractPropBackgroundColour, false) < 3) return c;
  c.r = props.propGetDouble(kOfxInteractPropBackgroundColour, 0, false);
  c.g = props.propGetDouble(kOfxInteractPropBackgroundColour, 1, false);
  c.b = props.propGetDouble(kOfxInteractPropBackgroundColour, 2, false);
  return c;
}

PropertySet interactProps(OfxInteractHandle handle) {
  OfxPropertySetHandle props = nullptr;
  throwSuiteStatusException(Private::interactSuite().interactGetPropertySet(handle, &props));
  return PropertySet(props);
}

// Null if the interact names no effect, or if the effect has no instance data yet, so callers have
// to allow for a null result.
ImageEffect* effectOf(const PropertySet& props) {
  auto effectHandle =
      static_cast<OfxImageEffectHandle>(props.propGetPointer(kOfxPropEffectInstance, false));
  return effectHandle ? Private::retrieveImageEffectPointer(effectHandle) : nullptr;
}

}  // namespace

// The time is read with the default failure handling, while the render scale falls back to 1 in
// both directions.
InteractArgs::InteractArgs(const PropertySet& props)
    : time(props.propGetDouble(kOfxPropTime)),
      renderScale(getOptionalPointD(props, kOfxImageEffectPropRenderScale, 1.0)) {}

// The draw context may be null on a host that does not pass one, so a draw handler has to test it
// before use.
DrawArgs::DrawArgs(const PropertySet& props)
    : InteractArgs(props),
      pixelScale(getPointD(props, kOfxInteractPropPixelScale)),
      backGroundColour(getOptionalColour(props)),
      context(static_cast<OfxDrawContextHandle>(
          props.propGetPointer(kOfxInteractPropDrawContext, false))) {}

// Pixel scale and pen position must be there, since a pen event means nothing without them.
// Viewport position and pressure are read leniently.
PenArgs::PenArgs(const PropertySet& props)
    : InteractArgs(props),
      pixelScale(getPointD(props, kOfxInteractPropPixelScale)),
      backGroundColour(getOptionalColour(props)),
      penPosition(getPointD(props, kOfxInteractPropPenPosition)),
      penViewportPosition{props.propGetInt(kOfxInteractPropPenViewportPosition, 0, false),
                          props.propGetInt(kOfxInteractPropPenViewportPosition, 1, false)},
      penPressure(props.propGetDouble(kOfxInteractPropPenPressure, false)) {}

KeyArgs::KeyArgs(const PropertySet& props)
    : InteractArgs(props),
      keySymbol(props.propGetInt(kOfxPropKeySym, false)),
      keyString(props.propGetString(kOfxPropKeyString, false)) {}

// Pixel scale is optional here, unlike for drawing and pen events, and becomes 1 when the host
// leaves it out.
FocusArgs::FocusArgs(const PropertySet& props)
    : InteractArgs(props),
      pixelScale(getOptionalPointD(props, kOfxInteractPropPixelScale, 1.0)),
      backGroundColour(getOptionalColour(props)) {}

////////////////////////////////////////////////////////////////////////////////

Interact::Interact(OfxInteractHandle handle)
    : _interactHandle(handle), _interactProperties(interactProps(handle)), _effect(nullptr) {
  // May stay null; see effectOf.
  _effect = effectOf(_interactProperties);
}

Interact::~Interact() = default;

OfxPointD Interact::getPixelScale() const {
  return getPointD(_interactProperties, kOfxInteractPropPixelScale);
}

// Names already in the list are skipped, so the host's list has no duplicates. A null parameter is
// ignored.
void Interact::addParamToSlaveTo(Param* p) {
  if (!p) return;
  const std::string& name = p->getName();
  if (std::find(_slaveParams.begin(), _slaveParams.end(), name) != _slaveParams.end()) return;
  // The list size is the next index: the first parameter goes to 0, the second to 1. The name is
  // remembered only after the host has accepted it, which keeps both lists in step if this throws.
  _interactProperties.propSetString(kOfxInteractPropSlaveToParam, name,
                                    static_cast<int>(_slaveParams.size()));
  _slaveParams.push_back(name);
}

void Interact::requestRedraw() const {
  throwSuiteStatusException(Private::interactSuite().interactRedraw(_interactHandle));
}

// False means not handled, here and in the pen and key defaults below; the host gets
// kOfxStatReplyDefault and may use the event itself.
bool Interact::draw(const DrawArgs&) { return false; }
bool Interact::penMotion(const PenArgs&) { return false; }
bool Interact::penDown(const PenArgs&) { return false; }
bool Interact::penUp(const PenArgs&) { return false; }
bool Interact::keyDown(const KeyArgs&) { return false; }
bool Interact::keyUp(const KeyArgs&) { return false; }
bool Interact::keyRepeat(const KeyArgs&) { return false; }
void Interact::gainFocus(const FocusArgs&) {}
void Interact::loseFocus(const FocusArgs&) {}

OverlayInteract::OverlayInteract(OfxInteractHandle handle) : Interact(handle) {}

OverlayInteract::~OverlayInteract() = default;

////////////////////////////////////////////////////////////////////////////////

namespace Private {

namespace {

OfxStatus reply(bool handled) { return handled ? kOfxStatOK : kOfxStatReplyDefault; }

OfxStatus dispatch(const std::string& action, OfxInteractHandle handle, PropertySet inArgs,
                   InteractDescriptor& desc) {
  if (action == kOfxActionDescribe) {
    PropertySet props = interactProps(handle);
    // Describe works on a property set local to this block, so the descriptor must not keep its
    // address. The destructor clears it on a normal return and also when describe() throws.
    struct Unset {
      InteractDescriptor& desc;
      ~Unset() { desc.setPropertySet(nullptr); }
    } unset{desc};
    desc.setPropertySet(&props);
    desc.describe();
    return kOfxStatOK;
  }
  if (action == kOfxActionCreateInstance) {
    PropertySet props = interactProps(handle);
    // Held by the unique_ptr until the host has stored the pointer: if the property write throws,
    // the instance is destroyed and not leaked.
    std::unique_ptr<Interact> instance(desc.createInstance(handle, effectOf(props)));
    if (!instance) throw Exception::Suite(kOfxStatFailed);
    props.propSetPointer(kOfxPropInstanceData, instance.get());
    // From here on the instance belongs to the host's property and is freed by the destroy action.
    instance.release();
    return kOfxStatOK;
  }

  PropertySet props = interactProps(handle);
  // The cast is valid because creation stored the pointer as an Interact*, not as a pointer to the
  // derived class.
  auto* instance = static_cast<Interact*>(props.propGetPointer(kOfxPropInstanceData, false));
  // All actions from here on need an instance, so one that arrives before creation or after
  // destruction is refused.
  if (!instance) return kOfxStatErrBadHandle;
  if (action == kOfxActionDestroyInstance) {
    // Cleared before the delete so that the property never points at a dead object. A failed write
    // is tolerated, so the instance is still deleted.
    props.propSetPointer(kOfxPropInstanceData, nullptr, false);
    delete instance;
    return kOfxStatOK;
  }
  // The arguments are unpacked before the handler is entered, so a missing required property
  // throws and the handler does not run.
  if (action == kOfxInteractActionDraw) return reply(instance->draw(DrawArgs(inArgs)));
  if (action == kOfxInteractActionPenMotion) return reply(instance->penMotion(PenArgs(inArgs)));
  if (action == kOfxInteractActionPenDown) return reply(instance->penDown(PenArgs(inArgs)));
  if (action == kOfxInteractActionPenUp) return reply(instance->penUp(PenArgs(inArgs)));
  if (action == kOfxInteractActionKeyDown) return reply(instance->keyDown(KeyArgs(inArgs)));
  if (action == kOfxInteractActionKeyUp) return reply(instance->keyUp(KeyArgs(inArgs)));
  if (action == kOfxInteractActionKeyRepeat) return reply(instance->keyRepeat(KeyArgs(inArgs)));
  // Focus handlers return nothing, so the reply is OK whether or not a derived class reacted.
  if (action == kOfxInteractActionGainFocus) {
    instance->gainFocus(FocusArgs(inArgs));
    return kOfxStatOK;
  }
  if (action == kOfxInteractActionLoseFocus) {
    instance->loseFocus(FocusArgs(inArgs));
    return kOfxStatOK;
  }
  // An action not recognised above is left to the host's default behaviour and is not an error.
  return kOfxStatReplyDefault;
}

}  // namespace

OfxStatus interactMainEntry(const char* actionRaw, const void* handleRaw,
                            OfxPropertySetHandle inArgsRaw, OfxPropertySetHandle /*outArgsRaw*/,
                            InteractDescriptor& desc) {
  // The caller is C code, which exceptions must not cross; the try therefore covers the conversion
  // of the action name as well as the dispatch.
  try {
    // Must come before dispatch, since building a std::string from a null pointer is undefined.
    if (!actionRaw) return kOfxStatErrBadHandle;
    auto handle = static_cast<OfxInteractHandle>(const_cast<void*>(handleRaw));
    return dispatch(actionRaw, handle, PropertySet(inArgsRaw), desc);
  } catch (...) {
    return currentExceptionStatus();
  }
}

}  // namespace Private
}  // namespace OFX
