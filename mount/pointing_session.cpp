/*
 * Runs one session with a mount: finds the telescope, connects it, settles on a site, slews to the
 * comet and, if asked, follows it until something ends the run. The steps of Pointing must run in
 * that order, because the device, the site and the connected flag set early are read by the later
 * ones. Nothing is called back: the steps poll the link's latest reports until a condition holds
 * or time runs out. Steps before tracking return a problem text or nothing, and the first problem
 * becomes a diagnostic line and exit status 1. In a dry run the two setters print values instead
 * of sending them.
 */
#include "mount/pointing_session.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "calendar/civil_date.h"
#include "text/number_format.h"
#include "text/printable.h"

namespace cometpos::mount {

namespace {

// The property names of INDI's telescopes.
const std::string kConnection = "CONNECTION", kDriverInfo = "DRIVER_INFO", kEquatorial = "EQUATORIAL_EOD_COORD",
                  kOnCoordSet = "ON_COORD_SET", kGeographic = "GEOGRAPHIC_COORD", kPark = "TELESCOPE_PARK",
                  kAbort = "TELESCOPE_ABORT_MOTION", kTrackMode = "TELESCOPE_TRACK_MODE",
                  kTrackRate = "TELESCOPE_TRACK_RATE", kTrackState = "TELESCOPE_TRACK_STATE",
                  kPierSide = "TELESCOPE_PIER_SIDE";

// How long a device may take to report a value it was sent.
constexpr double kConfirmSeconds = 10.0;
// How far apart the places of the rates' difference are, seconds on either side.
constexpr double kRateHalfSpanSeconds = 30.0;
// A slew whose mount reports its place this close to the target has ended
// even when its Busy state came and went between two reports.
constexpr double kArrivedArcsec = 60.0;

std::string fixed(double value, int decimals) {
  char text[kFixedTextSize];
  return std::string(text, formatFixed(value, decimals, text));
}

std::string signedFixed(double value, int decimals) {
  const std::string text = fixed(value, decimals);
  // The sign is read from the finished text, not from the value, so the two cannot disagree.
  return text.front() == '-' ? text : "+" + text;
}

// "2027-01-04 20:30:15 UT" of seconds of UTC from 1970.
std::string utcText(double unixSeconds) {
  char text[32];
  // The seconds become a day count shifted by kUnixEpochDay, with the time of day as its fraction.
  const std::size_t length = formatIsoSecond(unixSeconds / 86400.0 + static_cast<double>(kUnixEpochDay), ' ', text);
  return std::string(text, length) + " UT";
}

// A device's name in a message: between quotes, control characters replaced.
std::string quotedName(std::string_view name, std::size_t limit = 200) {
  std::string text(1, '\'');
  text += quotedText(name, limit);
  text += '\'';
  return text;
}

std::string placeText(double raHours, double decDeg) {
  return "RA " + fixed(raHours, 6) + " h, Dec " + signedFixed(decDeg, 5) + "\u00B0";
}

// The work of one run: the link, what it was asked, and what it learnt.
class Pointing {
 public:
  Pointing(MountLink& link, const PointingSettings& settings, const PointingHooks& hooks, std::ostream& out,
           std::ostream& diagnostics)
      : link_(link), settings_(settings), hooks_(hooks), out_(out), diagnostics_(diagnostics) {}

  int run();

