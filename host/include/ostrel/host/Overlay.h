// An effect's viewer overlay as a host with a viewer drives it: the
// interact described and created from the main entry the effect publishes
// in "OfxImageEffectPluginPropOverlayInteractV2", then drawn through the
// draw suite and sent pen events in canonical coordinates.
#pragma once

#include <string>
#include <vector>

#include "ofxInteract.h"
#include "ostrel/host/DrawContext.h"
#include "ostrel/host/Instance.h"
#include "ostrel/host/PropertySet.h"

namespace ostrel {
namespace host {

class Overlay;

// The object behind an OfxInteractHandle: an interact descriptor while
// it is described, or the interact instance of an overlay.
class Interact {
 public:
  explicit Interact(Overlay* overlay);  // null: a descriptor
  ~Interact();
  Interact(const Interact&) = delete;
  Interact& operator=(const Interact&) = delete;

  PropertySet& props() { return props_; }
  const PropertySet& props() const { return props_; }
  Overlay* overlay() const { return overlay_; }
  OfxInteractHandle handle() { return reinterpret_cast<OfxInteractHandle>(this); }
  // The live interact behind a handle, or null.
  static Interact* fromHandle(OfxInteractHandle handle);

 private:
  Overlay* overlay_;
  PropertySet props_;
};

// How a viewer shows the effect at the moment of an event.
struct OverlayView {
  double time = 0.0;
  OfxPointD pixelScale{1.0, 1.0};  // canonical units per viewer pixel
  OfxPointD renderScale{1.0, 1.0};
  OfxRGBColourD background{0.0, 0.0, 0.0};
};

class Overlay : private Instance::Observer {
 public:
  // True when the host supports overlays and the effect published an
  // overlay entry for it.
  static bool offered(const Instance& instance);

  // Describes the interact and creates its instance. Throws HostError when
  // no overlay is offered or an action fails; the instance's lastStatus()
  // then holds the plug-in's status.
  explicit Overlay(Instance& instance);
  // Destroys the interact instance (unless its effect instance went first).
  ~Overlay() override;
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Each sends its action at the view's time (which becomes the instance's
  // current time) and returns the plug-in's status: kOfxStatOK when the
  // overlay took the event, kOfxStatReplyDefault when it left it to the
  // host. A null context sends the draw action without one.
  OfxStatus draw(const OverlayView& view, DrawContext* context);
  OfxStatus penDown(const OverlayView& view, OfxPointD position, double pressure = 1.0);
  OfxStatus penMotion(const OverlayView& view, OfxPointD position, double pressure = 1.0);
  OfxStatus penUp(const OverlayView& view, OfxPointD position, double pressure = 0.0);

  // A viewer that keeps showing the overlay: draws it into `context` now
  // and again, on a cleared record, whenever the overlay asks for a redraw
  // or a parameter it is slaved to changes; the redraw follows the event or
  // edit that caused it. `context` must outlive the showing.
  OfxStatus show(const OverlayView& view, DrawContext& context);
  void hide();

  // What the interact asked of the host.
  int redrawRequests() const { return redrawRequests_; }
  std::vector<std::string> slaveParams() const;
  // Draw actions sent, redraws included.
  int drawCount() const { return drawCount_; }
  // A redraw asked for, or a slaved parameter changed, since the last draw.
  bool redrawPending() const { return redrawPending_; }

  PropertySet& props() { return interact_.props(); }
  OfxInteractHandle handle() { return interact_.handle(); }

  // The interact suite's redraw request.
  void requestRedraw();

 private:
  void paramsChanged(const std::vector<std::string>& names) noexcept override;
  void instanceDestroyed() noexcept override;

  OfxStatus send(const char* action, const OverlayView& view, PropertySet* inArgs);
  OfxStatus pen(const char* action, const OverlayView& view, OfxPointD position, double pressure);
  void redrawIfShown() noexcept;
  void destroy() noexcept;
  Instance& live() const;

  Instance* instance_;
  OfxPluginEntryPoint* entry_ = nullptr;
  Interact descriptor_;
  Interact interact_;
  bool created_ = false;
  int inAction_ = 0;
  int redrawRequests_ = 0;
  int drawCount_ = 0;
  bool redrawPending_ = false;
  DrawContext* shownIn_ = nullptr;
  OverlayView shownView_;
};

}  // namespace host
}  // namespace ostrel
