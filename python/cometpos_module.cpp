// The Python module cometpos: the program's element file, its comet search,
// its precise tables and its nights, from numpy. Every figure comes from the
// libraries the program links (sky/: rowAt, as the tables; app/: the search,
// the site and the night); the module only converts arguments and results.
// Nothing is printed: what the program would say on standard error is the
// text of the exception raised, without its line end.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "catalog/mpc_file.h"
#include "catalog/mpc_query.h"
#include "cli/options.h"
#include "observer/site.h"
#include "provenance/provenance.h"
#include "sky/figures.h"
#include "table/ephemeris.h"
#include "table/table_columns.h"
#include "text/channel.h"
#include "text/printable.h"
#include "timescale/delta_t.h"

namespace py = pybind11;

namespace cometpos {
namespace {

// A comet of an element file, with the line it was read from (the search
// reads the lines again) and the file's name (its messages name it).
struct PyComet {
  CometRecord record;
  MpcNames names;
  std::string line;
  // The line in the file, which tonight passes on with the entry. It is not the comet's index in a
  // list, since malformed lines leave gaps.
  int lineNumber = 0;
  std::string file;
};

// A message of the program's for standard error, as an exception's text:
// without its last line end and without its "cometpos: " at the start.
std::string said(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  constexpr std::string_view kProgram = "cometpos: ";
  // rfind with position 0 can match only at the very start, so the program's name further inside a
  // message stays.
  if (text.rfind(kProgram, 0) == 0) text.erase(0, kProgram.size());
  return text;
}

std::string said(const std::ostringstream& diagnostics) { return said(diagnostics.str()); }

// Raises the Python exception of the type with the text.
[[noreturn]] void raise(PyObject* type, const std::string& text) {
  PyErr_SetString(type, text.c_str());
  // error_already_set takes over the error that is pending in the interpreter, so PyErr_SetString
  // has to come first, and the caller must hold the GIL.
  throw py::error_already_set();
}

// What the program would have said of a file or an argument, raised: an
// OSError when a file cannot be read, else a ValueError.
[[noreturn]] void raiseSaid(const std::ostringstream& diagnostics) {
  const std::string text = said(diagnostics);
  // The exception type hangs on the opening words of the message: rewording "cannot read " where
  // it is written would turn the OSError into a ValueError.
  raise(text.find("cannot read ") == 0 ? PyExc_OSError : PyExc_ValueError, text);
}

// A warning of the program's for standard error, as a RuntimeWarning;
// nothing for an empty one.
void warn(const std::string& message) {
  if (message.empty()) return;
  // PyErr_WarnEx returns nonzero when the user's warning filter makes an error of the warning. The
  // Python exception is then already set and has to be passed on.
  if (PyErr_WarnEx(PyExc_RuntimeWarning, said(message).c_str(), 1) != 0) throw py::error_already_set();
}

// A double of the file's orbit field (a plain decimal number in every record read).
double fieldValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The designation, as a query may give it (catalog/mpc_query.h): the name
// before " (", or, numbered, before the "/".
std::string designationOf(const PyComet& comet) {
  const std::string& name = comet.record.name;
  // "C/1995 O1 (Hale-Bopp)" gives "C/1995 O1" and the numbered "1P/Halley" gives "1P". A name
  // without the separator is returned whole.
  const std::size_t end = comet.names.number.empty() ? name.find(" (") : name.find('/');
  return end == std::string::npos ? name : name.substr(0, end);
}

// Reads the file at the path into comets, in file order. An unreadable file raises through
// raiseSaid; a file whose lines fail the check as a whole raises a ValueError, even if some of its
// lines gave a record.
std::vector<PyComet> readElements(const std::string& path) {
  std::ostringstream diagnostics;
  int status = 0;
  std::string used;
  const std::optional<std::string> text = readElementFile(CometQuery{"", path, true}, diagnostics, status, used);
  if (!text) raiseSaid(diagnostics);
  const std::vector<MpcLine> lines = mpcLines(*text);
  std::vector<PyComet> comets;
  std::vector<MpcEntry> entries;
  entries.reserve(lines.size());
  for (const MpcLine& line : lines) {
    // Every line becomes an entry, also one without a record, because the check after the loop
    // judges the whole file. Only lines with a record become comets.
    entries.push_back(readMpcLine(line));
    if (entries.back().record) {
      comets.push_back(PyComet{*entries.back().record, entries.back().names, std::string(line.text), line.lineNumber,
                               path});
    }
  }
  if (const ElementFileCheck check = checkElementLines(entries, 0); check.problem) {
    throw py::value_error(printableText(path) + ": " + *check.problem);
  }
  return comets;
}

// The comet the query names among the comets, by the program's rules
// (catalog/mpc_query.h: findMpcComet on their lines).
PyComet findComet(const std::vector<PyComet>& comets, const std::string& query) {
  std::string text;
  // The search works on text, so one is put together with exactly one line for each comet. The
  // line number it returns therefore counts positions in this list, not lines of the file the
  // comets came from.
  for (const PyComet& comet : comets) (text += comet.line) += '\n';
  const MpcSearch found = findMpcComet(text, query);
  if (searchStatus(found) != 0) {
    // The message names only the first comet's file, even when the list was put together from
    // several.
    const std::string file = comets.empty() ? std::string("the comets given") : comets.front().file;
    raise(PyExc_LookupError, said(searchMessage(found, query, file)));
  }
  const auto index = static_cast<std::size_t>(found.lineNumber - 1);
  if (index >= comets.size()) throw std::logic_error("the search found a line it was not given");
  return comets[index];
}

// The site the argument names: None, (lat, lon[, height_m]) in degrees and
// metres, or a text as --site takes it ("35.08,-106.65", "G96": a code of
// the list `obscodes`, or of the program's usual list).
std::optional<Site> siteOf(const py::object& site, const std::string& obscodes) {
  // No site means a place seen from the Earth's centre; callers tell the cases apart by whether
  // the optional holds a value.
  if (site.is_none()) return std::nullopt;
  std::string text;
  if (py::isinstance<py::str>(site)) {
    text = site.cast<std::string>();
  } else if (py::isinstance<py::tuple>(site) || py::isinstance<py::list>(site)) {
    const py::sequence parts = site.cast<py::sequence>();
    if (parts.size() < 2 || parts.size() > 3) {
      throw py::value_error("site: (latitude, longitude) or (latitude, longitude, height_m) in degrees and metres");
    }
    char number[64];
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const char* what = i == 0 ? "the latitude" : i == 1 ? "the longitude" : "the height";
      const py::handle part = parts[i];
      if (!py::isinstance<py::float_>(part) && !py::isinstance<py::int_>(part)) {
        throw py::value_error(std::string("site: ") + what + " is not a number");
      }
      const double value = part.cast<double>();
      if (!std::isfinite(value)) throw py::value_error(std::string("site: ") + what + " is not a finite number");
      // Numbers are written out as text so that a tuple goes through the same parser, and the same
      // range rules, as a text site: (35.08, -106.65) becomes "35.080000000000,-106.650000000000".
      // The fixed form avoids exponents, and snprintf cuts a value too long for the buffer instead
      // of running past it.
      std::snprintf(number, sizeof number, "%.12f", value);
      if (i > 0) text += ',';
      text += number;
    }
  } else {
    throw py::type_error("site: a (latitude, longitude[, height_m]) tuple, a text as --site takes it, or None");
  }
  std::variant<Site, ObservatoryCode, SiteTextError> parsed = parseSiteText(text);
  // The parser returns one of three types. With the error ruled out here and a Site tested below,
  // the last branch can only hold an ObservatoryCode, so its std::get cannot throw.
  if (auto* error = std::get_if<SiteTextError>(&parsed)) throw py::value_error("site: " + error->message);
  SiteRequest request;
  request.source = "site";
  request.observatoryCodesFile = obscodes;
  if (auto* given = std::get_if<Site>(&parsed)) {
    request.given = *given;
  } else {
    request.given = std::get<ObservatoryCode>(parsed);
  }
  std::ostringstream diagnostics;
  int status = 0;
  // Both forms of request pass through resolveSite. On failure its explanation is in diagnostics
  // and becomes the exception's text.
  const std::optional<Site> resolved = resolveSite(request, diagnostics, status);
  if (!resolved) {
    raiseSaid(diagnostics);
  }
  return resolved;
}

// The columns asked for: None the table's default ones, "all" every one, or
// a list of their CSV names.
ColumnChoice columnsOf(const py::object& columns, bool seenFromSite) {
  // The default set depends on whether there is a site, so the site has to be resolved before the
  // columns.
  if (columns.is_none()) return tableColumns(seenFromSite, false);
  if (py::isinstance<py::str>(columns)) {
    if (columns.cast<std::string>() == "all") return tableColumns(seenFromSite, true);
    throw py::value_error("columns: None, \"all\" or a list of column names");
  }
  ColumnChoice chosen;
  // Any Python iterable will do, and the order given is the order of the keys in the result.
  for (const py::handle name : columns) {
    const std::string text = py::str(name).cast<std::string>();
    const std::optional<std::size_t> column = tableColumnNamed(text);
    if (!column) {
      throw py::value_error("columns: " + quotedText(text) + " is no column; the columns: " +
                            std::string(kTableColumnChoices));
    }
    if (kTableColumns[*column].siteOnly && !seenFromSite) {
      throw py::value_error("columns: " + text + " needs a site");
    }
    // The names become the keys of the result's dict, where a second column of the same name would
    // just overwrite the first.
    if (std::find(chosen.begin(), chosen.end(), *column) != chosen.end()) {
      throw py::value_error("columns: " + text + " named twice");
    }
    chosen.push_back(*column);
  }
  return chosen;
}

// Translates the motion and nongrav arguments into the program's settings. The outgassing is
// checked and stored with "two-body" too; whether it has any effect is decided where the motion is
// computed.
MotionSettings motionOf(const std::string& motion, const std::optional<std::vector<double>>& nongrav) {
  MotionSettings settings;
  if (motion == "two-body") {
    settings.perturbed = false;
  } else if (motion != "perturbed") {
    throw py::value_error("motion: \"perturbed\" or \"two-body\", not " + quotedText(motion));
  }
  if (nongrav) {
    if (nongrav->size() < 2 || nongrav->size() > 3) {
      throw py::value_error("nongrav: (A1, A2) or (A1, A2, A3), AU/day^2");
    }
    for (const double a : *nongrav) {
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // refused along with infinities and large values.
      if (!(std::fabs(a) <= 1e-4)) throw py::value_error("nongrav: each of A1, A2, A3 finite and within 1e-4 AU/day^2");
    }
    // As --nongrav reads them: a -0 is 0.
    settings.nongrav = Outgassing{(*nongrav)[0] + 0.0, (*nongrav)[1] + 0.0,
                                             nongrav->size() > 2 ? (*nongrav)[2] + 0.0 : 0.0};
  }
  return settings;
}

// Without a scale the precise table's own default is taken, which depends on whether the places
// are seen from a site. It must be the scale used for every time of the call, as daysOf returns
// plain day counts that carry none.
TimeScale scaleOf(const std::optional<std::string>& scale, bool seenFromSite) {
  if (!scale) return tableTimeScale(TableEngine::Precise, seenFromSite);
  if (*scale == "ut") return TimeScale::ut1;
  if (*scale == "tt") return TimeScale::tt;
  throw py::value_error("scale: \"ut\" or \"tt\", not " + quotedText(*scale));
}

// The Julian dates the program takes: years -9999 to 9999.
constexpr double kFirstJd = -1930999.5, kLastJd = 5373484.5;
constexpr std::int64_t kNsPerDay = 86400000000000;
// 2000 January 1, 0h as nanoseconds of numpy's datetime64 epoch 1970.
constexpr std::int64_t kDayZeroNs = 10957 * kNsPerDay;

// The times as day counts from 2000 January 1, 0h (as the table's rows
// take them): Julian dates less 2451544.5, or datetime64[ns] read as a
// table's dates are (whole seconds divided by 86400).
std::vector<double> daysOf(const py::array& times) {
  if (times.ndim() != 1) throw py::value_error("times: a one-dimensional array of Julian dates or datetime64");
  const auto n = static_cast<std::size_t>(times.shape(0));
  std::vector<double> days(n);
  const py::dtype type = times.dtype();
  if (type.kind() == 'M') {
    const py::object numpy = py::module_::import("numpy");
    // numpy converts whatever unit the array has to nanoseconds, and the view then reads the same
    // 64 bits as integers. Nanoseconds in 64 bits span about 292 years either side of 1970, far
    // less than the Julian dates accepted below.
    const py::object asNs = numpy.attr("asarray")(times, "datetime64[ns]").attr("view")("int64");
    const auto ns = asNs.cast<py::array_t<std::int64_t>>();
    const auto v = ns.unchecked<1>();
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t t = v(static_cast<py::ssize_t>(i));
      // numpy stores NaT as the smallest 64-bit integer. The test has to come before the
      // subtraction, which would overflow on that value.
      if (t == std::numeric_limits<std::int64_t>::min()) {
        throw py::value_error("times[" + std::to_string(i) + "] is NaT");
      }
      const std::int64_t from = t - kDayZeroNs;
      // Whole seconds are divided as seconds so that the result is the same double as a table's
      // date: 2000-01-01T12:00:00 leaves 43200 s, hence 0.5. The remainder is 0 for whole seconds
      // before 2000 too, where the count is negative.
      days[i] = from % 1000000000 == 0 ? static_cast<double>(from / 1000000000) / 86400.0
                                       : static_cast<double>(from) / static_cast<double>(kNsPerDay);
    }
    return days;
  }
  // Only floating, signed and unsigned numbers go on. Booleans, strings, complex numbers and
  // object arrays are refused here, before forcecast could try to convert them.
  if (type.kind() != 'f' && type.kind() != 'i' && type.kind() != 'u') {
    throw py::value_error("times: Julian dates (numbers) or datetime64, not dtype " +
                          py::str(static_cast<py::handle>(type)).cast<std::string>());
  }
  // Integers and narrower floats are converted to double here; the view v reads this array's
  // memory, so jd has to outlive it.
  const py::array_t<double, py::array::forcecast> jd(times);
  const auto v = jd.unchecked<1>();
  for (std::size_t i = 0; i < n; ++i) {
    const double t = v(static_cast<py::ssize_t>(i));
    // The negated form also refuses NaN, which the message then names as such.
    if (!(t >= kFirstJd && t <= kLastJd)) {
      const std::string shown = std::isnan(t) ? std::string("NaN") : std::to_string(t);
      throw py::value_error("times[" + std::to_string(i) + "] is " + shown +
                            ", not a Julian date of the years -9999 to 9999");
    }
    // Julian date 2451545.0, noon of 2000 January 1, becomes 0.5.
    days[i] = t - kDayZeroJd;
  }
  return days;
}