 private:
  // One line on standard error; gives the exit status 1.
  int fail(const std::string& message) {
    diagnostics_ << "cometpos: " << message << '\n';
    return 1;
  }
  // Waits for reports until `done` holds, for at most `seconds`; false when it does not.
  template <typename Done>
  bool waitUntil(double seconds, Done done) {
    // The condition is tested before the link and the clock, so one that already holds succeeds
    // even with no time left or the link down. True therefore does not prove the link is up;
    // callers check that themselves.
    const double end = hooks_.now() + seconds;
    while (!done()) {
      if (!link_.connected() || hooks_.now() >= end) return false;
      // Slices of at most 0.25 s let the condition, the clock and the link be looked at again even
      // when no report comes.
      link_.waitForReport(std::min(0.25, std::max(0.0, end - hooks_.now())));
    }
    return true;
  }
  // Waits for the server's definitions of properties to pause for half a
  // second (at most devicesWaitSeconds): a device's properties come one
  // after another, and what is read must not be what has not come yet.
  void settle() {
    const double end = hooks_.now() + settings_.devicesWaitSeconds;
    // Definitions are counted, not reports, so a mount that keeps reporting its position does not
    // prolong the wait. With 12 at first and 15 half a second later, another half second is
    // waited; 15 again ends it.
    for (std::uint64_t last = link_.definitions(); link_.connected() && hooks_.now() < end;) {
      const double quiet = hooks_.now() + 0.5;
      while (link_.connected() && hooks_.now() < quiet) link_.waitForReport(quiet - hooks_.now());
      const std::uint64_t now = link_.definitions();
      if (now == last) return;
      last = now;
    }
  }
  // The stop flag is optional; without one the run ends by its other conditions.
  bool stopAsked() const { return hooks_.stop && *hooks_.stop != 0; }
  std::string shownDevice() const { return quotedName(device_); }
  std::string lost() const { return "the INDI server closed the connection (" + shownDevice() + ")"; }

  // Sending, or with --dry-run its lines. With `confirm` the device must
  // then report the values, its state not Alert, within kConfirmSeconds
  // (the slew, the connection and the unpark wait in their own ways).
  bool setNumbers(const std::string& property, const std::vector<std::pair<std::string, double>>& values,
                  bool confirm = true) {
    // A dry run answers true without asking the device, so the callers carry on and print the rest
    // of the sequence.
    if (settings_.dryRun) {
      for (const auto& [element, value] : values) {
        out_ << printableText(device_) << '.' << property << '.' << element << '=' << fixed(value, 8) << '\n';
      }
      return true;
    }
    if (!link_.sendNumbers(device_, property, values)) return false;
    // The check has three answers: false for a refusal, which ends the wait at once, nothing for
    // "not yet", and true once each value sent has been reported back. A property that has
    // disappeared counts as a refusal.
    return !confirm || confirmed([&]() -> std::optional<bool> {
      const std::optional<NumberValues> now = link_.numbers(device_, property);
      if (!now || now->state == PropertyState::alert) return false;
      for (const auto& [element, value] : values) {
        const std::optional<double> reported = (*now)[element];
        // The tolerance is absolute up to 1 and relative above it: 1e-6 for a value of 0.5, about
        // 1.5e-5 for 15.04. A reported NaN fails the comparison and keeps the wait going.
        if (!reported || !(std::fabs(*reported - value) <= 1e-6 * std::fmax(1.0, std::fabs(value)))) return std::nullopt;
      }
      return true;
    });
  }
  bool setSwitch(const std::string& property, const std::string& element, bool confirm = true) {
    if (settings_.dryRun) {
      out_ << printableText(device_) << '.' << property << '.' << element << "=On\n";
      return true;
    }
    if (!link_.sendSwitch(device_, property, element)) return false;
    return !confirm || confirmed([&]() -> std::optional<bool> {
      const std::optional<SwitchValues> now = link_.switches(device_, property);
      if (!now || now->state == PropertyState::alert) return false;
      // Busy is how a mount says it tracks (TELESCOPE_TRACK_STATE).
      return now->isOn(element) ? std::optional(true) : std::nullopt;
    });
  }
  // The answer of `check` once it has one (false: refused), false when it has none in time.
  template <typename Check>
  bool confirmed(Check check) {
    std::optional<bool> answer;
    // The wait ends on either answer, not just on true. A timeout and a lost link leave the answer
    // empty and come out as false, so a caller that wants to tell them from a refusal must look at
    // the link.
    waitUntil(kConfirmSeconds, [&]() { return (answer = check()).has_value(); });
    return answer.value_or(false);
  }

