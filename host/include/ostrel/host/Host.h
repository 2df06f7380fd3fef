// The host: its descriptor properties, the suites it hands to plug-ins and
// the messages they send it. Several hosts may live in one process (tests
// make one per case); each plug-in call knows its host through its handles
// or, for the handle-less calls of the multi-thread suite, through the host
// whose action runs on the calling thread.
#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "ofxCore.h"
#include "ostrel/host/HostOptions.h"
#include "ostrel/host/PropertySet.h"

namespace ostrel {
namespace host {

// Every failure the host reports to its caller: the message names the file,
// plug-in, action or value at fault.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "kOfxStatErrValue" and the like; the number for codes the standard lacks.
std::string statusName(OfxStatus status);

struct HostMessage {
  std::string type;  // kOfxMessageError, ...
  std::string id;
  std::string text;
  bool persistent = false;
};

class MetalQueue;

class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const HostOptions& options() const { return options_; }
  PropertySet& props() { return props_; }
  OfxHost* ofxHost() { return &ofxHost_; }

  // What a plug-in's fetchSuite call gets: null for an unknown suite or
  // version and for one listed in HostOptions::missingSuites.
  const void* fetchSuite(const char* name, int version) const;

  // Worker threads the multi-thread suite runs (at least 1).
  unsigned cpuCount() const;

  std::vector<HostMessage> messages() const;
  void clearMessages();
  void addMessage(HostMessage message);
  // Lines also go to standard error when set (the command line sets it).
  void setEchoMessages(bool echo) { echoMessages_ = echo; }

  // The device and command queue of Metal renders, made on first use.
  MetalQueue& metalQueue();

  // The host behind the handle given to a plug-in, or null.
  static Host* fromHandle(OfxPropertySetHandle hostHandle);
  // The host whose action (or worker thread) runs on this thread, or null.
  static Host* current();

  // Marks the calling thread as working for `host` for its lifetime.
  class ThreadScope {
   public:
    explicit ThreadScope(Host* host);
    ~ThreadScope();
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;

   private:
    Host* previous_;
  };

 private:
  HostOptions options_;
  PropertySet props_;
  OfxHost ofxHost_;
  mutable std::mutex messageMutex_;
  std::vector<HostMessage> messages_;
  bool echoMessages_ = false;
  std::mutex metalMutex_;
  std::unique_ptr<MetalQueue> metal_;
};

}  // namespace host
}  // namespace ostrel
