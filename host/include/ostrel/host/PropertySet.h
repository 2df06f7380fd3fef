// A set of named, typed, multi-dimensional properties: the host side of
// every OfxPropertySetHandle. Only properties the host declared exist; a
// plug-in can read and write them but never invent new ones.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ofxCore.h"

namespace ostrel {
namespace host {

enum class PropType { Pointer, String, Double, Int };

const char* propTypeName(PropType type);

// One property: its type, its dimension rule and its current and default
// values. Only the vector of its own type is used.
struct Property {
  PropType type = PropType::Int;
  int fixedDimension = 1;  // 0: the plug-in may grow or shrink it
  bool rejectsWrites = false;  // host option: every write fails with kOfxStatErrValue

  std::vector<void*> pointers;
  std::deque<std::string> strings;  // deque: growing keeps earlier strings in place
  std::vector<double> doubles;
  std::vector<int> ints;

  std::vector<void*> defaultPointers;
  std::vector<std::string> defaultStrings;
  std::vector<double> defaultDoubles;
  std::vector<int> defaultInts;

  int dimension() const;
  void reset();
  bool isDefault() const;
};

class PropertySet {
 public:
  PropertySet();
  ~PropertySet();
  PropertySet(const PropertySet& other);
  PropertySet& operator=(const PropertySet& other);

  // Declarations. dimension 0 declares a variable-dimension property whose
  // default is the given list; otherwise the list must hold `dimension`
  // values. Redeclaring a name replaces it.
  void addString(const std::string& name, std::vector<std::string> defaults,
                 int dimension = 1);
  void addInt(const std::string& name, std::vector<int> defaults, int dimension = 1);
  void addDouble(const std::string& name, std::vector<double> defaults,
                 int dimension = 1);
  void addPointer(const std::string& name, int dimension = 1);
  void remove(const std::string& name);
  // Writes of this property by a plug-in then fail with kOfxStatErrValue.
  void rejectWrites(const std::string& name);

  bool has(const std::string& name) const;
  const Property* find(const std::string& name) const;
  Property* find(const std::string& name);
  // Names in declaration order.
  const std::vector<std::string>& names() const { return order_; }

  // Host-side access; they throw std::logic_error on a name or type the
  // host itself got wrong (never on plug-in input).
  std::string getString(const std::string& name, int index = 0) const;
  int getInt(const std::string& name, int index = 0) const;
  double getDouble(const std::string& name, int index = 0) const;
  void* getPointer(const std::string& name, int index = 0) const;
  std::vector<std::string> getStrings(const std::string& name) const;
  std::vector<int> getInts(const std::string& name) const;
  std::vector<double> getDoubles(const std::string& name) const;
  void setString(const std::string& name, std::vector<std::string> values);
  void setString(const std::string& name, const std::string& value) { setString(name, std::vector<std::string>{value}); }
  void setInt(const std::string& name, std::vector<int> values);
  void setInt(const std::string& name, int value) { setInt(name, std::vector<int>{value}); }
  void setDouble(const std::string& name, std::vector<double> values);
  void setDouble(const std::string& name, double value) { setDouble(name, std::vector<double>{value}); }
  void setPointer(const std::string& name, void* value);

  // The C API's view, status codes included. A plug-in's calls land here.
  OfxStatus set(const char* name, PropType type, int index, const void* value);
  OfxStatus setN(const char* name, PropType type, int count, const void* values);
  OfxStatus get(const char* name, PropType type, int index, void* out) const;
  OfxStatus getN(const char* name, PropType type, int count, void* out) const;
  OfxStatus resetProperty(const char* name);
  OfxStatus dimension(const char* name, int* count) const;

  OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
  // The set behind a handle, or null when the handle is not one of ours.
  static PropertySet* fromHandle(OfxPropertySetHandle handle);

 private:
  Property& declare(const std::string& name, PropType type, int dimension);
  const Property& require(const std::string& name, PropType type) const;
  Property& require(const std::string& name, PropType type);

  unsigned magic_;
  std::map<std::string, Property> props_;
  std::vector<std::string> order_;
  mutable std::mutex mutex_;
};

}  // namespace host
}  // namespace ostrel
