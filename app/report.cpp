/*
 * Rounds a sky position to the digits shown and writes it to two channels, the console and the
 * printer. printPositionReport formats each angle once and passes the same parts to both, so the
 * two copies cannot differ in rounding. The small writers start at the column where the channel
 * stands, so the printer is tabbed to its margin first while the console lines begin at the left
 * edge. printElementListing writes to the printer alone.
 */
#include "app/report.h"

#include "runtime/facilities.h"

namespace cometpos {

RightAscensionParts formatRightAscension(float rightAscension) {
  // Adding half of the last digit shown and then cutting off rounds to the nearest tenth. Doing it
  // before the split lets the carry reach the hours: 5.9995 h becomes 6.00033, so 6 hours and 0.02
  // minutes, cut to 0.0, and not 5 hours 60.0. Nothing wraps at 24: 23.9999 h gives 24 hours 0.0
  // minutes.
  const float rounded = rightAscension + 0.00083333335f;  // a twentieth of a minute
  RightAscensionParts parts;
  parts.hours = floorOf(rounded);
  const float minutes = (rounded - parts.hours) * 60.0f;
  parts.minutes = floorOf(minutes * 10.0f) / 10.0f;
  return parts;
}

DeclinationParts formatDeclination(float declination) {
  // The sign is taken from the unrounded value and kept apart as text, because a number could not
  // show it when the degrees are 0: -0.5 gives "-", 0 degrees and 30 arc-minutes.
  const float sign = signOf(declination);
  const float rounded = absOf(declination) + 0.008333334f;  // half an arc-minute
  DeclinationParts parts;
  parts.degrees = floorOf(rounded);
  parts.arcMinutes = floorOf((rounded - parts.degrees) * 60.0f);
  parts.signText = sign == -1.0f ? "-" : "+";
  return parts;
}

namespace {

// The items of one report line, written to a channel.
void writeRightAscension(Channel& channel, const RightAscensionParts& ra) {
  printText(channel, "RIGHT ASCENSION    ");
  printNumber(channel, ra.hours);
  printText(channel, " HRS ");
  printNumber(channel, ra.minutes);
  printText(channel, " MINS");
  endLine(channel);
}

void writeDeclination(Channel& channel, const DeclinationParts& dec) {
  // One blank fewer than in the right ascension's label, as the sign takes that column.
  printText(channel, "DECLINATION       ");
  printText(channel, dec.signText);
  printNumber(channel, dec.degrees);
  printText(channel, " DEG ");
  printNumber(channel, dec.arcMinutes);
  printText(channel, " MINS");
  endLine(channel);
}

void writeLabelledNumber(Channel& channel, std::string_view label, float value) {
  printText(channel, label);
  printNumber(channel, value);
  endLine(channel);
}

void writeListingLine(Channel& printer, std::string_view label, float value) {
  tabTo(printer, 10);
  writeLabelledNumber(printer, label, value);
}

constexpr int kPrinterMargin = 10;

}  // namespace

void printPositionReport(Io& io, const SkyPosition& position, const CalendarDate& date) {
  const RightAscensionParts ra = formatRightAscension(position.rightAscension);
  const DeclinationParts dec = formatDeclination(position.declination);
  Channel& printer = io.printer;

  tabTo(printer, kPrinterMargin);
  printText(printer, "Date:       ");
  printNumber(printer, date.month);
  printText(printer, "/");
  printNumber(printer, date.day);
  printText(printer, "/");
  printNumber(printer, date.year);
  endLine(printer);

  writeRightAscension(io.console, ra);
  tabTo(printer, kPrinterMargin);
  writeRightAscension(printer, ra);

  writeDeclination(io.console, dec);
  tabTo(printer, kPrinterMargin);
  writeDeclination(printer, dec);

  endLine(printer);

  // Both labels are 26 characters long, so the two distances begin in the same column.
  constexpr std::string_view kEarth = "COMET -> EARTH DISTANCE:  ";
  constexpr std::string_view kSun = "COMET -> SUN DISTANCE:    ";
  writeLabelledNumber(io.console, kEarth, position.earthDistance);
  tabTo(printer, kPrinterMargin);
  writeLabelledNumber(printer, kEarth, position.earthDistance);
  writeLabelledNumber(io.console, kSun, position.sunDistance);
  tabTo(printer, kPrinterMargin);
  writeLabelledNumber(printer, kSun, position.sunDistance);

  endLine(io.console);
  endLine(io.console);
  endLine(printer);
  endLine(printer);
}

void printElementListing(Channel& printer, const CometElements& elements) {
  formFeed(printer);
  tabTo(printer, 15);
  printText(printer, "Comet Elements:");
  endLine(printer);
  endLine(printer);
  writeListingLine(printer, "Perihelion Distance (q):         ", elements.perihelionDistance);
  writeListingLine(printer, "Eccentricity (e) :               ", elements.eccentricity);
  writeListingLine(printer, "Arg of Perihelion (w):           ", elements.argOfPerihelion);
  writeListingLine(printer, "Longitude of Ascending Node (\u03A9): ", elements.ascendingNode);
  writeListingLine(printer, "Inclination (i):                 ", elements.inclination);
  endLine(printer);
  endLine(printer);
}

}  // namespace cometpos
