// What the pointing needs of a connection to a mount's server: the devices,
// their properties as last reported, and sending new values. The INDI
// client (mount/indi_link.h) is one; a test's table of properties another.
// Names and values are the device's, untrusted: the caller checks them
// (mount/pointing_rules.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cometpos::mount {

// A property's state as the device reports it.
enum class PropertyState { idle, ok, busy, alert };

// A number property's values, element by element, and its state.
struct NumberValues {
  PropertyState state = PropertyState::idle;
  std::vector<std::pair<std::string, double>> elements;
  // The element's value, or nothing when the property has no such element.
  std::optional<double> operator[](const std::string& name) const {
    for (const auto& [element, value] : elements) {
      if (element == name) return value;
    }
    return std::nullopt;
  }
};

// A switch property's elements, on or off, and its state.
struct SwitchValues {
  PropertyState state = PropertyState::idle;
  std::vector<std::pair<std::string, bool>> elements;
  bool has(const std::string& name) const {
    for (const auto& element : elements) {
      if (element.first == name) return true;
    }
    return false;
  }
  bool isOn(const std::string& name) const {
    for (const auto& [element, on] : elements) {
      if (element == name) return on;
    }
    return false;
  }
};

class MountLink {
 public:
  virtual ~MountLink() = default;
  // The names of the devices the server has announced.
  virtual std::vector<std::string> devices() = 0;
  // A property as last reported, or nothing when the device has none of that name and kind.
  virtual std::optional<NumberValues> numbers(const std::string& device, const std::string& property) = 0;
  virtual std::optional<SwitchValues> switches(const std::string& device, const std::string& property) = 0;
  virtual std::optional<std::string> text(const std::string& device, const std::string& property,
                                          const std::string& element) = 0;
  // Sends new values of some of a number property's elements (the others
  // keep theirs); false when the property is not there or the link is down.
  virtual bool sendNumbers(const std::string& device, const std::string& property,
                           const std::vector<std::pair<std::string, double>>& values) = 0;
  // Turns the switch's element on (the others of a one-of-many off).
  virtual bool sendSwitch(const std::string& device, const std::string& property, const std::string& element) = 0;
  // The server is still connected.
  virtual bool connected() = 0;
  // How many reports have come from the server so far.
  virtual std::uint64_t reports() = 0;
  // How many of them defined a property (a device's properties are defined
  // one after another as it appears or connects).
  virtual std::uint64_t definitions() = 0;
  // Waits up to `seconds` for a report to come (or the connection to end).
  virtual void waitForReport(double seconds) = 0;
};

}  // namespace cometpos::mount
