#include "dialogue/report.h"

#include <iterator>
#include <string>

#include "classic/place/place_parts.h"
#include "classic/position/record_elements.h"

namespace cometpos {

namespace {

constexpr int kPrinterMargin = 10;

// A labelled number on a printer line at the margin.
void writeListingLine(Channel& printer, KnownText label, float value) {
  tabTo(printer, kPrinterMargin);
  Line line;
  line << label << value;
  printLine(printer, line);
}

// The date of a report or listing: month/day/year.
Line& operator<<(Line& line, const CalendarDate& date) {
  return line << date.month << "/" << date.day << "/" << date.year;
}

}  // namespace

void printPositionReport(Io& io, const SkyPosition& position, const CalendarDate& date) {
  const RightAscensionParts ra = formatRightAscension(position.rightAscension);
  const DeclinationParts dec = formatDeclination(position.declination);
  Channel& printer = io.printer;

  // Each line is formed once and written to the console, then at the margin
  // of the printer.
  Line lines[4];
  lines[0] << "RIGHT ASCENSION    " << ra.hours << " HRS " << ra.minutes << " MINS";
  lines[1] << "DECLINATION       ";
  lines[1].add(dec.signText) << dec.degrees << " DEG " << dec.arcMinutes << " MINS";
  lines[2] << "COMET -> EARTH DISTANCE:  " << position.earthDistance;
  lines[3] << "COMET -> SUN DISTANCE:    " << position.sunDistance;

  Line dated;
  dated << "Date:       " << date;
  tabTo(printer, kPrinterMargin);
  printLine(printer, dated);
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    printLine(io.console, lines[i]);
    tabTo(printer, kPrinterMargin);
    printLine(printer, lines[i]);
    if (i == 1) endLine(printer);  // the printer's empty line between place and distances
  }
  endLine(io.console);
  endLine(io.console);
  endLine(printer);
  endLine(printer);
}

std::string formatCalendarDate(const CalendarDate& date) {
  Line line;
  line << date;
  return std::string(line.bytes, line.size);
}

namespace {

// The title line that a form feed begins, and the empty line under it.
void printListingTitle(Channel& printer) {
  formFeed(printer);
  tabTo(printer, 15);
  printText(printer, "Comet Elements:");
  endLine(printer);
  endLine(printer);
}

// A labelled text on a printer line at the margin.
void writeListingText(Channel& printer, KnownText label, std::string_view text) {
  tabTo(printer, kPrinterMargin);
  printText(printer, label);
  printString(printer, text);
  endLine(printer);
}

void writeElementLines(Channel& printer, const CometElements& elements) {
  writeListingLine(printer, "Perihelion Distance (q):         ", elements.perihelionDistance);
  writeListingLine(printer, "Eccentricity (e) :               ", elements.eccentricity);
  writeListingLine(printer, "Arg of Perihelion (w):           ", elements.argOfPerihelion);
  writeListingLine(printer, "Longitude of Ascending Node (\u03A9): ", elements.ascendingNode);
  writeListingLine(printer, "Inclination (i):                 ", elements.inclination);
}

constexpr KnownText kEquinoxLabel = "Equinox of w, \u03A9 and i:           ";

}  // namespace

void printElementListing(Channel& printer, const CometElements& elements) {
  printListingTitle(printer);
  writeElementLines(printer, elements);
  if (elements.equinox == Equinox::J2000) writeListingText(printer, kEquinoxLabel, "J2000.0");
  endLine(printer);
  endLine(printer);
}

void printCometListing(Channel& printer, const CometRecord& comet, std::string_view file) {
  printListingTitle(printer);
  writeListingText(printer, "", comet.name);
  writeListingText(printer, "Perihelion Date:                 ", formatCalendarDate(classicPerihelionDate(comet)));
  writeElementLines(printer, classicElements(comet));
  writeListingText(printer, kEquinoxLabel, "J2000.0");
  writeListingText(printer, "Reference:                       ", publishedIn(comet));
  writeListingText(printer, "Elements file:                   ", file);
  endLine(printer);
  endLine(printer);
}

}  // namespace cometpos
