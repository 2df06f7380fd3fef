/*
 * Turns the printf-style messages of plug-ins into HostMessage records and adds them to a host.
 * Both posting entry points gather their variable arguments and hand them to post(), which finds
 * the host, builds the record and chooses the reply; the persistent flag is what tells their
 * records apart. The V1 and V2 tables share the same message function.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Suites.h"
#include "ostrel/host/Effect.h"
#include "ostrel/host/Host.h"

namespace ostrel {
namespace host {

namespace {

std::string formatMessage(const char* format, va_list ap) {
  if (format == nullptr) return "";
  va_list copy;
  // Measuring uses up a va_list, so the first pass runs on a copy and leaves `ap` for the second.
  // For "abc" n is 3, the buffer holds 4 with the terminator, and the string takes 3.
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return "";
  std::vector<char> text(static_cast<size_t>(n) + 1u);
  std::vsnprintf(text.data(), text.size(), format, ap);
  return std::string(text.data(), static_cast<size_t>(n));
}

// A handle that names no live effect, null included, falls back to the current host.
Host* hostFor(void* handle) {
  if (Effect* e = Effect::fromHandle(handle)) return &e->host();
  return Host::current();
}

OfxStatus post(void* handle, const char* type, const char* id, const char* format, va_list ap,
               bool persistent) {
  Host* host = hostFor(handle);
  if (host == nullptr) return kOfxStatErrBadHandle;
  if (type == nullptr) return kOfxStatErrValue;
  HostMessage m;
  m.type = type;
  m.id = id ? id : "";
  m.text = formatMessage(format, ap);
  m.persistent = persistent;
  host->addMessage(std::move(m));
  // Nobody is there to answer a question: the cautious answer is no.
  if (std::strcmp(type, kOfxMessageQuestion) == 0) return kOfxStatReplyNo;
  return kOfxStatOK;
}

OfxStatus message(void* handle, const char* type, const char* id, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const OfxStatus st = post(handle, type, id, format, ap, false);
  va_end(ap);
  return st;
}

OfxStatus setPersistentMessage(void* handle, const char* type, const char* id, const char* format,
                               ...) {
  va_list ap;
  va_start(ap, format);
  const OfxStatus st = post(handle, type, id, format, ap, true);
  va_end(ap);
  return st;
}

OfxStatus clearPersistentMessage(void* handle) {
  return hostFor(handle) != nullptr ? kOfxStatOK : kOfxStatErrBadHandle;
}

const OfxMessageSuiteV1 kSuiteV1 = {message};
const OfxMessageSuiteV2 kSuiteV2 = {message, setPersistentMessage, clearPersistentMessage};

}  // namespace

const OfxMessageSuiteV1* messageSuiteV1() { return &kSuiteV1; }
const OfxMessageSuiteV2* messageSuiteV2() { return &kSuiteV2; }

}  // namespace host
}  // namespace ostrel