// Runs in three stages: all Python arguments are converted and checked, the rows are computed into
// plain C++ vectors without the GIL, and the vectors are turned into numpy arrays with the GIL
// held again. A bad argument thus raises before any figure is computed.
py::dict ephemeris(const PyComet& comet, const py::array& times, const py::object& site,
                   const py::object& columns, const std::optional<std::string>& scale, const std::string& motion,
                   const std::optional<std::vector<double>>& nongrav, const std::string& obscodes) {
  const std::vector<double> days = daysOf(times);
  const std::optional<Site> where = siteOf(site, obscodes);
  const bool seenFromSite = where.has_value();
  const ColumnChoice chosen = columnsOf(columns, seenFromSite);
  const MotionSettings settings = motionOf(motion, nongrav);
  const TimeScale timeScale = scaleOf(scale, seenFromSite);
  // A magnitude needs both parameters; with either one missing, the sweep is told not to compute
  // any.
  const bool magnitudes = comet.record.absoluteMagnitude && comet.record.slope;

  const std::size_t n = days.size(), count = chosen.size();
  std::vector<double> jdTt(n);
  // Stored by column, figures[column][time], so that each vector can become one numpy array,
  // although the loop fills them row by row.
  std::vector<std::vector<double>> figures(count, std::vector<double>(n));
  std::vector<std::string_view> constellations;
  // The constellation is the figure printed as a word, so the cell form identifies its column. It
  // needs storage of its own because the other figures are doubles.
  const bool wantsConstellation = std::any_of(chosen.begin(), chosen.end(), [](std::size_t i) {
    return kTableColumns[i].csvForm == CellForm::Word;
  });
  if (wantsConstellation) constellations.resize(n);
  std::size_t unreached = 0;  // times the integration could not reach
  std::string reason;
  {
    // Other Python threads may run during this block, so nothing in it may touch a Python object
    // or raise a Python exception. Warnings are collected and given after the closing brace, where
    // the GIL is held again.
    py::gil_scoped_release released;
    // The sweep is built once and reused for all times. It is given a pointer to the site, so
    // `where` must stay alive as long as the sweep does.
    sky::RowSweep sweep = sky::rowSweep(comet.record, settings, where ? &*where : nullptr,
                                        columnNeeds(chosen, seenFromSite), magnitudes);
    sky::SkyRow point;
    for (std::size_t i = 0; i < n; ++i) {
      const Instant at = instantOfDays(days[i], timeScale);
      sky::rowAt(sweep, at, point);
      // The order of the conditions matters: the counter goes up only for a time that has no place
      // and a reason for it, and only the first such time copies the reason. Later times still
      // raise the count.
      if (!point.place && !sky::noPlaceReason(sweep.body).empty() && unreached++ == 0) {
        reason = sky::noPlaceReason(sweep.body);
      }
      // One double near 2451545 has steps of about 4.7e-10 day, some 40 microseconds. The place
      // itself was computed from the two parts, not from this sum.
      jdTt[i] = at.tt.jd1 + at.tt.jd2;
      for (std::size_t c = 0; c < count; ++c) figures[c][i] = csvFigure(kTableColumns[chosen[c]], point.figures);
      // Only a view is stored, and `point` is overwritten by the next row, so the name's
      // characters must live outside the row.
      if (wantsConstellation) constellations[i] = point.figures.constellation;
    }
  }
  // What the table says on standard error, as warnings.
  if (unreached > 0) {
    warn(std::to_string(unreached) + (unreached == 1 ? " time has" : " times have") + " no place: " + reason);
  }
  if (n > 0) {
    // The times may come in any order, so the earliest and latest are searched for. The check for
    // n > 0 is needed because both iterators would otherwise be the end and could not be
    // dereferenced.
    const auto [first, last] = std::minmax_element(days.begin(), days.end());
    warn(farFromEpochNote(comet.record, instantOfDays(*first, timeScale), instantOfDays(*last, timeScale)));
  }
  py::dict result;
  // Given no owner for the memory, pybind11 copies the data, so the arrays stay valid after the
  // vectors are gone.
  result["jd_tt"] = py::array_t<double>(static_cast<py::ssize_t>(n), jdTt.data());
  for (std::size_t c = 0; c < count; ++c) {
    const TableColumn& column = kTableColumns[chosen[c]];
    const std::string name(column.name);
    if (column.csvForm == CellForm::Word) {
      // numpy text cells are built by hand: three bytes for each time, zeroed first. With two
      // times the 6 bytes are viewed as two S3 cells and then converted to U3. The zeros left by a
      // shorter or empty word are dropped by numpy as padding, so an empty word reads as ''.
      py::array_t<char> cells(static_cast<py::ssize_t>(n * 3));
      char* at = cells.mutable_data();
      std::memset(at, 0, n * 3);
      for (std::size_t i = 0; i < n; ++i) {
        // A time without a place has no constellation (an empty view, which may point nowhere).
        const std::string_view word = constellations[i].substr(0, 3);
        if (!word.empty()) std::memcpy(at + 3 * i, word.data(), word.size());
      }
      result[name.c_str()] = cells.attr("view")("S3").attr("astype")("U3");
    } else {
      result[name.c_str()] = py::array_t<double>(static_cast<py::ssize_t>(n), figures[c].data());
    }
  }
  return result;
}

