/*
 * Drives a plug-in's viewer overlay: it finds the overlay's entry point, describes and creates an
 * interact, then sends it draw and pen actions until the overlay or its effect instance goes away.
 * Pen and draw calls pass through send(), which refreshes the view properties and calls the
 * plug-in. Redraw requests and changes to slaved parameters set a pending flag, and
 * redrawIfShown() acts on it when no action is running. show() must come first for such automatic
 * redraws, as it records the view and context they use.
 */
#include "ostrel/host/Overlay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "LiveSet.h"
#include "ostrel/host/Host.h"
#include "ostrel/host/Plugin.h"

namespace ostrel {
namespace host {

namespace {

// Being a function-local static, the set is built on first use, whichever interact comes first.
LiveSet<Interact>& liveInteracts() {
  static LiveSet<Interact> s_Interacts;
  return s_Interacts;
}

// kOfxStatReplyDefault means the plug-in left the action to its default, which is no failure.
bool succeeded(OfxStatus st) { return st == kOfxStatOK || st == kOfxStatReplyDefault; }

// Null when the host's options turn overlays off or the plug-in's descriptor lacks the property;
// offered() and the constructor both rest on this one answer.
OfxPluginEntryPoint* overlayEntry(const Instance& instance) {
  if (!instance.host().options().supportsOverlays) return nullptr;
  const PropertySet& props = instance.plugin()->descriptor().props();
  if (!props.has(kOfxImageEffectPluginPropOverlayInteractV2)) return nullptr;
  // The property holds the entry point as a pointer value.
  void* value = props.getPointer(kOfxImageEffectPluginPropOverlayInteractV2);
  OfxPluginEntryPoint* entry = nullptr;
  static_assert(sizeof entry == sizeof value, "function and data pointers differ in size");
  // The bytes are copied because a cast between data and function pointers is only conditionally
  // supported in C++; the assertion above makes sure that none are lost.
  std::memcpy(&entry, &value, sizeof entry);
  return entry;
}

// What both an interact descriptor and an instance carry; the instance
// adds what a viewer knows of itself.
void declareInteractProperties(PropertySet& p, bool instance) {
  p.addInt(kOfxInteractPropHasAlpha, {1});
  p.addInt(kOfxInteractPropBitDepth, {8});
  if (!instance) return;
  p.addPointer(kOfxPropEffectInstance);
  p.addPointer(kOfxPropInstanceData);
  p.addDouble(kOfxInteractPropPixelScale, {1.0, 1.0}, 2);
  p.addDouble(kOfxInteractPropBackgroundColour, {0.0, 0.0, 0.0}, 3);
  p.addDouble(kOfxInteractPropSuggestedColour, {1.0, 1.0, 1.0}, 3);
  p.addString(kOfxInteractPropSlaveToParam, {}, 0);
}

// A canonical coordinate in viewer pixels, from the viewer's origin.
int viewportCoordinate(double canonical, double pixelScale) {
  // A canonical 25 at pixel scale 0.5 gives viewer pixel 50. A scale that is zero, negative or NaN
  // counts as 1.
  const double v = std::round(canonical / (pixelScale > 0.0 ? pixelScale : 1.0));
  // NaN alone differs from itself. It is caught here, and the result is clamped below, because
  // converting a double that int cannot hold is undefined.
  if (!(v == v)) return 0;
  return static_cast<int>(std::max(static_cast<double>(INT_MIN), std::min(static_cast<double>(INT_MAX), v)));
}

// Counts the actions in progress, nested ones included, and counts back down even when an action
// throws. redrawIfShown() draws nothing while the count is above zero.
struct ActionCount {
  explicit ActionCount(int& n) : n_(n) { ++n_; }
  ~ActionCount() { --n_; }
  int& n_;
};

}  // namespace

// ---- Interact -------------------------------------------------------------------

Interact::Interact(Overlay* overlay) : overlay_(overlay) {
  // An interact without an overlay is a descriptor and gets the shorter property list.
  declareInteractProperties(props_, overlay != nullptr);
  liveInteracts().add(this);
}

Interact::~Interact() { liveInteracts().remove(this); }

Interact* Interact::fromHandle(OfxInteractHandle handle) { return liveInteracts().find(handle); }

// ---- Overlay --------------------------------------------------------------------

bool Overlay::offered(const Instance& instance) { return overlayEntry(instance) != nullptr; }

// Describe must succeed before the instance is created. If either fails the constructor throws, so
// ~Overlay() never runs and no destroy action is sent for an interact that was not created.
Overlay::Overlay(Instance& instance)
    : instance_(&instance), entry_(overlayEntry(instance)), descriptor_(nullptr), interact_(this) {
  const std::string& id = instance.plugin()->identifier();
  if (entry_ == nullptr)
    throw HostError(id + (instance.host().options().supportsOverlays ? " offers no viewer overlay"
                                                                        : ": this host offers no viewer overlays"));
  interact_.props().setPointer(kOfxPropEffectInstance, instance.handle());
  ActionCount inAction(inAction_);
  OfxStatus st = instance.callEntry(entry_, kOfxActionDescribe, descriptor_.handle(), nullptr, nullptr);
  if (!succeeded(st)) throw HostError(id + ": the overlay's describe action failed with " + statusName(st));
  st = instance.callEntry(entry_, kOfxActionCreateInstance, interact_.handle(), nullptr, nullptr);
  if (!succeeded(st)) throw HostError(id + ": creating the overlay failed with " + statusName(st));
  created_ = true;
  // Registered after both actions have succeeded, so a failed one leaves the instance with no
  // pointer to a dead overlay.
  instance.addObserver(this);
}

Overlay::~Overlay() { destroy(); }

// Reached from the destructor and from the instance's own destruction, whichever comes first.
// Clearing instance_ at the start makes a second call return at once, and keeps live() and
// redrawIfShown() from using the instance while the destroy action runs.
void Overlay::destroy() noexcept {
  if (instance_ == nullptr) return;
  Instance* instance = instance_;
  instance_ = nullptr;
  shownIn_ = nullptr;
  instance->removeObserver(this);
  if (!created_) return;
  created_ = false;
  try {
    // What the plug-in answers changes nothing: the interact goes anyway.
    ActionCount inAction(inAction_);
    instance->callEntry(entry_, kOfxActionDestroyInstance, interact_.handle(), nullptr, nullptr);
  } catch (...) {
  }
}

void Overlay::instanceDestroyed() noexcept { destroy(); }

Instance& Overlay::live() const {
  if (instance_ == nullptr || !created_) throw HostError("the overlay's effect instance has been destroyed");
  return *instance_;
}

std::vector<std::string> Overlay::slaveParams() const {
  return interact_.props().getStrings(kOfxInteractPropSlaveToParam);
}

// `inArgs` must not be null: the caller puts in what is special to its action, and the arguments
// common to them are added here. The instance moves to the view's time before the plug-in is
// called. Throws once the instance is gone.
OfxStatus Overlay::send(const char* action, const OverlayView& view, PropertySet* inArgs) {
  Instance& instance = live();
  instance.setTime(view.time);
  PropertySet& p = interact_.props();
  // The view's scale and background go both on the interact and into the arguments, so a plug-in
  // reads the same values from either.
  p.setDouble(kOfxInteractPropPixelScale, {view.pixelScale.x, view.pixelScale.y});
  p.setDouble(kOfxInteractPropBackgroundColour, {view.background.r, view.background.g, view.background.b});
  inArgs->addPointer(kOfxPropEffectInstance);
  inArgs->setPointer(kOfxPropEffectInstance, instance.handle());
  inArgs->addDouble(kOfxInteractPropPixelScale, {view.pixelScale.x, view.pixelScale.y}, 2);
  inArgs->addDouble(kOfxInteractPropBackgroundColour, {view.background.r, view.background.g, view.background.b}, 3);
  inArgs->addDouble(kOfxPropTime, {view.time});
  inArgs->addDouble(kOfxImageEffectPropRenderScale, {view.renderScale.x, view.renderScale.y}, 2);
  ActionCount inAction(inAction_);
  return instance.callEntry(entry_, action, interact_.handle(), inArgs, nullptr);
}

// A null context still sends the draw action, with the draw context property left unset. Unlike
// show(), this doesn't remember the view for later redraws.
OfxStatus Overlay::draw(const OverlayView& view, DrawContext* context) {
  PropertySet in;
  in.addPointer(kOfxInteractPropDrawContext);
  if (context != nullptr) {
    in.setPointer(kOfxInteractPropDrawContext, context->handle());
    context->open(view.pixelScale);
  }
  // Closes the context on every way out, including an exception from send().
  struct Close {
    DrawContext* context;
    ~Close() {
      if (context != nullptr) context->close();
    }
  } close{context};
  // A redraw asked for while drawing waits for the next event.
  redrawPending_ = false;
  ++drawCount_;
  return send(kOfxInteractActionDraw, view, &in);
}

OfxStatus Overlay::pen(const char* action, const OverlayView& view, OfxPointD position, double pressure) {
  PropertySet in;
  in.addDouble(kOfxInteractPropPenPosition, {position.x, position.y}, 2);
  in.addInt(kOfxInteractPropPenViewportPosition,
            {viewportCoordinate(position.x, view.pixelScale.x), viewportCoordinate(position.y, view.pixelScale.y)}, 2);
  in.addDouble(kOfxInteractPropPenPressure, {pressure});
  // Later redraws use the view of the latest pen event, for instance after a zoom, instead of the
  // one given to show().
  if (shownIn_ != nullptr) shownView_ = view;
  const OfxStatus st = send(action, view, &in);
  // By now send() has counted its action back down, so a redraw asked for during the pen action
  // can be drawn. It stays held if this call is itself inside another action.
  redrawIfShown();
  return st;
}

OfxStatus Overlay::penDown(const OverlayView& view, OfxPointD position, double pressure) {
  return pen(kOfxInteractActionPenDown, view, position, pressure);
}

OfxStatus Overlay::penMotion(const OverlayView& view, OfxPointD position, double pressure) {
  return pen(kOfxInteractActionPenMotion, view, position, pressure);
}

OfxStatus Overlay::penUp(const OverlayView& view, OfxPointD position, double pressure) {
  return pen(kOfxInteractActionPenUp, view, position, pressure);
}

// Keeps the address of `context`, which must therefore outlive its use here: until hide(), another
// show() or the overlay's destruction.
OfxStatus Overlay::show(const OverlayView& view, DrawContext& context) {
  shownIn_ = &context;
  shownView_ = view;
  context.clearCalls();
  return draw(view, &context);
}

void Overlay::hide() { shownIn_ = nullptr; }

// Just marks the redraw. Drawing at once could re-enter the plug-in, which may be asking from
// inside an action.
void Overlay::requestRedraw() {
  ++redrawRequests_;
  redrawPending_ = true;
}

// A change to a parameter the plug-in listed as a slave marks a redraw. If it is reported during a
// pen action, inAction_ is 1 and nothing is drawn yet; pen() draws after send() returns. Other
// names are ignored.
void Overlay::paramsChanged(const std::vector<std::string>& names) noexcept {
  try {
    const std::vector<std::string> slaves = slaveParams();
    const bool slaved = std::any_of(names.begin(), names.end(), [&slaves](const std::string& name) {
      return std::find(slaves.begin(), slaves.end(), name) != slaves.end();
    });
    if (!slaved) return;
    redrawPending_ = true;
    redrawIfShown();
  } catch (...) {
  }
}

// Draws at most once per call. A request made during that draw sets the flag again and waits, so a
// plug-in that asks for a redraw each time it draws can't cause an endless loop.
void Overlay::redrawIfShown() noexcept {
  if (shownIn_ == nullptr || !redrawPending_ || inAction_ > 0 || instance_ == nullptr) return;
  try {
    shownIn_->clearCalls();
    draw(shownView_, shownIn_);
  } catch (...) {
    // A viewer that cannot redraw keeps what it shows.
  }
}

}  // namespace host
}  // namespace ostrel
