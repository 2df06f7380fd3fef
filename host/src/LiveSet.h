// The objects of one kind whose addresses plug-ins hold as opaque handles.
// A handle is looked up among the live ones, never trusted and
// dereferenced, so a stale or made-up handle is refused, not followed.
#pragma once

#include <mutex>
#include <set>

namespace ostrel {
namespace host {

template <class T>
class LiveSet {
 public:
  void add(const T* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.insert(object);
  }
  void remove(const T* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.erase(object);
  }
  // The live object at `handle`, or null.
  T* find(const void* handle) const {
    const auto* object = static_cast<const T*>(handle);
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.count(object) != 0 ? const_cast<T*>(object) : nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::set<const T*> objects_;
};

}  // namespace host
}  // namespace ostrel