// The records of a CSV text (RFC 4180) as dicts of its header's names;
// each cell a float when it is a number, None when empty, else its text.
py::list csvRecords(const std::string& text) {
  // Starting with one row holding one empty cell, and adding rows the same way, keeps both back()
  // calls below valid at every character.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Within quotes a doubled quote stands for one quote character, so the second is skipped.
      // This must be tested before the single quote, which ends the quoted part. Commas and line
      // ends inside quotes are ordinary text.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        rows.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        rows.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r') {
    } else if (c == '\n') {
      // A line end always opens a new row, so text ending in one leaves a last row of a single
      // empty cell, which is removed after the loop.
      rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  while (!rows.empty() && rows.back().size() == 1 && rows.back().front().empty()) rows.pop_back();
  py::list records;
  if (rows.empty()) return records;
  const std::vector<std::string>& names = rows.front();
  for (std::size_t r = 1; r < rows.size(); ++r) {
    py::dict record;
    for (std::size_t c = 0; c < names.size(); ++c) {
      // A row shorter than the header is filled up with empty cells, which become None; cells
      // beyond the header are ignored.
      const std::string cell = c < rows[r].size() ? rows[r][c] : std::string();
      if (cell.empty()) {
        record[names[c].c_str()] = py::none();
        continue;
      }
      // A number as the program writes one ("-12.5", "0.93"); dates and words stay text.
      char* end = nullptr;
      const double value = std::strtod(cell.c_str(), &end);
      // Both tests are needed. The character set keeps out words that strtod would take, such as
      // "nan" or "inf", while the end test keeps out "2024-09-07", which has only allowed
      // characters but where strtod stops after 2024.
      const bool number = cell.find_first_not_of("0123456789.-") == std::string::npos &&
                          end == cell.c_str() + cell.size() && std::isfinite(value);
      if (number) {
        record[names[c].c_str()] = value;
      } else {
        record[names[c].c_str()] = cell;
      }
    }
    records.append(record);
  }
  return records;
}

