/*
 * Turns the INDI client library's callbacks into a MountLink that callers can poll. Callbacks copy
 * each reported property into reported_ under mutex_, raise a counter and wake waiters; the
 * reading methods copy values out under the same mutex. Sending takes another path: it fetches the
 * library's own property, changes it and sends it while holding sending_. connectIndiServer hands
 * out a link only after its connection has succeeded.
 */
#include "mount/indi_link.h"

#include <baseclient.h>
#include <basedevice.h>
#include <indiproperty.h>
#include <indipropertynumber.h>
#include <indipropertyswitch.h>
#include <indipropertytext.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace cometpos::mount {

namespace {

PropertyState stateOf(IPState state) {
  switch (state) {
    case IPS_OK: return PropertyState::ok;
    case IPS_BUSY: return PropertyState::busy;
    case IPS_ALERT: return PropertyState::alert;
    default: return PropertyState::idle;
  }
}

// What the server last reported of one property.
struct Reported {
  INDI_PROPERTY_TYPE type = INDI_UNKNOWN;
  PropertyState state = PropertyState::idle;
  // Only the list that matches the type is filled; the other two stay empty.
  std::vector<std::pair<std::string, double>> numbers;
  std::vector<std::pair<std::string, bool>> switches;
  std::vector<std::pair<std::string, std::string>> texts;
};

class IndiLink final : public INDI::BaseClient, public MountLink {
 public:
  // Disconnects here, while the map and mutexes still exist, because the library's callbacks use
  // them. The base class's destructor would run after those members are gone.
  ~IndiLink() override { disconnectServer(); }

