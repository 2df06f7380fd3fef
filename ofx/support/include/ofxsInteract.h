#ifndef OFXS_INTERACT_H
#define OFXS_INTERACT_H

// OpenFX Support library: interacts (the effect's viewer overlay).
//
// An overlay is described by an InteractDescriptor, which the effect hands to
// its ImageEffectDescriptor; the host then calls the descriptor's main entry,
// which makes one Interact per viewer through createInstance. Drawing goes
// through the host's draw suite (OFX::Private::gDrawSuite, see
// ofxsSupportPrivate.h) and the draw context carried by DrawArgs.

#include "ofxsParam.h"
#include "ofxDrawSuite.h"

#include <string>
#include <vector>

namespace OFX {

class ImageEffect;

/** @brief What every interact action carries. */
struct InteractArgs {
  explicit InteractArgs(const PropertySet& props);
  double time;            ///< "OfxPropTime"
  OfxPointD renderScale;  ///< "OfxImageEffectPropRenderScale"
};

/** @brief Arguments of Interact::draw. */
struct DrawArgs : public InteractArgs {
  explicit DrawArgs(const PropertySet& props);
  OfxPointD pixelScale;            ///< "OfxInteractPropPixelScale": one screen pixel in canonical units
  OfxRGBColourD backGroundColour;  ///< "OfxInteractPropBackgroundColour"
  OfxDrawContextHandle context;    ///< "OfxInteractPropDrawContext"; null when the host gives none
};

/** @brief Arguments of the pen actions. */
struct PenArgs : public InteractArgs {
  explicit PenArgs(const PropertySet& props);
  OfxPointD pixelScale;            ///< "OfxInteractPropPixelScale"
  OfxRGBColourD backGroundColour;  ///< "OfxInteractPropBackgroundColour"
  OfxPointD penPosition;           ///< "OfxInteractPropPenPosition", canonical coordinates
  OfxPointI penViewportPosition;   ///< "OfxInteractPropPenViewportPosition"
  double penPressure;              ///< "OfxInteractPropPenPressure"
};

/** @brief Arguments of the key actions. */
struct KeyArgs : public InteractArgs {
  explicit KeyArgs(const PropertySet& props);
  int keySymbol;          ///< "OfxPropKeySym"
  std::string keyString;  ///< "OfxPropKeyString"
};

/** @brief Arguments of the focus actions. */
struct FocusArgs : public InteractArgs {
  explicit FocusArgs(const PropertySet& props);
  OfxPointD pixelScale;            ///< "OfxInteractPropPixelScale"
  OfxRGBColourD backGroundColour;  ///< "OfxInteractPropBackgroundColour"
};

/** @brief An interact instance. Override the actions it answers; each returns
 *  true when it handled the event (the host then receives kOfxStatOK) and
 *  false to leave it to the host (kOfxStatReplyDefault). */
class Interact {
 protected:
  OfxInteractHandle _interactHandle;
  PropertySet _interactProperties;
  std::vector<std::string> _slaveParams;  ///< names listed in "OfxInteractPropSlaveToParam"
  ImageEffect* _effect;                   ///< the effect instance of "OfxPropEffectInstance"

 public:
  explicit Interact(OfxInteractHandle handle);
  Interact(const Interact&) = delete;
  Interact& operator=(const Interact&) = delete;
  virtual ~Interact();

  PropertySet& getProperties() { return _interactProperties; }

  /** @brief "OfxInteractPropPixelScale" of the interact. */
  OfxPointD getPixelScale() const;

  /** @brief Lists p in "OfxInteractPropSlaveToParam": the host redraws the
   *  interact whenever p's value changes. Adding a parameter twice lists it once. */
  void addParamToSlaveTo(Param* p);

  /** @brief Asks the host to redraw the interact. */
  void requestRedraw() const;

  virtual bool draw(const DrawArgs& args);
  virtual bool penMotion(const PenArgs& args);
  virtual bool penDown(const PenArgs& args);
  virtual bool penUp(const PenArgs& args);
  virtual bool keyDown(const KeyArgs& args);
  virtual bool keyUp(const KeyArgs& args);
  virtual bool keyRepeat(const KeyArgs& args);
  virtual void gainFocus(const FocusArgs& args);
  virtual void loseFocus(const FocusArgs& args);
};

/** @brief An interact drawn over the effect's output in the host's viewer. */
class OverlayInteract : public Interact {
 public:
  explicit OverlayInteract(OfxInteractHandle handle);
  ~OverlayInteract() override;
};

/** @brief Describes an interact to the host and makes its instances. */
class InteractDescriptor {
 public:
  InteractDescriptor() : _props(nullptr) {}
  virtual ~InteractDescriptor() {}
  InteractDescriptor(const InteractDescriptor&) = delete;
  InteractDescriptor& operator=(const InteractDescriptor&) = delete;

  /** @brief The interact descriptor's properties; set only while describe runs. */
  void setPropertySet(PropertySet* props) { _props = props; }

  virtual Interact* createInstance(OfxInteractHandle handle, ImageEffect* effect) = 0;
  virtual OfxPluginEntryPoint* getMainEntry() = 0;
  virtual void describe() {}

 protected:
  PropertySet* _props;
};

typedef InteractDescriptor EffectOverlayDescriptor;

namespace Private {
/** @brief The library's dispatch of every interact action for descriptor desc. */
OfxStatus interactMainEntry(const char* actionRaw, const void* handleRaw,
                            OfxPropertySetHandle inArgsRaw, OfxPropertySetHandle outArgsRaw,
                            InteractDescriptor& desc);
}  // namespace Private

/** @brief The main entry of an interact descriptor class: one static
 *  descriptor of class DESC, made on the first call and kept for the life of
 *  the process, receives every action. */
template <class DESC>
class InteractMainEntry {
 protected:
  static OfxStatus overlayInteractMainEntry(const char* action, const void* handle,
                                            OfxPropertySetHandle in, OfxPropertySetHandle out) {
    static DESC desc;
    return OFX::Private::interactMainEntry(action, handle, in, out, desc);
  }
};

/** @brief An overlay descriptor that makes interacts of class INSTANCE,
 *  constructed from (OfxInteractHandle, ImageEffect*). */
template <class DESC, class INSTANCE>
class DefaultEffectOverlayDescriptor : public EffectOverlayDescriptor,
                                       public InteractMainEntry<DESC> {
 public:
  Interact* createInstance(OfxInteractHandle handle, ImageEffect* effect) override {
    return new INSTANCE(handle, effect);
  }
  OfxPluginEntryPoint* getMainEntry() override {
    return InteractMainEntry<DESC>::overlayInteractMainEntry;
  }
};

}  // namespace OFX

#endif  // OFXS_INTERACT_H