// The date a night begins on: "YYYY-MM-DD", or what numpy takes as a day
// (a datetime64, a datetime.date).
CivilDay nightDateOf(const py::object& date) {
  std::string text;
  if (py::isinstance<py::str>(date)) {
    text = date.cast<std::string>();
  } else {
    // numpy cuts the value to the day and prints it as YYYY-MM-DD, so both kinds of argument go
    // through the same check.
    text = py::str(py::module_::import("numpy").attr("datetime64")(date, "D")).cast<std::string>();
  }
  int year = 0, month = 0, day = 0;
  char rest = 0;
  // The %c is there to fail: a result of 3 means nothing follows the day, while "2024-09-07T12"
  // gives 4 and is refused. The day is checked only against 31; February 30 passes and is refused
  // by numpy below with its own ValueError.
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &year, &month, &day, &rest) != 3 || month < 1 || month > 12 ||
      day < 1 || day > 31 || year < 1000 || year > 3000) {
    throw py::value_error("date: " + quotedText(text) + " is no date YYYY-MM-DD of the years 1000 to 3000");
  }
  const py::object numpy = py::module_::import("numpy");
  const std::int64_t since1970 = numpy.attr("datetime64")(text, "D").attr("astype")("int64").cast<std::int64_t>();
  // numpy counts from 1970 and CivilDay from 2000 January 1, which is 10957 days later: that date
  // itself gives 0.
  return CivilDay(static_cast<double>(since1970 - 10957));
}