  std::vector<std::string> devices() override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [key, unused] : reported_) {
      // The map is sorted by device first, so a device's properties are neighbours and comparing
      // with the last name is enough to drop duplicates.
      if (names.empty() || names.back() != key.first) names.push_back(key.first);
    }
    return names;
  }

  std::optional<NumberValues> numbers(const std::string& device, const std::string& property) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = reported_.find({device, property});
    // A property of another type is reported as absent, not as an empty list.
    if (found == reported_.end() || found->second.type != INDI_NUMBER) return std::nullopt;
    // The values are copied while the lock is held, so a later report cannot change what the
    // caller holds.
    return NumberValues{found->second.state, found->second.numbers};
  }

  std::optional<SwitchValues> switches(const std::string& device, const std::string& property) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = reported_.find({device, property});
    if (found == reported_.end() || found->second.type != INDI_SWITCH) return std::nullopt;
    return SwitchValues{found->second.state, found->second.switches};
  }

  std::optional<std::string> text(const std::string& device, const std::string& property,
                                  const std::string& element) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = reported_.find({device, property});
    if (found == reported_.end() || found->second.type != INDI_TEXT) return std::nullopt;
    for (const auto& [name, value] : found->second.texts) {
      if (name == element) return value;
    }
    return std::nullopt;
  }

  bool sendNumbers(const std::string& device, const std::string& property,
                   const std::vector<std::pair<std::string, double>>& values) override {
    if (!isServerConnected()) return false;
    // Held from the lookup to the send, so that two callers setting the same property cannot mix
    // their values.
    std::lock_guard<std::mutex> lock(sending_);
    INDI::PropertyNumber numbers = getDevice(device.c_str()).getNumber(property.c_str());
    if (!numbers.isValid()) return false;
    // Elements not listed here keep the value the library holds for them and go out with the rest.
    for (const auto& [element, value] : values) {
      INDI::WidgetView<INumber>* widget = numbers.findWidgetByName(element.c_str());
      if (!widget) return false;
      widget->setValue(value);
    }
    sendNewNumber(numbers);
    return true;
  }

  bool sendSwitch(const std::string& device, const std::string& property, const std::string& element) override {
    if (!isServerConnected()) return false;
    std::lock_guard<std::mutex> lock(sending_);
    INDI::PropertySwitch switches = getDevice(device.c_str()).getSwitch(property.c_str());
    if (!switches.isValid()) return false;
    // Looked up before the reset, so an unknown element leaves the switches as they were.
    INDI::WidgetView<ISwitch>* on = switches.findWidgetByName(element.c_str());
    if (!on) return false;
    // The element alone on: a one-of-many switch sent with two on takes the first.
    switches.reset();
    on->setState(ISS_ON);
    sendNewSwitch(switches);
    return true;
  }

  bool connected() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // closed_ is never set back to false, so a link that has lost its server stays closed and a
    // new one must be made.
    return !closed_;
  }

  std::uint64_t reports() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return reportCount_;
  }

  std::uint64_t definitions() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts new definitions alone, whereas reportCount_ also rises with updates and removals.
    return definitionCount_;
  }

  void waitForReport(double seconds) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Read under the lock, so a report arriving from here on changes the count and ends the wait;
    // one that came before the call does not.
    const std::uint64_t before = reportCount_;
    // The wait releases mutex_, which lets keep store a report meanwhile. It ends on a report, on
    // the server's closing or when the time is up, and returns nothing to tell which: callers must
    // ask reports() or connected().
    reported_changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                               [&]() { return closed_ || reportCount_ != before; });
  }

 protected:
  void newProperty(INDI::Property property) override {
    // keep locks mutex_ itself and the mutex is not recursive, so it has to return before the lock
    // below is taken.
    keep(property);
    std::lock_guard<std::mutex> lock(mutex_);
    ++definitionCount_;
  }
  void updateProperty(INDI::Property property) override { keep(property); }
  void removeProperty(INDI::Property property) override {
    std::lock_guard<std::mutex> lock(mutex_);
    reported_.erase({property.getDeviceName(), property.getName()});
    // A removal counts as a report too, so that waiters wake and notice that the property is gone.
    ++reportCount_;
    reported_changed_.notify_all();
  }
  void serverDisconnected(int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // reported_ is left as it is, so the last values stay readable after the connection ends.
    closed_ = true;
    reported_changed_.notify_all();
  }

 private:
  // The property's values as they stand, copied on the library's thread.
  void keep(INDI::Property property) {
    // Filled before the lock is taken, so readers wait only for the move into the map.
    Reported reported;
    reported.type = property.getType();
    reported.state = stateOf(property.getState());
    switch (reported.type) {
      case INDI_NUMBER:
        for (const auto& widget : INDI::PropertyNumber(property)) reported.numbers.emplace_back(widget.getName(), widget.getValue());
        break;
      case INDI_SWITCH:
        for (const auto& widget : INDI::PropertySwitch(property)) {
          reported.switches.emplace_back(widget.getName(), widget.getState() == ISS_ON);
        }
        break;
      case INDI_TEXT:
        for (const auto& widget : INDI::PropertyText(property)) {
          // A null text is stored as an empty one, since a std::string must not be built from a
          // null pointer.
          reported.texts.emplace_back(widget.getName(), widget.getText() ? widget.getText() : "");
        }
        break;
      // Other types are kept with their type and state but no values: devices() still lists the
      // device, and the value readers return nothing.
      default: break;
    }
    const char* device = property.getDeviceName();
    const char* name = property.getName();
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the whole entry, so no element of an earlier report lingers.
    reported_[{device ? device : "", name ? name : ""}] = std::move(reported);
    ++reportCount_;
    reported_changed_.notify_all();
  }

  std::mutex mutex_;  // guards what follows
  std::map<std::pair<std::string, std::string>, Reported> reported_;  // by device and property
  std::uint64_t reportCount_ = 0;
  std::uint64_t definitionCount_ = 0;
  bool closed_ = false;
  std::condition_variable reported_changed_;
  // Separate from mutex_, so a send in progress does not hold up the callbacks or the readers.
  std::mutex sending_;  // one send at a time
};

}  // namespace

std::unique_ptr<MountLink> connectIndiServer(const std::string& host, int port, unsigned timeoutSeconds,
                                             std::string& problem) {
  auto link = std::make_unique<IndiLink>();
  link->setServer(host.c_str(), static_cast<unsigned>(port));
  // The second argument is the microseconds part of the timeout.
  link->setConnectionTimeout(timeoutSeconds, 0);
  if (!link->connectServer()) {
    // Written only on failure; after a success the caller's text is unchanged.
    problem = "no INDI server answers at " + host + ":" + std::to_string(port);
    return nullptr;
  }
  return link;
}

}  // namespace cometpos::mount

// INDI 1.9.9's client library leaves its devices' properties in a cycle of
// shared pointers when it is let go; the leak checker of a sanitized build
// is told so, for the program and the tests alike.
extern "C" const char* __lsan_default_suppressions() { return "leak:libindiclient.so\n"; }
// And says nothing of it on standard error (its lines are the program's).
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
