/*
 * Implements the OpenFX image effect suite, the table of C functions through which a plug-in calls
 * back into the host. Most of the functions turn an opaque handle into an effect, clip, image or
 * memory block, answer kOfxStatErrBadHandle when that fails, and pass the work to the object
 * found. Image memory is handled here instead, through a small header that points at the data
 * block.
 */
#include <cstdlib>
#include <new>

#include "Suites.h"
#include "ostrel/host/Effect.h"
#include "ostrel/host/Image.h"

namespace ostrel {
namespace host {

namespace {

constexpr unsigned kImageMemoryMagic = 0x494d454du;  // "IMEM"

struct ImageMemory {
  // Marks a live header: memoryFromHandle compares it, and imageMemoryFree zeroes it before the
  // delete.
  unsigned magic = kImageMemoryMagic;
  void* data = nullptr;
  int locks = 0;
};

OfxStatus getPropertySet(OfxImageEffectHandle h, OfxPropertySetHandle* props) {
  Effect* e = Effect::fromHandle(h);
  if (e == nullptr) return kOfxStatErrBadHandle;
  if (props == nullptr) return kOfxStatErrValue;
  *props = e->props().handle();
  return kOfxStatOK;
}

OfxStatus getParamSet(OfxImageEffectHandle h, OfxParamSetHandle* params) {
  Effect* e = Effect::fromHandle(h);
  if (e == nullptr) return kOfxStatErrBadHandle;
  if (params == nullptr) return kOfxStatErrValue;
  *params = e->params().handle();
  return kOfxStatOK;
}

OfxStatus clipDefine(OfxImageEffectHandle h, const char* name, OfxPropertySetHandle* props) {
  Effect* e = Effect::fromHandle(h);
  if (e == nullptr) return kOfxStatErrBadHandle;
  // Clips are defined while a context is being described, so other roles are turned away before
  // the name is looked at.
  if (e->role() != Effect::Role::ContextDescriptor) return kOfxStatErrUnsupported;
  if (name == nullptr || name[0] == '\0') return kOfxStatErrValue;
  Clip* c = e->defineClip(name);
  if (c == nullptr) return kOfxStatErrExists;
  if (props) *props = c->props().handle();
  return kOfxStatOK;
}

OfxStatus clipGetHandle(OfxImageEffectHandle h, const char* name, OfxImageClipHandle* clip,
                        OfxPropertySetHandle* props) {
  Effect* e = Effect::fromHandle(h);
  if (e == nullptr) return kOfxStatErrBadHandle;
  if (name == nullptr) return kOfxStatErrUnknown;
  Clip* c = e->findClip(name);
  if (c == nullptr) return kOfxStatErrUnknown;
  // Either result pointer may be null, so a plug-in can ask for just one of the two.
  if (clip) *clip = c->handle();
  if (props) *props = c->props().handle();
  return kOfxStatOK;
}

OfxStatus clipGetPropertySet(OfxImageClipHandle h, OfxPropertySetHandle* props) {
  Clip* c = Clip::fromHandle(h);
  if (c == nullptr) return kOfxStatErrBadHandle;
  if (props == nullptr) return kOfxStatErrValue;
  *props = c->props().handle();
  return kOfxStatOK;
}

OfxStatus clipGetImage(OfxImageClipHandle h, OfxTime time, const OfxRectD* region,
                       OfxPropertySetHandle* image) {
  Clip* c = Clip::fromHandle(h);
  if (c == nullptr) return kOfxStatErrBadHandle;
  if (image == nullptr) return kOfxStatErrValue;
  *image = nullptr;
  // The result was nulled first, so a plug-in that overlooks a failing status finds no stale
  // handle.
  return c->effect()->clipGetImage(*c, time, region, image);
}

OfxStatus clipReleaseImage(OfxPropertySetHandle h) {
  Image* img = Image::fromHandle(h);
  if (img == nullptr) return kOfxStatErrBadHandle;
  // The owning effect holds the image and may destroy it in this call, so img must not be used
  // afterwards.
  return img->owner()->releaseImage(*img);
}

OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle h, OfxTime time, OfxRectD* bounds) {
  Clip* c = Clip::fromHandle(h);
  if (c == nullptr) return kOfxStatErrBadHandle;
  if (bounds == nullptr) return kOfxStatErrValue;
  return c->effect()->clipGetRegionOfDefinition(*c, time, bounds);
}

int abortRender(OfxImageEffectHandle h) {
  Effect* e = Effect::fromHandle(h);
  // The && binds tighter than ?:, so an unknown handle answers 0, meaning carry on.
  return e != nullptr && e->abortRequested() ? 1 : 0;
}

OfxStatus imageMemoryAlloc(OfxImageEffectHandle, size_t nBytes, OfxImageMemoryHandle* handle) {
  if (handle == nullptr) return kOfxStatErrValue;
  *handle = nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment. The extra 16 bytes keep a
  // request for 0 from asking for nothing; a request for 20 becomes 32 + 16 = 48.
  void* data = std::aligned_alloc(16, (nBytes + 15u) / 16u * 16u + 16u);
  if (data == nullptr) return kOfxStatErrMemory;
  // nothrow keeps an exception from crossing the C interface. On failure the data block has no
  // owner yet, so it is freed by hand.
  auto* m = new (std::nothrow) ImageMemory;
  if (m == nullptr) {
    std::free(data);
    return kOfxStatErrMemory;
  }
  m->data = data;
  *handle = reinterpret_cast<OfxImageMemoryHandle>(m);
  return kOfxStatOK;
}

ImageMemory* memoryFromHandle(OfxImageMemoryHandle h) {
  auto* m = reinterpret_cast<ImageMemory*>(h);
  return m != nullptr && m->magic == kImageMemoryMagic ? m : nullptr;
}

OfxStatus imageMemoryFree(OfxImageMemoryHandle h) {
  ImageMemory* m = memoryFromHandle(h);
  if (m == nullptr) return kOfxStatErrBadHandle;
  m->magic = 0;
  std::free(m->data);
  delete m;
  return kOfxStatOK;
}

OfxStatus imageMemoryLock(OfxImageMemoryHandle h, void** ptr) {
  ImageMemory* m = memoryFromHandle(h);
  if (m == nullptr) return kOfxStatErrBadHandle;
  ++m->locks;
  if (ptr) *ptr = m->data;
  return kOfxStatOK;
}

OfxStatus imageMemoryUnlock(OfxImageMemoryHandle h) {
  ImageMemory* m = memoryFromHandle(h);
  if (m == nullptr) return kOfxStatErrBadHandle;
  // Surplus unlocks are accepted and leave the count at zero.
  if (m->locks > 0) --m->locks;
  return kOfxStatOK;
}

// Entries are matched by position, so they must follow the member order of OfxImageEffectSuiteV1.
const OfxImageEffectSuiteV1 kSuite = {
    getPropertySet,   getParamSet,      clipDefine,       clipGetHandle,
    clipGetPropertySet, clipGetImage,   clipReleaseImage, clipGetRegionOfDefinition,
    abortRender,      imageMemoryAlloc, imageMemoryFree,  imageMemoryLock,
    imageMemoryUnlock,
};

}  // namespace

const OfxImageEffectSuiteV1* imageEffectSuite() { return &kSuite; }

}  // namespace host
}  // namespace ostrel