// The part that night and tonight share: the limits, the date and the motion, checked in that
// order. The negated comparisons refuse NaN as well.
NightCommand nightCommand(const py::object& date, double minAltitude, double sunBelow, const std::string& motion,
                          const std::optional<std::vector<double>>& nongrav) {
  if (!(minAltitude >= -90.0 && minAltitude <= 90.0)) throw py::value_error("min_alt: degrees from -90 to 90");
  if (!(sunBelow >= -90.0 && sunBelow <= 90.0)) throw py::value_error("sun_below: degrees from -90 to 90");
  NightCommand command;
  command.date = nightDateOf(date);
  command.night.minAltitudeDeg = minAltitude;
  command.night.sunBelowDeg = sunBelow;
  // Both callers read the output back with csvRecords, so it must be CSV.
  command.csv = true;
  command.motion = motionOf(motion, nongrav);
  return command;
}

Site nightSite(const py::object& site, const std::string& obscodes) {
  if (site.is_none()) throw py::value_error("site: a night needs one");
  // siteOf returns an empty optional only for None, which the line above has refused, so the
  // dereference always has a value.
  return *siteOf(site, obscodes);
}

// Runs the program's own night writer into a Channel in memory and parses the CSV collected there,
// so the dicts carry the figures with the rounding of the written text.
py::list cometNight(const PyComet& comet, const py::object& date, const py::object& site, double minAltitude,
               double sunBelow, const std::string& motion, const std::optional<std::vector<double>>& nongrav,
               const std::string& obscodes) {
  const NightCommand command = nightCommand(date, minAltitude, sunBelow, motion, nongrav);
  const Site where = nightSite(site, obscodes);
  Channel out;
  {
    // The writer works on C++ values only, so other threads may run meanwhile. The block ends
    // before warn, which needs the GIL.
    py::gil_scoped_release released;
    writeCometNight(out, command, where, comet.record);
  }
  warn(farFromEpochNote(command, &comet.record, {}));
  return csvRecords(out.pending);
}