  std::optional<std::string> findDevice();
  std::optional<std::string> connectDevice();
  std::optional<std::string> chooseSite();
  std::optional<std::string> mountPlace(double& raHours, double& decDeg);
  PierSide pierSide();
  // Reads site_, so it has a meaning only after chooseSite has succeeded.
  std::optional<PointingPlace> placeAt(double unixSeconds) { return hooks_.placeAt(site_, unixSeconds); }
  // The goto to the comet's place at the next whole second once the mount
  // is ready for it (unparked, tracking); `moment` the instant it was for.
  std::optional<std::string> slew(bool first, double& moment);
  int track();

  MountLink& link_;
  const PointingSettings& settings_;
  const PointingHooks& hooks_;
  std::ostream& out_;
  std::ostream& diagnostics_;
  std::string device_;
  Site site_;
  // Still false after connectDevice only in a dry run, because a real run that could not connect
  // has already ended.
  bool connectedHere_ = false;  // --dry-run with a device not connected: its properties are not known
};

std::optional<std::string> Pointing::findDevice() {
  // A missing or malformed interface text counts as no telescope. Testing the bit rather than the
  // whole number admits a driver with several interfaces: 5 passes, 4 does not.
  const auto telescope = [this](const std::string& name) {
    const std::optional<std::string> interfaces = link_.text(name, kDriverInfo, "DRIVER_INTERFACE");
    const std::optional<unsigned long> bits = interfaces ? deviceInterfaces(*interfaces) : std::nullopt;
    return bits && (*bits & kTelescopeInterface) != 0;
  };
  std::vector<std::string> seen;
  // Devices are announced over time, so the list is fetched anew on each pass; the last one
  // fetched also serves the error message below.
  const bool found = waitUntil(settings_.devicesWaitSeconds, [&]() {
    seen = link_.devices();
    for (const std::string& name : seen) {
      if (!isDeviceName(name)) continue;
      // Without a requested name the first telescope in the link's order is taken; with one, the
      // name alone decides here and the interface is tested after the wait.
      if (settings_.device.empty() ? telescope(name) : name == settings_.device) {
        device_ = name;
        return true;
      }
    }
    return false;
  });
  if (!link_.connected()) return std::string("the INDI server closed the connection");
  if (found) {
    if (!telescope(device_)) return "the device " + shownDevice() + " is no telescope (its DRIVER_INTERFACE)";
    return std::nullopt;
  }
  std::string names;
  // The server decides how many names there are and how long, so the message takes ten at most,
  // each with a limit of 64.
  for (std::size_t i = 0; i < seen.size() && i < 10; ++i) names += (i ? ", " : "") + quotedName(seen[i], 64);
  const std::string which = settings_.device.empty() ? std::string("no telescope device")
                                                     : "no device " + quotedName(settings_.device);
  return which + " on the INDI server" + (seen.empty() ? std::string(" (it has no device)") : " (its devices: " + names + ")");
}

std::optional<std::string> Pointing::connectDevice() {
  const std::optional<SwitchValues> connection = link_.switches(device_, kConnection);
  // CONNECT being on is not enough: the coordinates property must be there too, since later steps
  // read the mount's place from it.
  if (connection && connection->isOn("CONNECT") && link_.numbers(device_, kEquatorial)) {
    connectedHere_ = true;
    return std::nullopt;
  }
  if (!connection || !connection->has("CONNECT")) return "the device " + shownDevice() + " has no CONNECTION switch";
  // Not confirmed here, because connecting may take longer than kConfirmSeconds; the wait below
  // has the longer slew timeout.
  if (!setSwitch(kConnection, "CONNECT", false)) return "the device " + shownDevice() + " refused CONNECTION";
  if (settings_.dryRun) return std::nullopt;  // not connected: what it would be told from here on
  // An Alert ends this wait as well, so a refusal is told at once instead of after the timeout.
  // That is why the state is read again afterwards, and why the lost link is ruled out first.
  const bool up = waitUntil(static_cast<double>(settings_.slewTimeoutSeconds), [this]() {
    const std::optional<SwitchValues> now = link_.switches(device_, kConnection);
    return now && (now->state == PropertyState::alert ||
                   (now->isOn("CONNECT") && link_.numbers(device_, kEquatorial).has_value()));
  });
  if (!link_.connected()) return lost();
  const std::optional<SwitchValues> now = link_.switches(device_, kConnection);
  if (now && now->state == PropertyState::alert) return "the device " + shownDevice() + " refused to connect";
  if (!up) {
    return "the device " + shownDevice() + " did not connect within " + fixed(settings_.slewTimeoutSeconds, 0) +
           " s (--timeout)";
  }
  connectedHere_ = true;
  return std::nullopt;
}

std::optional<std::string> Pointing::chooseSite() {
  std::optional<Site> mountSite;
  const std::optional<NumberValues> coordinates = link_.numbers(device_, kGeographic);
  if (coordinates) {
    const auto lat = (*coordinates)["LAT"], lon = (*coordinates)["LONG"], elevation = (*coordinates)["ELEV"];
    // mountSite stays empty both when an element is missing and when a value is out of range; the
    // messages at the end tell these from a missing property.
    if (lat && lon && elevation) mountSite = deviceSite(*lat, *lon, *elevation);
  }
  // A site from the settings wins, and the mount's own then serves just for the warning. A mount
  // with no usable site is no obstacle in this case.
  if (settings_.site) {
    site_ = *settings_.site;
    if (mountSite && sitesDiffer(*mountSite, site_)) {
      diagnostics_ << "cometpos: the mount's site (GEOGRAPHIC_COORD " << signedFixed(mountSite->latitudeRad * ERFA_DR2D, 4)
                   << "\u00B0, " << signedFixed(mountSite->longitudeEastRad * ERFA_DR2D, 4) << "\u00B0, "
                   << fixed(mountSite->heightM, 0) << " m) differs from --site: --site is used\n";
    }
    return std::nullopt;
  }
  if (!connectedHere_) return "the site of a device not yet connected is not known: --site gives one";
  if (!coordinates) return "the mount has no site (GEOGRAPHIC_COORD): --site gives one";
  if (!mountSite) return "the mount's site (GEOGRAPHIC_COORD) is not a place on the Earth: --site gives one";
  site_ = *mountSite;
  return std::nullopt;
}

// The two outputs are written only when both values pass their checks, so a caller never gets half
// a place. An RA reported as 24 h arrives as 0.
std::optional<std::string> Pointing::mountPlace(double& raHours, double& decDeg) {
  const std::optional<NumberValues> place = link_.numbers(device_, kEquatorial);
  const std::optional<double> ra = place ? (*place)["RA"] : std::nullopt, dec = place ? (*place)["DEC"] : std::nullopt;
  const std::optional<double> checkedRa = ra ? deviceRaHours(*ra) : std::nullopt;
  const std::optional<double> checkedDec = dec ? deviceDecDeg(*dec) : std::nullopt;
  if (!checkedRa || !checkedDec) return "the mount reports no place of RA 0 to 24 h and Dec -90 to 90\u00B0 (" + kEquatorial + ")";
  raHours = *checkedRa;
  decDeg = *checkedDec;
  return std::nullopt;
}

// West is tested first and so wins if both are on. A missing property or neither switch on gives
// unknown, for which mountRates leaves the Dec rate as it is.
PierSide Pointing::pierSide() {
  const std::optional<SwitchValues> side = link_.switches(device_, kPierSide);
  if (!side) return PierSide::unknown;
  if (side->isOn("PIER_WEST")) return PierSide::west;
  if (side->isOn("PIER_EAST")) return PierSide::east;
  return PierSide::unknown;
}

// `first` marks the opening goto, which also unparks the mount and sets its coordinate mode and
// tracking; a recentring goto skips that. On success the mount has ended its slew, or in a dry run
// the values have been printed.
std::optional<std::string> Pointing::slew(bool first, double& moment) {
  // The safety rules first, before anything is sent; again for the moment
  // of the slew once the mount is ready for it.
  const auto placeFor = [&](double at, std::optional<PointingPlace>& place) -> std::optional<std::string> {
    place = placeAt(at);
    if (!place) return std::string("the comet has no place now (its orbit or its integration gives none)");
    if (std::optional<std::string> refusal = pointingRefusal(*place, settings_.limits)) {
      return *refusal + (first ? ": the mount is not moved" : ": no new goto");
    }
    return std::nullopt;
  };
  std::optional<PointingPlace> target;
  if (std::optional<std::string> problem = placeFor(hooks_.now(), target)) return problem;
  // In a dry run with an unconnected device the park state is unknown, so parking is not
  // considered.
  if (first && connectedHere_) {
    const std::optional<SwitchValues> park = link_.switches(device_, kPark);
    if (park && park->isOn("PARK")) {
      if (!settings_.unpark) return "the mount is parked: --unpark unparks it";
      // Unparking may move the mount for longer than kConfirmSeconds, so it gets its own wait with
      // the slew timeout.
      if (!setSwitch(kPark, "UNPARK", false)) return "the mount refused TELESCOPE_PARK (UNPARK)";
      if (!settings_.dryRun) {
        const bool unparked = waitUntil(static_cast<double>(settings_.slewTimeoutSeconds), [this]() {
          // PARK going off is not enough while the state is Busy, since the mount may still be
          // moving. A property that has vanished ends the wait and is not held to be a failure
          // below.
          const std::optional<SwitchValues> now = link_.switches(device_, kPark);
          return !now || now->state == PropertyState::alert || (!now->isOn("PARK") && now->state != PropertyState::busy);
        });
        const std::optional<SwitchValues> now = link_.switches(device_, kPark);
        if (!link_.connected()) return lost();
        if (!unparked || (now && (now->state == PropertyState::alert || now->isOn("PARK")))) {
          return "the mount did not unpark within " + fixed(settings_.slewTimeoutSeconds, 0) + " s (--timeout)";
        }
      }
    }
  }
  if (first) {
    const std::optional<SwitchValues> onSet = link_.switches(device_, kOnCoordSet);
    if (connectedHere_ && (!onSet || !onSet->has("TRACK"))) return "the mount has no ON_COORD_SET switch with TRACK";
    // The mode decides what the mount does with coordinates it receives: with TRACK it goes there
    // and keeps tracking, whereas with SYNC it would take them as its present position and not
    // move. It must therefore be set before the goto.
    if ((!onSet || !onSet->isOn("TRACK")) && !setSwitch(kOnCoordSet, "TRACK")) return "the mount refused ON_COORD_SET";
    // Tracking on before the slew: a mount that starts tracking only as
    // the slew ends (the simulator) would otherwise fall behind by the time
    // the slew took.
    const std::optional<SwitchValues> tracking = link_.switches(device_, kTrackState);
    // A mount without a TRACK_ON switch is left as it is.
    if (tracking && tracking->has("TRACK_ON") && !tracking->isOn("TRACK_ON")) {
      if (!setSwitch(kTrackState, "TRACK_ON")) return link_.connected() ? "the mount refused " + kTrackState : lost();
    }
  }
  if (connectedHere_ && !link_.numbers(device_, kEquatorial)) return "the mount has no " + kEquatorial;
  // At 100.3 this gives 101, and at exactly 100.0 also 101, so the moment is still ahead and the
  // printed second is exact.
  moment = std::floor(hooks_.now()) + 1.0;
  if (std::optional<std::string> problem = placeFor(moment, target)) return problem;
  out_ << "slewing " << printableText(device_) << " to " << printableText(settings_.cometName) << " for "
       << utcText(moment) << ": " << placeText(target->raHours, target->decDeg) << " (apparent, of date), alt "
       << fixed(target->altitudeDeg, 1) << "\u00B0, az " << fixed(target->azimuthDeg, 1) << "\u00B0" << std::endl;
  // Sent at the moment it was computed for.
  while (hooks_.now() < moment) {
    // Short sleeps leave it to hooks_.now to say when the moment has come, and a remainder that
    // has just turned negative makes the sleep return at once.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(0.05, moment - hooks_.now())));
  }
  // Taken before the send, so that a report arriving while it is under way counts as new.
  const std::uint64_t reportsBefore = link_.reports();
  // Not confirmed, because on the way the mount reports places that do not match the target,
  // possibly for longer than kConfirmSeconds.
  if (!setNumbers(kEquatorial, {{"RA", target->raHours}, {"DEC", target->decDeg}}, false)) {
    return "the mount refused " + kEquatorial;
  }
  if (settings_.dryRun) return std::nullopt;
  bool busySeen = false;
  // The slew is over when Busy has been seen and is gone. If Busy was never seen, a place near the
  // target has to do: 30″ away ends the wait, 90″ does not. Alert or a missing property ends it
  // too and is sorted out below.
  const bool ended = waitUntil(static_cast<double>(settings_.slewTimeoutSeconds), [&]() {
    const std::optional<NumberValues> place = link_.numbers(device_, kEquatorial);
    if (!place || place->state == PropertyState::alert) return true;
    if (place->state == PropertyState::busy) {
      busySeen = true;
      return false;
    }
    if (busySeen) return true;
    double ra = 0.0, dec = 0.0;
    // A recentring goto may start just 25″ from its target, within kArrivedArcsec; without the
    // report count, the place known before the send would end the wait at once. mountPlace returns
    // a problem, so its negation means the place is good.
    return link_.reports() > reportsBefore && !mountPlace(ra, dec) &&
           separationArcsec(ra, dec, target->raHours, target->decDeg) < kArrivedArcsec;
  });
  if (!link_.connected()) return lost();
  const std::optional<NumberValues> place = link_.numbers(device_, kEquatorial);
  if (!place || place->state == PropertyState::alert) return "the mount refused the slew (" + kEquatorial + ")";
  if (!ended) {
    // Sent straight through the link and not confirmed; whether it could be sent picks the
    // wording.
    const bool aborted = link_.sendSwitch(device_, kAbort, "ABORT");
    return "the slew did not end within " + fixed(settings_.slewTimeoutSeconds, 0) + " s (--timeout): " +
           (aborted ? "the mount was stopped" : "the mount could not be told to stop");
  }
  double ra = 0.0, dec = 0.0;
  if (std::optional<std::string> problem = mountPlace(ra, dec)) return problem;
  const double now = hooks_.now();
  // The comet has moved on during the slew, so the distance is measured to its place now, not to
  // the target. If it has no place, the distance is just left out.
  const std::optional<PointingPlace> comet = placeAt(now);
  out_ << "slew ended " << utcText(now) << ": the mount at " << placeText(ra, dec);
  if (comet) out_ << ", " << fixed(separationArcsec(ra, dec, comet->raHours, comet->decDeg), 1) << "\u2033 from the comet";
  out_ << std::endl;
  return std::nullopt;
}

int Pointing::track() {
  const std::optional<SwitchValues> modes = link_.switches(device_, kTrackMode);
  // A dry run on an unconnected device assumes custom rates, so that their lines are printed.
  const bool custom = (modes && modes->has("TRACK_CUSTOM") && link_.numbers(device_, kTrackRate)) || !connectedHere_;
  if (!custom) {
    diagnostics_ << "cometpos: the mount offers no custom tracking rates (TELESCOPE_TRACK_MODE TRACK_CUSTOM): "
                    "new gotos keep it on the comet\n";
  }
  const double start = hooks_.now();
  // The first everyMinutes count from the start of tracking, later ones from the moment of the
  // last goto.
  double lastGoto = start;
  bool customSet = false;
  // NaN makes the comparison with the first rates fail, so the first pass sends them whatever they
  // are.
  AxisRates sent{std::nan(""), std::nan("")};
  std::string ending;
  int status = 0;
  for (;;) {
    const double now = hooks_.now();
    // The outer two places give the rates over 60 s, the middle one the limits and the present
    // error, and `next` the error expected at the coming update.
    const std::optional<PointingPlace> before = placeAt(now - kRateHalfSpanSeconds);
    const std::optional<PointingPlace> comet = placeAt(now);
    const std::optional<PointingPlace> after = placeAt(now + kRateHalfSpanSeconds);
    const std::optional<PointingPlace> next = placeAt(now + settings_.updateSeconds);
    if (!before || !comet || !after || !next) {
      status = fail("the comet has no place now (its orbit or its integration gives none): tracking ends");
      break;
    }
    // Setting below the limit is a normal end with status 0; coming too near the Sun is a failure
    // with status 1.
    if (comet->altitudeDeg < settings_.limits.minAltitudeDeg) {
      ending = "the comet has set below --min-alt " + fixed(settings_.limits.minAltitudeDeg, 1) + "\u00B0";
      break;
    }
    if (comet->sunSeparationDeg < settings_.limits.sunKeepoutDeg) {
      status = fail("the comet has come inside --sun-keepout: tracking ends");
      break;
    }
    const AxisRates sky = placeRates(*before, *after, 2.0 * kRateHalfSpanSeconds);
    // The pier side is read on each pass because a recentring goto can take the tube across, which
    // reverses the Dec rate. The sky rates stay unreversed for the prediction.
    const AxisRates rates = mountRates(sky, pierSide());
    if (custom) {
      // The mode is switched once, on the first pass and before any rates are sent.
      if (!customSet && !setSwitch(kTrackMode, "TRACK_CUSTOM")) {
        status = fail("the mount refused " + kTrackMode + " TRACK_CUSTOM");
        break;
      }
      if (!customSet) {
        const std::optional<SwitchValues> state = link_.switches(device_, kTrackState);
        if (state && !state->isOn("TRACK_ON") && !setSwitch(kTrackState, "TRACK_ON")) {
          status = fail("the mount refused " + kTrackState);
          break;
        }
      }
      // Set before the rates go out, so that the return to sidereal tracking after the loop is
      // made even if they are refused.
      customSet = true;
      // Changes under 1e-4 arc-seconds per second on both axes are not sent; over 60 s they add up
      // to less than 0.006″ on either. The comparison is with the rates last sent, so slow drifts
      // still add up to a new send.
      if (!(std::fabs(rates.ra - sent.ra) < 1e-4 && std::fabs(rates.dec - sent.dec) < 1e-4)) {
        if (!setNumbers(kTrackRate, {{"TRACK_RATE_RA", rates.ra}, {"TRACK_RATE_DE", rates.dec}})) {
          status = fail("the mount refused " + kTrackRate);
          break;
        }
        sent = rates;
      }
    }
    if (settings_.dryRun) break;  // the first update's values tell what it would do
    double ra = 0.0, dec = 0.0;
    if (std::optional<std::string> problem = mountPlace(ra, dec)) {
      status = fail(*problem);
      break;
    }
    const double error = separationArcsec(ra, dec, comet->raHours, comet->decDeg);
    // Without custom rates the mount stays put on the sky. A comet moving 0.5″/s with updates
    // every 60 s is then predicted 30″ off even if centred now, which passes a limit of 20″ and
    // brings a goto before the error has grown.
    const double predicted = predictedErrorArcsec(ra, dec, custom ? sky : AxisRates{}, settings_.updateSeconds, *next);
    const Recentre decision = recentreDecision(predicted, (now - lastGoto) / 60.0, settings_.recentre);
    out_ << utcText(now) << "  " << placeText(comet->raHours, comet->decDeg) << "  rates RA " << fixed(rates.ra, 5)
         << " Dec " << signedFixed(rates.dec, 5) << " \u2033/s  error " << fixed(error, 1) << "\u2033";
    if (decision == Recentre::error) out_ << ", recentring (" << fixed(predicted, 1) << "\u2033 predicted)";
    if (decision == Recentre::due) out_ << ", recentring (" << fixed(settings_.recentre.everyMinutes, 2) << " min)";
    out_ << std::endl;
    if (decision != Recentre::no) {
      double moment = 0.0;
      if (std::optional<std::string> problem = slew(false, moment)) {
        status = fail(*problem);
        break;
      }
      lastGoto = moment;
    }
    // Until the next update, the end of --for or a signal.
    const double wake = hooks_.now() + settings_.updateSeconds;
    bool over = false;
    while (hooks_.now() < wake) {
      // Looked at before the time limit, so a stop that coincides with it is the ending reported.
      if (stopAsked()) {
        ending = "asked to stop";
        over = true;
        break;
      }
      if (settings_.forSeconds && hooks_.now() >= start + *settings_.forSeconds) {
        ending = "--for has passed";
        over = true;
        break;
      }
      if (!link_.connected()) {
        over = true;
        break;
      }
      // At most 0.2 s per wait, so a stop request or the end of the run is noticed soon even from
      // a silent mount.
      link_.waitForReport(0.2);
    }
    // Tested outside the loop because the link can also drop during its last wait; a lost link is
    // a failure even when a stop was asked for at the same time.
    if (!link_.connected()) {
      status = fail(lost());
      break;
    }
    if (over) break;
  }
  // The mount left tracking at the sidereal rate.
  if (customSet && link_.connected() && !setSwitch(kTrackMode, "TRACK_SIDEREAL")) {
    // Gives status 1 even after a normal ending and skips the closing line, whose statement about
    // sidereal tracking would not hold.
    return fail("the mount refused " + kTrackMode + " TRACK_SIDEREAL: it may still track at the comet's rates");
  }
  // Failures have already printed their own line, and neither they nor a dry run set `ending`.
  if (status == 0 && !settings_.dryRun) {
    out_ << "tracking ends " << utcText(hooks_.now()) << ": " << ending << "; the mount tracks at the sidereal rate"
         << std::endl;
  }
  return status;
}

// A failing step ends the run before the next one starts, so nothing is sent to a device that was
// not found or for a site that is not known.
int Pointing::run() {
  if (std::optional<std::string> problem = findDevice()) return fail(*problem);
  settle();
  if (std::optional<std::string> problem = connectDevice()) return fail(*problem);
  // Connecting makes a driver define more properties, and the coordinates that end connectDevice's
  // wait may come before the site or the park switch. Without this second pause those could be
  // taken for missing.
  settle();
  if (std::optional<std::string> problem = chooseSite()) return fail(*problem);
  // The comet's place once before the first goto: its motion's first date
  // can take a while, and the goto's moment must not pass in it.
  if (!placeAt(hooks_.now())) return fail("the comet has no place now (its orbit or its integration gives none)");
  double moment = 0.0;
  if (std::optional<std::string> problem = slew(true, moment)) return fail(*problem);
  return settings_.track ? track() : 0;
}

}  // namespace

int runPointing(MountLink& link, const PointingSettings& settings, const PointingHooks& hooks, std::ostream& out,
                std::ostream& diagnostics) {
  // The object lives just for this call, which lets it hold its arguments by reference.
  return Pointing(link, settings, hooks, out, diagnostics).run();
}

}  // namespace cometpos::mount
