/*
 * Holds named, typed property lists that the host fills and that plug-ins read and write through a
 * C interface. Declaring a property stores its type, its fixed dimension and its defaults, then
 * copies the defaults into the current value. Host-side accessors look a property up through
 * require and throw std::logic_error on a wrong name, type or index, whereas the C-facing calls
 * report the same mistakes as OfxStatus codes. Both sides share one map, guarded by a mutex that
 * the public methods take themselves, while the helpers they call expect it to be held already.
 */
#include "ostrel/host/PropertySet.h"

#include <algorithm>
#include <stdexcept>

namespace ostrel {
namespace host {

namespace {

// Tag set by both constructors and compared by fromHandle to recognise a handle.
constexpr unsigned kPropertySetMagic = 0x50524f50u;  // "PROP"

// Blank fills only the newly added elements; existing ones keep their values.
template <typename T>
void resizeTo(std::vector<T>& values, size_t n, T blank) {
  values.resize(n, blank);
}

// Adding and removing only at the back of a deque leaves references to the remaining strings
// valid. That matters because loadOne hands out pointers into these strings: growing from 1 to 3
// elements does not disturb a pointer to element 0.
void resizeTo(std::deque<std::string>& values, size_t n) {
  while (values.size() < n) values.emplace_back();
  while (values.size() > n) values.pop_back();
}

}  // namespace

const char* propTypeName(PropType type) {
  switch (type) {
    case PropType::Pointer: return "pointer";
    case PropType::String: return "string";
    case PropType::Double: return "double";
    case PropType::Int: return "int";
  }
  return "?";
}

// Counts the elements held now, which is not the same as fixedDimension: a variable property has
// fixedDimension 0 but may hold, say, 3 values.
int Property::dimension() const {
  switch (type) {
    case PropType::Pointer: return static_cast<int>(pointers.size());
    case PropType::String: return static_cast<int>(strings.size());
    case PropType::Double: return static_cast<int>(doubles.size());
    case PropType::Int: return static_cast<int>(ints.size());
  }
  return 0;
}

// Restores all four lists whatever the type, so the element count returns to that of the defaults
// too. The add methods also use it to give a new property its first value.
void Property::reset() {
  pointers = defaultPointers;
  strings.assign(defaultStrings.begin(), defaultStrings.end());
  doubles = defaultDoubles;
  ints = defaultInts;
}

// Compares the current value with the defaults rather than tracking writes, so writing the default
// back counts as default again. A NaN among the doubles never compares equal.
bool Property::isDefault() const {
  switch (type) {
    case PropType::Pointer: return pointers == defaultPointers;
    case PropType::String:
      // The size test must come first: std::equal takes its length from strings and would
      // otherwise read past the end of shorter defaults.
      return strings.size() == defaultStrings.size() &&
             std::equal(strings.begin(), strings.end(), defaultStrings.begin());
    case PropType::Double: return doubles == defaultDoubles;
    case PropType::Int: return ints == defaultInts;
  }
  return true;
}

PropertySet::PropertySet() : magic_(kPropertySetMagic) {}

PropertySet::~PropertySet() { magic_ = 0; }

// The members are copied in the body, not in the initializer list, so that the other set's lock is
// held while they are read. The new set gets its own mutex.
PropertySet::PropertySet(const PropertySet& other) : magic_(kPropertySetMagic) {
  std::lock_guard<std::mutex> lock(other.mutex_);
  props_ = other.props_;
  order_ = other.order_;
}

// Copies into locals under the other set's lock, then moves them in under this one's. The two
// locks are never held together, so a = b and b = a on two threads cannot deadlock.
PropertySet& PropertySet::operator=(const PropertySet& other) {
  if (this == &other) return *this;
  std::map<std::string, Property> props;
  std::vector<std::string> order;
  {
    std::lock_guard<std::mutex> lock(other.mutex_);
    props = other.props_;
    order = other.order_;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  props_ = std::move(props);
  order_ = std::move(order);
  return *this;
}

// A handle is simply the address of a PropertySet. Null or a mismatched tag gives nullptr, which
// the suite functions turn into kOfxStatErrBadHandle.
PropertySet* PropertySet::fromHandle(OfxPropertySetHandle handle) {
  auto* set = reinterpret_cast<PropertySet*>(handle);
  if (set == nullptr || set->magic_ != kPropertySetMagic) return nullptr;
  return set;
}

// The caller must hold mutex_ and afterwards fill in the defaults and call reset. Declaring an
// existing name again discards its old type, values and defaults but keeps its place in order_, so
// a name is listed there once.
Property& PropertySet::declare(const std::string& name, PropType type, int dimension) {
  auto it = props_.find(name);
  if (it == props_.end()) {
    order_.push_back(name);
    it = props_.emplace(name, Property{}).first;
  }
  Property& p = it->second;
  p = Property{};
  p.type = type;
  p.fixedDimension = dimension;
  return p;
}

// Dimension 0 means variable, so any number of defaults is accepted; dimension 4 with 3 defaults
// throws. The add methods call this before declare, so a failed declaration leaves the set
// unchanged.
static void checkDefaults(const std::string& name, size_t count, int dimension) {
  if (dimension != 0 && count != static_cast<size_t>(dimension))
    throw std::logic_error("property " + name + " declared with the wrong number of defaults");
}

void PropertySet::addString(const std::string& name, std::vector<std::string> defaults,
                            int dimension) {
  checkDefaults(name, defaults.size(), dimension);
  std::lock_guard<std::mutex> lock(mutex_);
  Property& p = declare(name, PropType::String, dimension);
  p.defaultStrings = std::move(defaults);
  p.reset();
}

void PropertySet::addInt(const std::string& name, std::vector<int> defaults, int dimension) {
  checkDefaults(name, defaults.size(), dimension);
  std::lock_guard<std::mutex> lock(mutex_);
  Property& p = declare(name, PropType::Int, dimension);
  p.defaultInts = std::move(defaults);
  p.reset();
}

void PropertySet::addDouble(const std::string& name, std::vector<double> defaults,
                            int dimension) {
  checkDefaults(name, defaults.size(), dimension);
  std::lock_guard<std::mutex> lock(mutex_);
  Property& p = declare(name, PropType::Double, dimension);
  p.defaultDoubles = std::move(defaults);
  p.reset();
}

// Takes no defaults: the property starts as dimension null pointers, or empty when dimension is 0.
void PropertySet::addPointer(const std::string& name, int dimension) {
  std::lock_guard<std::mutex> lock(mutex_);
  Property& p = declare(name, PropType::Pointer, dimension);
  p.defaultPointers.assign(static_cast<size_t>(dimension), nullptr);
  p.reset();
}

// Keeps props_ and order_ in step. An unknown name is ignored, and one match is enough because
// declare lists a name only when it is new to the map.
void PropertySet::remove(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (props_.erase(name) == 0) return;
  for (auto it = order_.begin(); it != order_.end(); ++it) {
    if (*it == name) {
      order_.erase(it);
      break;
    }
  }
}

// Affects set, setN and resetProperty, which then return kOfxStatErrValue. The host's own
// setString, setInt, setDouble and setPointer do not consult the flag. An undeclared name is
// ignored.
void PropertySet::rejectWrites(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  if (it != props_.end()) it->second.rejectsWrites = true;
}

bool PropertySet::has(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return props_.count(name) != 0;
}

// The lock covers only the lookup, not later use of the pointer. Map entries stay put when others
// are added or removed, so the pointer lasts until this property is removed or the whole set is
// assigned to.
const Property* PropertySet::find(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  return it == props_.end() ? nullptr : &it->second;
}

Property* PropertySet::find(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  return it == props_.end() ? nullptr : &it->second;
}

// Does not lock, because its callers already hold mutex_ and a std::mutex must not be locked twice
// by one thread.
const Property& PropertySet::require(const std::string& name, PropType type) const {
  auto it = props_.find(name);
  if (it == props_.end()) throw std::logic_error("host property " + name + " is not declared");
  if (it->second.type != type)
    throw std::logic_error("host property " + name + " is not of type " + propTypeName(type));
  return it->second;
}

Property& PropertySet::require(const std::string& name, PropType type) {
  // Reuses the const lookup; casting const away is valid because this object is not const here.
  return const_cast<Property&>(static_cast<const PropertySet*>(this)->require(name, type));
}

static void checkIndex(const std::string& name, int index, int dimension) {
  if (index < 0 || index >= dimension)
    throw std::logic_error("host property " + name + " has no index " + std::to_string(index));
}

// Returns a copy made under the lock, so later writes cannot affect the caller's string, unlike
// the pointer that get hands out.
std::string PropertySet::getString(const std::string& name, int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Property& p = require(name, PropType::String);
  checkIndex(name, index, p.dimension());
  return p.strings[static_cast<size_t>(index)];
}

int PropertySet::getInt(const std::string& name, int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Property& p = require(name, PropType::Int);
  checkIndex(name, index, p.dimension());
  return p.ints[static_cast<size_t>(index)];
}

double PropertySet::getDouble(const std::string& name, int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Property& p = require(name, PropType::Double);
  checkIndex(name, index, p.dimension());
  return p.doubles[static_cast<size_t>(index)];
}

void* PropertySet::getPointer(const std::string& name, int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Property& p = require(name, PropType::Pointer);
  checkIndex(name, index, p.dimension());
  return p.pointers[static_cast<size_t>(index)];
}

std::vector<std::string> PropertySet::getStrings(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Property& p = require(name, PropType::String);
  return std::vector<std::string>(p.strings.begin(), p.strings.end());
}

std::vector<int> PropertySet::getInts(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return require(name, PropType::Int).ints;
}

std::vector<double> PropertySet::getDoubles(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return require(name, PropType::Double).doubles;
}

// Replaces the whole list, so the element count becomes values.size().
void PropertySet::setString(const std::string& name, std::vector<std::string> values) {
  std::lock_guard<std::mutex> lock(mutex_);
  Property& p = require(name, PropType::String);
  p.strings.assign(values.begin(), values.end());
}

void PropertySet::setInt(const std::string& name, std::vector<int> values) {
  std::lock_guard<std::mutex> lock(mutex_);
  require(name, PropType::Int).ints = std::move(values);
}

void PropertySet::setDouble(const std::string& name, std::vector<double> values) {
  std::lock_guard<std::mutex> lock(mutex_);
  require(name, PropType::Double).doubles = std::move(values);
}

// Leaves the property with exactly one element.
void PropertySet::setPointer(const std::string& name, void* value) {
  std::lock_guard<std::mutex> lock(mutex_);
  require(name, PropType::Pointer).pointers = {value};
}

// ---- the C API's view ------------------------------------------------------

namespace {

// Checks a plug-in's index for a write; grows a variable-dimension property
// so that the index exists.
OfxStatus prepareWrite(Property& p, int index) {
  if (index < 0) return kOfxStatErrBadIndex;
  // A fixed dimension never grows: with dimension 2, index 1 passes and index 2 is refused.
  if (p.fixedDimension != 0) {
    return index < p.fixedDimension ? kOfxStatOK : kOfxStatErrBadIndex;
  }
  // Widening before adding 1 keeps the largest int index from overflowing.
  const size_t needed = static_cast<size_t>(index) + 1;
  if (static_cast<size_t>(p.dimension()) < needed) {
    // Writing index 3 to a property with 1 element grows it to 4; elements 1 and 2 stay null,
    // empty or zero.
    switch (p.type) {
      case PropType::Pointer: resizeTo(p.pointers, needed, static_cast<void*>(nullptr)); break;
      case PropType::String: resizeTo(p.strings, needed); break;
      case PropType::Double: resizeTo(p.doubles, needed, 0.0); break;
      case PropType::Int: resizeTo(p.ints, needed, 0); break;
    }
  }
  return kOfxStatOK;
}

// Element i must already exist. For strings, value points to a char pointer, not to the text; the
// text is copied, and a null pointer is stored as an empty string.
void storeOne(Property& p, size_t i, const void* value) {
  switch (p.type) {
    case PropType::Pointer: p.pointers[i] = *static_cast<void* const*>(value); break;
    case PropType::String: {
      const char* s = *static_cast<const char* const*>(value);
      p.strings[i] = s ? s : "";
      break;
    }
    case PropType::Double: p.doubles[i] = *static_cast<const double*>(value); break;
    case PropType::Int: p.ints[i] = *static_cast<const int*>(value); break;
  }
}

// Strings are not copied: the caller receives a pointer into the property's own storage, which is
// good only until that string is changed or removed. The cast is there because the C interface
// takes char**.
void loadOne(const Property& p, size_t i, void* out) {
  switch (p.type) {
    case PropType::Pointer: *static_cast<void**>(out) = p.pointers[i]; break;
    case PropType::String:
      *static_cast<char**>(out) = const_cast<char*>(p.strings[i].c_str());
      break;
    case PropType::Double: *static_cast<double*>(out) = p.doubles[i]; break;
    case PropType::Int: *static_cast<int*>(out) = p.ints[i]; break;
  }
}

// Gives the stride of the caller's array in setN and getN; for strings that is the size of a
// pointer, not of the text.
size_t elementSize(PropType type) {
  switch (type) {
    case PropType::Pointer: return sizeof(void*);
    case PropType::String: return sizeof(const char*);
    case PropType::Double: return sizeof(double);
    case PropType::Int: return sizeof(int);
  }
  return 1;
}

}  // namespace

// All checks come before storeOne, so a refused write leaves the old value intact.
OfxStatus PropertySet::set(const char* name, PropType type, int index, const void* value) {
  if (name == nullptr) return kOfxStatErrUnknown;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  if (it == props_.end()) return kOfxStatErrUnknown;
  Property& p = it->second;
  if (p.type != type || p.rejectsWrites) return kOfxStatErrValue;
  const OfxStatus st = prepareWrite(p, index);
  if (st != kOfxStatOK) return st;
  storeOne(p, static_cast<size_t>(index), value);
  return kOfxStatOK;
}

OfxStatus PropertySet::setN(const char* name, PropType type, int count, const void* values) {
  if (name == nullptr) return kOfxStatErrUnknown;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  if (it == props_.end()) return kOfxStatErrUnknown;
  Property& p = it->second;
  if (p.type != type || p.rejectsWrites) return kOfxStatErrValue;
  // A fixed property accepts fewer values than its dimension: 2 values written to a dimension of 4
  // replace elements 0 and 1 and leave the rest.
  if (count < 0 || (p.fixedDimension != 0 && count > p.fixedDimension)) return kOfxStatErrBadIndex;
  // A null array is fine when count is 0, which empties a variable property.
  if (count > 0 && values == nullptr) return kOfxStatErrValue;
  if (p.fixedDimension == 0) {
    // An N-write of a variable-dimension property states its whole value.
    const size_t n = static_cast<size_t>(count);
    switch (p.type) {
      case PropType::Pointer: p.pointers.resize(n); break;
      case PropType::String: resizeTo(p.strings, n); break;
      case PropType::Double: p.doubles.resize(n); break;
      case PropType::Int: p.ints.resize(n); break;
    }
  }
  const auto* bytes = static_cast<const unsigned char*>(values);
  // Steps through the untyped array by bytes: with 8-byte doubles, element 3 is read at offset 24.
  for (int i = 0; i < count; ++i)
    storeOne(p, static_cast<size_t>(i), bytes + static_cast<size_t>(i) * elementSize(type));
  return kOfxStatOK;
}

OfxStatus PropertySet::get(const char* name, PropType type, int index, void* out) const {
  if (name == nullptr) return kOfxStatErrUnknown;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  if (it == props_.end()) return kOfxStatErrUnknown;
  const Property& p = it->second;
  if (p.type != type) return kOfxStatErrValue;
  // Checked against the current count, so reading index 0 of an empty variable property gives
  // kOfxStatErrBadIndex; reads never grow it.
  if (index < 0 || index >= p.dimension()) return kOfxStatErrBadIndex;
  if (out == nullptr) return kOfxStatErrValue;
  loadOne(p, static_cast<size_t>(index), out);
  return kOfxStatOK;
}

OfxStatus PropertySet::getN(const char* name, PropType type, int count, void* out) const {
  if (name == nullptr) return kOfxStatErrUnknown;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  if (it == props_.end()) return kOfxStatErrUnknown;
  const Property& p = it->second;
  if (p.type != type) return kOfxStatErrValue;
  // Asking for more than is held fails outright and writes nothing to out; asking for fewer
  // returns the leading elements.
  if (count < 0 || count > p.dimension()) return kOfxStatErrBadIndex;
  if (count > 0 && out == nullptr) return kOfxStatErrValue;
  auto* bytes = static_cast<unsigned char*>(out);
  for (int i = 0; i < count; ++i)
    loadOne(p, static_cast<size_t>(i), bytes + static_cast<size_t>(i) * elementSize(type));
  return kOfxStatOK;
}

// Counts as a write, hence the rejectsWrites check. A variable property also gets its default
// element count back.
OfxStatus PropertySet::resetProperty(const char* name) {
  if (name == nullptr) return kOfxStatErrUnknown;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  if (it == props_.end()) return kOfxStatErrUnknown;
  if (it->second.rejectsWrites) return kOfxStatErrValue;
  it->second.reset();
  return kOfxStatOK;
}

OfxStatus PropertySet::dimension(const char* name, int* count) const {
  if (name == nullptr) return kOfxStatErrUnknown;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = props_.find(name);
  if (it == props_.end()) return kOfxStatErrUnknown;
  // Tested after the lookup, so an unknown name is reported first even when count is null.
  if (count == nullptr) return kOfxStatErrValue;
  *count = it->second.dimension();
  return kOfxStatOK;
}

}  // namespace host
}  // namespace ostrel