py::list tonight(const std::vector<PyComet>& comets, const py::object& date, const py::object& site,
                 double brightest, double minWindow, double minAltitude, double sunBelow,
                 const std::string& motion, const std::string& obscodes) {
  // No outgassing is passed, as one set of A1, A2 and A3 would otherwise apply to every comet in
  // the list.
  NightCommand command = nightCommand(date, minAltitude, sunBelow, motion, std::nullopt);
  if (!(brightest >= -30.0 && brightest <= 40.0)) throw py::value_error("brightest: a magnitude from -30 to 40");
  if (!(minWindow >= 0.0 && minWindow <= 1440.0)) {
    throw py::value_error("min_window: minutes from 0 to 1440");
  }
  command.list.brightestMagnitude = brightest;
  command.list.minWindowMinutes = minWindow;
  const Site where = nightSite(site, obscodes);
  std::vector<MpcEntry> entries;
  entries.reserve(comets.size());
  // Rebuilds the entries the list writer expects from the comets given, in their order. Any
  // selection made in Python, such as a filtered list, is therefore respected.
  for (const PyComet& comet : comets) entries.push_back(MpcEntry{comet.lineNumber, comet.names, comet.record, {}});
  Channel out;
  {
    py::gil_scoped_release released;
    writeNightList(out, command, where, entries);
  }
  // Here the note is asked for the whole list, with no single comet, where cometNight passes its
  // one comet and no entries.
  warn(farFromEpochNote(command, nullptr, entries));
  return csvRecords(out.pending);
}

}  // namespace
}  // namespace cometpos

// Registers the Comet class and the five functions. The conversions of lists and optionals come
// from pybind11/stl.h, which copies: find returns a new Comet, not the very object in the list.
// The orbit numbers are parsed from the record's text at each access, and all properties are
// read-only, so a Comet cannot drift from the line kept with it.
PYBIND11_MODULE(cometpos, m) {
  using namespace cometpos;
  m.doc() = "Where a comet stands, when it can be seen: the cometpos program's engine from numpy.";
  py::class_<PyComet>(m, "Comet", "A comet of an element file, as its line gives it.")
      .def_property_readonly("name", [](const PyComet& c) { return c.record.name; })
      .def_property_readonly("designation", [](const PyComet& c) { return designationOf(c); })
      .def_property_readonly("number", [](const PyComet& c) { return c.names.number; })
      .def_property_readonly("packed", [](const PyComet& c) { return c.names.packed; })
      .def_property_readonly("perihelion_year",
                             [](const PyComet& c) { return fieldValue(c.record.orbit.perihelionYear); })
      .def_property_readonly("perihelion_month",
                             [](const PyComet& c) { return fieldValue(c.record.orbit.perihelionMonth); })
      .def_property_readonly("perihelion_day",
                             [](const PyComet& c) { return fieldValue(c.record.orbit.perihelionDay); })
      .def_property_readonly("q", [](const PyComet& c) { return fieldValue(c.record.orbit.perihelionDistance); })
      .def_property_readonly("e", [](const PyComet& c) { return fieldValue(c.record.orbit.eccentricity); })
      .def_property_readonly("peri", [](const PyComet& c) { return fieldValue(c.record.orbit.argOfPerihelion); })
      .def_property_readonly("node", [](const PyComet& c) { return fieldValue(c.record.orbit.ascendingNode); })
      .def_property_readonly("incl", [](const PyComet& c) { return fieldValue(c.record.orbit.inclination); })
      .def_property_readonly("H", [](const PyComet& c) -> std::optional<double> {
        // An empty optional reaches Python as None, so a comet without this value is told apart
        // from one whose value is 0.
        if (!c.record.absoluteMagnitude) return std::nullopt;
        return static_cast<double>(*c.record.absoluteMagnitude);
      })
      .def_property_readonly("n", [](const PyComet& c) -> std::optional<double> {
        if (!c.record.slope) return std::nullopt;
        return static_cast<double>(*c.record.slope);
      })
      .def_property_readonly("epoch", [](const PyComet& c) { return c.record.epoch; })
      .def_property_readonly("reference", [](const PyComet& c) { return c.record.reference; })
      .def_property_readonly("line", [](const PyComet& c) { return c.lineNumber; })
      .def("__repr__", [](const PyComet& c) { return "<cometpos.Comet " + c.record.name + ">"; });
  m.def("read_elements", &readElements, py::arg("path"),
        "The comets of an element file (the MPC's one-line format), its malformed lines left out.");
  m.def("find", &findComet, py::arg("comets"), py::arg("name"),
        "The comet the name asks for, by --comet's rules; LookupError with the program's message.");
  m.def("ephemeris", &ephemeris, py::arg("comet"), py::arg("times"), py::arg("site") = py::none(),
        py::arg("columns") = py::none(), py::arg("scale") = py::none(), py::arg("motion") = "perturbed",
        py::arg("nongrav") = py::none(), py::arg("obscodes") = "",
        "The table's figures at the times, a dict of numpy arrays keyed by the CSV's column names.");
  m.def("night", &cometNight, py::arg("comet"), py::arg("date"), py::arg("site"), py::arg("min_alt") = 10.0,
        py::arg("sun_below") = -12.0, py::arg("motion") = "perturbed", py::arg("nongrav") = py::none(),
        py::arg("obscodes") = "", "The comet's night: the records of --night --comet --csv, as dicts.");
  m.def("tonight", &tonight, py::arg("comets"), py::arg("date"), py::arg("site"), py::arg("brightest") = 12.0,
        py::arg("min_window") = 15.0, py::arg("min_alt") = 10.0, py::arg("sun_below") = -12.0,
        py::arg("motion") = "perturbed", py::arg("obscodes") = "",
        "The comets the site can see in the night: the records of --night --csv without --comet, as dicts.");
}
