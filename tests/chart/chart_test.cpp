// The SVG writer, the finder chart and the brightness graph, read back by a
// real XML parser (expat): places against the projection's formula, marks
// against their points, escaping of untrusted text, the curves' vertices;
// and a small chart and graph byte for byte as committed in tests/data.
#include <erfa.h>
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chart/brightness_graph.h"
#include "chart/chart_frame.h"
#include "chart/chart_labels.h"
#include "chart/finder_chart.h"
#include "chart/svg_writer.h"
#include "committed_documents.h"
#include "sample_tracks.h"
#include "skydata/telescopic_catalogue.h"
#include "skydata/sky_catalogue.h"
#include "svg_document.h"
#include "tests/test_files.h"

namespace {

using namespace cometpos;

using namespace cometpos::chart;
using namespace svg_checks;

TEST(SvgWriter, NumbersAreTenths) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"},          {0.04, "0"},       {-0.04, "0"},     {0.05, "0.1"},      {-1.26, "-1.3"},
      {12.34, "12.3"},   {1e6 + 0.25, "1000000.3"}, {-7, "-7"}, {NAN, "0"},        {INFINITY, "0"}};
  for (const auto& [value, text] : cases) {
    std::string out;
    appendCoordinate(out, value);
    EXPECT_EQ(out, text) << value;
  }
  std::string exact;
  appendExactNumber(exact, 0.1 + 0.2);
  EXPECT_EQ(std::stod(exact), 0.1 + 0.2);
}

TEST(SvgWriter, UntrustedTextIsEscapedAndCleaned) {
  const std::pair<std::string, std::string> cases[] = {
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
      {"tab\there\nnew", "tab here new"},
      {"bell\x07 esc\x1b[31m del\x7f", "bell? esc?[31m del?"},
      {"Bo\xc3\xb6tes \xe2\x98\x84", "Bo\xc3\xb6tes \xe2\x98\x84"},        // UTF-8 kept
      {"bad \xff \xc3 \xc0\xaf \xed\xa0\x80 \xef\xbf\xbe", "bad ? ? ?? ??? ?"},  // invalid, overlong, surrogate, U+FFFE
      {"c1 \xc2\x85", "c1 ?"}};
  for (const auto& [in, expected] : cases) {
    std::string out;
    appendEscaped(out, in);
    EXPECT_EQ(out, expected) << in;
  }
  SvgWriter svg;
  svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"bad name", "x"}, {"data-n", 3}});
  svg.textElement("text", {{"x", 1.25}}, "<&>");
  const std::string text = svg.finish();
  const Document doc = parse(text);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  EXPECT_EQ(doc.elements[0].attributes.count("bad name"), 0u);
  EXPECT_EQ(doc.elements[0].attributes.at("data-n"), "3");
  EXPECT_EQ(doc.elements[1].text, "<&>");
}

TEST(FinderChart, YearlyTrackStarsMarksAndSize) {
  const auto track = samples::track(366, 40, -20, 60, 40);
  const std::string svg = finderChartSvg(track, samples::chartOptions());
  EXPECT_LT(svg.size(), 1'500'000u);
  const Document doc = parse(svg);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  expectStarsInPlace(doc);
  expectDsosInPlace(doc);
  expectTrackInPlace(doc, track);
  expectLabelsApart(doc);
  const auto marks = doc.withClass("track-mark");
  EXPECT_GE(marks.size(), 6u);
  EXPECT_LT(marks.size(), track.size());  // thinned to be readable
  EXPECT_EQ(marks.front().attributes.at("data-date"), track.front().label);
  EXPECT_EQ(marks.back().attributes.at("data-date"), track.back().label);
  // m1 at the first and the last mark only.
  int magnitudeLabels = 0;
  // (a mark's label is one text, its lines tspans)
  for (const Element& e : doc.elements) magnitudeLabels += e.name == "tspan" && e.text.rfind("m1 ", 0) == 0;
  EXPECT_EQ(magnitudeLabels, 2);
  const Hooks h = hooks(doc);
  EXPECT_GE(h.fieldDeg(), 10.0 - 1e-9);
  EXPECT_LE(h.fieldDeg(), 120.0 + 1e-9);
  EXPECT_FALSE(doc.withClass("constellation-lines").empty());
  bool anyName = false;
  for (const Element& e : doc.elements) anyName |= e.name == "text" && e.text == "Orion";
  EXPECT_TRUE(anyName);
}

TEST(FinderChart, TitlesAreEscapedAndCleaned) {
  ChartOptions options;
  options.titleLines = {"Comet & <Sons> \"quoted\" 'single'", "ctrl\x01\x1b]0;x\x07 bad\xff end"};
  const std::string svg = finderChartSvg(samples::track(10, 100, 10, 5, 5), options);
  EXPECT_EQ(svg.find("<Sons>"), std::string::npos);
  const Document doc = parse(svg);
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  std::vector<std::string> texts;
  for (const Element& e : doc.elements) {
    if (e.name == "text") texts.push_back(e.text);
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), options.titleLines[0]), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ctrl??]0;x? bad? end"), texts.end());
}

struct TrackCase {
  const char* name;
  std::vector<TrackPoint> track;
  std::optional<double> fieldDeg;
  double expectedFieldDeg;  // 0: fitted, between 10 and 120
};

TEST(FinderChart, TracksAcrossRaZeroNearThePoleShortAndEmpty) {
  std::vector<TrackPoint> noM1 = samples::track(40, 200, -40, 10, 5);
  for (TrackPoint& p : noM1) p.m1.reset();
  std::vector<TrackPoint> withGap = samples::track(30, 150, 0, 20, 10);
  withGap[12].raRad = NAN;
  const TrackCase cases[] = {
      {"across RA 0h", samples::track(60, 345, 5, 30, 10), std::nullopt, 0},
      {"near the north pole", samples::track(60, 10, 84, 200, 4), std::nullopt, 0},
      {"near the south pole", samples::track(30, 300, -86, 90, 2), std::nullopt, 0},
      {"one point", samples::track(1, 120, 20, 0, 0), std::nullopt, 5},
      {"no m1", noM1, std::nullopt, 0},
      {"field asked too small", samples::track(5, 60, 0, 0.1, 0.1), 0.1, 0.5},
      {"field asked too large", samples::track(5, 60, 0, 1, 1), 500.0, 120},
      {"field asked", samples::track(5, 60, 0, 1, 1), 33.0, 33},
      {"field of an eyepiece", samples::track(5, 148.9, 69.1, 0.2, 0.1), 0.5, 0.5},
      {"field of a finder", samples::track(5, 186, 12.5, 1, 1), 4.0, 4},
      {"half the sky", samples::track(100, 0, 0, 200, 0), std::nullopt, 120},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartOptions options = samples::chartOptions();
    options.fieldDeg = c.fieldDeg;
    const Document doc = parse(finderChartSvg(c.track, options));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    expectStarsInPlace(doc);
    expectDsosInPlace(doc);
    if (c.expectedFieldDeg != 120) expectTrackInPlace(doc, c.track);
    expectLabelsApart(doc);
    const Hooks h = hooks(doc);
    if (c.expectedFieldDeg > 0) {
      EXPECT_NEAR(h.fieldDeg(), c.expectedFieldDeg, 1e-6);
    } else {
      EXPECT_GT(h.fieldDeg(), 5.0 - 1e-9);
      EXPECT_LT(h.fieldDeg(), 120.0);
      // A fitted field holds the whole track.
      for (const TrackPoint& p : c.track) {
        double x, y;
        h.place(p.raRad, p.decRad, x, y);
        EXPECT_TRUE(x > h.left && x < h.right && y > h.top && y < h.bottom) << p.label;
      }
    }
    EXPECT_FALSE(doc.withClass("track-mark").empty());
    bool anyM1 = false;
    for (const Element& e : doc.elements) anyM1 |= e.name == "tspan" && e.text.rfind("m1 ", 0) == 0;
    EXPECT_EQ(anyM1, c.track.front().m1.has_value());
  }
  // A point that cannot be placed breaks the polyline.
  const Document gap = parse(finderChartSvg(withGap, samples::chartOptions()));
  ASSERT_TRUE(gap.wellFormed);
  const auto pieces = gap.withClass("track");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(vertices(pieces[0]).size() + vertices(pieces[1]).size(), withGap.size() - 1);
  // No track at all: still a chart.
  const Document empty = parse(finderChartSvg({}, ChartOptions{}));
  ASSERT_TRUE(empty.wellFormed);
  EXPECT_TRUE(empty.withClass("track").empty());
  expectStarsInPlace(empty);
  expectDsosInPlace(empty);
}

TEST(FinderChart, ManyPointsAreThinnedToReadableMarks) {
  const auto track = samples::track(20000, 100, -10, 50, 30);
  const Document doc = parse(finderChartSvg(track, samples::chartOptions()));
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  expectTrackInPlace(doc, track);
  expectLabelsApart(doc);
  const auto marks = doc.withClass("track-mark");
  EXPECT_GE(marks.size(), 2u);
  EXPECT_LE(marks.size(), 100u);
}

TEST(FinderChart, FaintLimitAndPageSize) {
  ChartOptions options = samples::chartOptions();
  options.starMag = 4.0;
  options.dsoMag = 7.5;
  options.widthPx = 816;  // US Letter portrait
  options.heightPx = 1056;
  const std::string svg = finderChartSvg(samples::track(30, 80, 10, 10, 5), options);
  const Document doc = parse(svg);
  ASSERT_TRUE(doc.wellFormed);
  EXPECT_EQ(doc.elements.front().attributes.at("width"), "816");
  expectStarsInPlace(doc, 4.0);
  expectDsosInPlace(doc, 7.5);
  // A tall page with a wide field reaches beyond 90 degrees from the centre.
  options.starMag = 5.0;
  options.widthPx = 400;
  options.heightPx = 4000;
  options.fieldDeg = 120;
  const Document tall = parse(finderChartSvg(samples::track(30, 80, 10, 10, 5), options));
  ASSERT_TRUE(tall.wellFormed);
  EXPECT_GT(hooks(tall).bottom - hooks(tall).top, 3000);
  expectStarsInPlace(tall, 5.0);
  expectDsosInPlace(tall, 7.5);
}

// The chart's stars and objects of each field with its limits left to it:
// at most 2000 stars and 150 objects with a magnitude, and a limit that is
// the faintest in steps of 0.1 (or the catalogue's): 0.1 fainter the frame
// would hold more.
TEST(FinderChart, DefaultLimitsKeepAnyFieldReadable) {
  using namespace cometpos::sky;
  const struct {
    double fieldDeg, raDeg, decDeg;
  } cases[] = {{0.5, 83.8, -5.4}, {2, 148.9, 69.1}, {10, 186, 12.5}, {30, 270, -25},
               {60, 300, 35},     {120, 90, 0},     {120, 190, 27}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fieldDeg) + " deg at " + std::to_string(c.raDeg) + ", " + std::to_string(c.decDeg));
    ChartOptions options = samples::chartOptions();
    options.fieldDeg = c.fieldDeg;
    const Document doc = parse(finderChartSvg(samples::track(3, c.raDeg, c.decDeg, 0.01, 0.01), options));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    expectStarsInPlace(doc);
    expectDsosInPlace(doc);
    const Hooks h = hooks(doc);
    const std::size_t stars = doc.withClass("star").size();
    EXPECT_LE(stars, 2000u);
    if (c.fieldDeg >= 10) {
      EXPECT_GE(stars, 100u);
    }
    // The entries of a table to a limit 0.1 fainter than the chart's inside its frame.
    const auto fainterInFrame = [&h](std::size_t count, auto entry, double limit) {
      std::size_t inside = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const auto [ra, dec, mag] = entry(i);
        double x, y;
        inside += mag && hundredths(*mag) <= hundredths(limit) + 10 && h.place(ra * kDeg, dec * kDeg, x, y) &&
                  h.inside(x, y);
      }
      return inside;
    };
    if (h.starMag < 12) {
      const auto star = [](std::size_t i) {
        const HipparcosStar s = hipparcosStar(i);
        return std::tuple{s.raJ2000Deg, s.decJ2000Deg, std::optional<double>(s.vMag)};
      };
      EXPECT_GT(fainterInFrame(hipparcosStarCount(), star, h.starMag), 2000u) << "limit " << h.starMag;
    }
    std::size_t ranked = 0;
    for (const Element& e : doc.withClass("dso")) {
      const auto o = findDeepSkyObject(e.attributes.at("data-id"));
      ranked += o && o->magnitude && o->type != DsoType::darkNebula;
    }
    EXPECT_LE(ranked, 150u);
    if (c.fieldDeg > 20) {
      EXPECT_GE(ranked, 20u);
    }
    if (h.dsoMag < 15) {
      const auto object = [](std::size_t i) {
        const DeepSkyObject o = deepSkyObject(i);
        return std::tuple{o.raJ2000Deg, o.decJ2000Deg,
                          o.type == DsoType::darkNebula ? std::nullopt : o.magnitude};
      };
      EXPECT_GT(fainterInFrame(deepSkyObjectCount(), object, h.dsoMag), 150u) << "limit " << h.dsoMag;
    }
  }
}

// The three views of one field: the formula of each (expectStarsInPlace
// reads it from data-view), the same stars mirrored about the centre's
// vertical or turned about the centre, the arrows with them.
TEST(FinderChart, ViewsMirrorAndTurnTheSky) {
  const auto track = samples::track(10, 148.9, 69.1, 1.5, 0.5);
  std::map<std::string, std::map<int, std::pair<double, double>>> starsByView;
  std::map<std::string, std::pair<double, double>> north, east;
  double cx = 0, cy = 0;
  for (const auto& [view, name] : {std::pair{ChartView::normal, "normal"}, std::pair{ChartView::mirrored, "mirrored"},
                                   std::pair{ChartView::inverted, "inverted"}}) {
    SCOPED_TRACE(name);
    ChartOptions options = samples::chartOptions();
    options.fieldDeg = 5;
    options.view = view;
    const Document doc = parse(finderChartSvg(track, options));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    EXPECT_EQ(doc.elements.front().attributes.at("data-view"), name);
    expectStarsInPlace(doc);
    expectDsosInPlace(doc);
    expectTrackInPlace(doc, track);
    const Hooks h = hooks(doc);
    cx = h.cx, cy = h.cy;
    for (const Element& e : doc.withClass("star")) {
      starsByView[name][std::stoi(e.attributes.at("data-hip"))] = {e.number("cx"), e.number("cy")};
    }
    for (const auto& [cls, into] : {std::pair{"north-arrow", &north}, std::pair{"east-arrow", &east}}) {
      const auto arrow = doc.withClass(cls);
      ASSERT_EQ(arrow.size(), 1u) << cls;
      (*into)[name] = {arrow[0].number("x2") - arrow[0].number("x1"), arrow[0].number("y2") - arrow[0].number("y1")};
    }
  }
  ASSERT_GT(starsByView["normal"].size(), 10u);
  for (const auto& [hip, at] : starsByView["normal"]) {
    ASSERT_TRUE(starsByView["mirrored"].count(hip)) << hip;
    ASSERT_TRUE(starsByView["inverted"].count(hip)) << hip;
    EXPECT_NEAR(starsByView["mirrored"][hip].first, 2 * cx - at.first, 0.15) << hip;
    EXPECT_NEAR(starsByView["mirrored"][hip].second, at.second, 0.05) << hip;
    EXPECT_NEAR(starsByView["inverted"][hip].first, 2 * cx - at.first, 0.15) << hip;
    EXPECT_NEAR(starsByView["inverted"][hip].second, 2 * cy - at.second, 0.15) << hip;
  }
  EXPECT_EQ(starsByView["normal"].size(), starsByView["mirrored"].size());
  // North up but for the inverted view; east left in the normal one only
  // (within the few degrees the meridians turn across a field at +69 deg).
  EXPECT_LT(north["normal"].second, -20);
  EXPECT_LT(north["mirrored"].second, -20);
  EXPECT_GT(north["inverted"].second, 20);
  EXPECT_LT(east["normal"].first, -20);
  EXPECT_GT(east["mirrored"].first, 20);
  EXPECT_GT(east["inverted"].first, 20);
}

// Every view's pixels back to the sky and again to the same pixel, and the
// sky of a pixel where the view puts it: at the angle from the centre the
// projection gives its distance from the middle, 2 atan(r / 2 scale) (ERFA's
// eraSeps), in the direction the view draws (ERFA's position angle, north
// through east: north up but in the inverted view, east left in the normal
// view only).
TEST(FinderChart, EachViewsPixelsGoToTheSkyAndBack) {
  const auto track = samples::track(10, 148.9, 69.1, 1.5, 0.5);
  const Box box{22, 80, 822, 680};
  const struct {
    ChartView view;
    double eastPerRight, northPerDown;  // the sky's east and north for a pixel right and down
  } views[] = {{ChartView::normal, -1, -1}, {ChartView::mirrored, 1, -1}, {ChartView::inverted, 1, 1}};
  for (const auto& v : views) {
    SCOPED_TRACE(static_cast<int>(v.view));
    for (const double fieldDeg : {0.5, 5.0, 60.0, 120.0}) {
      SCOPED_TRACE(fieldDeg);
      const ChartFrame frame = frameForTrack(track, box, fieldDeg, v.view);
      for (double x = box.left; x <= box.right; x += 50) {
        for (double y = box.top; y <= box.bottom; y += 50) {
          const SphericalPlace sky = unprojectStereographic(frame.centre, planePointOf(frame, Pixel{x, y}));
          const std::optional<Pixel> back = pixelOf(frame, sky.raRad, sky.decRad);
          ASSERT_TRUE(back) << x << " " << y;
          EXPECT_NEAR(back->x, x, 1e-7) << y;
          EXPECT_NEAR(back->y, y, 1e-7) << x;
          const double dx = x - frame.cx, dy = y - frame.cy, r = std::hypot(dx, dy);
          const double away = eraSeps(frame.centre.raRad, frame.centre.decRad, sky.raRad, sky.decRad);
          EXPECT_NEAR(away, 2 * std::atan(r / (2 * frame.scale)), 1e-12) << x << " " << y;
          if (r < 1) continue;
          const double angle = eraPas(frame.centre.raRad, frame.centre.decRad, sky.raRad, sky.decRad);
          const double expected = std::atan2(v.eastPerRight * dx, v.northPerDown * dy);
          EXPECT_NEAR(std::remainder(angle - expected, 2 * std::numbers::pi), 0.0, 1e-9) << x << " " << y;
        }
      }
    }
  }
}

TEST(FinderChart, FieldOfViewCircleAndRectangle) {
  const auto track = samples::track(10, 186, 12.5, 1, 0.5);
  const struct {
    double fieldDeg;
    FieldOfView fov;
  } cases[] = {{2, {40, 40, false}}, {5, {60, 40, true}}, {0.5, {12, 12, false}}, {120, {1800, 1800, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fieldDeg);
    ChartOptions options = samples::chartOptions();
    options.fieldDeg = c.fieldDeg;
    options.fov = c.fov;
    options.view = ChartView::inverted;
    const Document doc = parse(finderChartSvg(track, options));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    expectFovInPlace(doc, c.fov.widthArcmin,
                     c.fov.rectangle ? std::optional<double>(c.fov.heightArcmin) : std::nullopt);
  }
  const Document none = parse(finderChartSvg(track, samples::chartOptions()));
  EXPECT_TRUE(none.withClass("fov").empty());
}

// The field holds the whole field of view with a margin, however narrow the
// field asked; a rectangle turned by its position angle points its height
// toward that angle from north through east in every view.
TEST(FinderChart, FieldOfViewHeldWholeAndTurnedByItsAngle) {
  const auto track = samples::track(10, 186, 12.5, 0.05, 0.02);
  for (const ChartView view : {ChartView::normal, ChartView::mirrored, ChartView::inverted}) {
    SCOPED_TRACE(chartViewName(view));
    ChartOptions options = samples::chartOptions();
    options.view = view;
    options.fieldDeg = 1;
    options.fov = FieldOfView{40, 40, false};
    const Document circle = parse(finderChartSvg(track, options));
    const Hooks h = hooks(circle);
    const auto fov = circle.withClass("fov");
    ASSERT_EQ(fov.size(), 1u);
    const double r = fov[0].number("r");
    EXPECT_LE(fov[0].number("cy") + r * 1.05, h.bottom);
    EXPECT_GE(fov[0].number("cy") - r * 1.05, h.top);
    EXPECT_GT(h.fieldDeg(), 1.0);

    options.fov = FieldOfView{60, 20, true, 30};
    const Document turned = parse(finderChartSvg(track, options));
    const Hooks t = hooks(turned);
    const auto rect = turned.withClass("fov");
    ASSERT_EQ(rect.size(), 1u);
    const std::string transform = rect[0].attributes.at("transform");
    double angle = 0, cx = 0, cy = 0;
    ASSERT_EQ(std::sscanf(transform.c_str(), "rotate(%lf %lf %lf)", &angle, &cx, &cy), 3) << transform;
    const double ry = rect[0].number("height") / 2;
    // The middle of the rectangle's northern side (the upper one but in the
    // inverted view), turned as SVG turns it.
    const double a = angle * kDeg;
    const double north = view == ChartView::inverted ? 1.0 : -1.0;
    const double x = cx - north * ry * std::sin(a), y = cy + north * ry * std::cos(a);
    // The sky's point 10' from the centre at position angle 30 deg.
    const double rho = 10.0 / 60 * kDeg, theta = 30 * kDeg;
    const double dec = std::asin(std::sin(t.dec0) * std::cos(rho) + std::cos(t.dec0) * std::sin(rho) * std::cos(theta));
    const double ra = t.ra0 + std::atan2(std::sin(theta) * std::sin(rho) * std::cos(t.dec0),
                                         std::cos(rho) - std::sin(t.dec0) * std::sin(dec));
    double px, py;
    ASSERT_TRUE(t.place(ra, dec, px, py));
    EXPECT_NEAR(x, px, 0.6);
    EXPECT_NEAR(y, py, 0.6);
    // Its corners inside the frame.
    for (const double sx : {-1.0, 1.0}) {
      for (const double sy : {-1.0, 1.0}) {
        const double dx = sx * rect[0].number("width") / 2, dy = sy * ry;
        EXPECT_TRUE(t.inside(cx + dx * std::cos(a) - dy * std::sin(a), cy + dx * std::sin(a) + dy * std::cos(a)));
      }
    }
    bool labelled = false;
    for (const Element& e : turned.elements) labelled = labelled || e.text == "fov 1\u00b0 \u00d7 20\u2032 PA 30\u00b0";
    EXPECT_TRUE(labelled);
  }
}

// "+69°30′", "−5°15′", "+70°": degrees; "9h58m", "10h": RA in degrees.
double gridLabelValue(const std::string& text) {
  if (text.find('h') != std::string::npos) {
    const std::size_t h = text.find('h');
    const double hours = std::stod(text.substr(0, h));
    const double minutes = h + 1 < text.size() ? std::stod(text.substr(h + 1)) : 0;
    return (hours + minutes / 60) * 15;
  }
  const bool negative = text.rfind("\u2212", 0) == 0;
  const std::size_t start = negative ? 3 : text[0] == '+' ? 1 : 0;
  const std::size_t degree = text.find("\u00b0");
  double value = std::stod(text.substr(start, degree - start));
  if (degree + 2 < text.size()) value += std::stod(text.substr(degree + 2)) / 60;
  return negative ? -value : value;
}

// On narrow fields the grid is labelled in minutes of time and arc-minutes,
// each label where its line, by the formula, crosses the frame's edge.
TEST(FinderChart, NarrowFieldGridLabelsWhereTheLinesCross) {
  for (const double field : {0.5, 1.0, 3.0}) {
    SCOPED_TRACE(field);
    ChartOptions options = samples::chartOptions();
    options.fieldDeg = field;
    const Document doc = parse(finderChartSvg(samples::track(3, 148.9, 69.1, 0.01, 0.01), options));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    const Hooks h = hooks(doc);
    std::size_t left = 0, bottom = 0;
    bool minutes = false, arcminutes = false;
    bool inLabels = false;
    for (const Element& e : doc.elements) {
      if (e.hasClass("grid-labels")) {
        inLabels = true;
        continue;
      }
      if (!inLabels) continue;
      if (e.attributes.count("class")) break;  // the next group
      const double value = gridLabelValue(e.text);
      const double x = e.number("x"), y = e.number("y");
      if (e.text.find('h') != std::string::npos) {
        minutes = minutes || e.text.find('m') != std::string::npos;
        if (std::fabs(y - (h.bottom + 10.5 + 3)) > 0.1) continue;  // the labels of the bottom edge
        // The meridian crosses the bottom edge where the formula puts it.
        double best = 1e9;
        for (double dec = h.dec0 / kDeg - field; dec <= h.dec0 / kDeg + field; dec += field / 2000) {
          double px, py;
          h.place(value * kDeg, dec * kDeg, px, py);
          if (std::fabs(py - h.bottom) < 0.5) best = std::min(best, std::fabs(px - x));
        }
        EXPECT_LT(best, 1.0) << e.text;
        ++bottom;
      } else {
        arcminutes = arcminutes || e.text.find("\u2032") != std::string::npos;
        if (std::fabs(x - (h.left - 4)) > 0.1) continue;  // the labels of the left edge
        double best = 1e9;
        for (double ra = h.ra0 / kDeg - 3 * field; ra <= h.ra0 / kDeg + 3 * field; ra += field / 1000) {
          double px, py;
          h.place(ra * kDeg, value * kDeg, px, py);
          if (std::fabs(px - h.left) < 0.5) best = std::min(best, std::fabs(py + 0.35 * 10.5 - y));
        }
        EXPECT_LT(best, 1.0) << e.text;
        ++left;
      }
    }
    EXPECT_GE(left, 1u);
    EXPECT_GE(bottom, 1u);
    EXPECT_TRUE(minutes);
    EXPECT_TRUE(arcminutes);
  }
}

// The stars' labels: magnitudes in tenths without the point beside stars
// near the track on fields of 10 degrees or less only, names beside bright
// stars as the star-name table gives them; deep-sky designations beside
// their symbols.
// The label texts as charts write them, against written-out answers.
// A mark's label finds the nearest free place farther out, with a leader
// from its point, clear of the track and its points, when none beside its
// point is free: within 30 px, 80 px after a label left out, and 400 px for
// the first and the last, which always stay. The page is taken but for
// holes: one on the track 30 px from the first point and one 120 px above
// it; none near the second mark; one 56 px below the third, one 50 px above
// the fourth (too far for it), one 40 px below the last.
TEST(FinderChart, LabelsGoFartherOutWithALeaderWithinTheirReach) {
  ChartFrame frame{};
  frame.box = {0, 0, 800, 600};
  const Box onTrack{330, 283, 410, 317}, above{340, 150, 420, 184}, belowThird{500, 356, 580, 390},
      aboveFourth{600, 216, 680, 250}, belowLast{710, 340, 790, 374};
  const auto inside = [](const Box& b, const Box& hole) {
    return b.left >= hole.left && b.right <= hole.right && b.top >= hole.top && b.bottom <= hole.bottom;
  };
  LabelSpace trackPoints;
  for (double x = 100; x <= 700; x += 6) trackPoints.take({x - 2.5, 297.5, x + 2.5, 302.5});
  for (const bool withTrack : {true, false}) {
    SCOPED_TRACE(withTrack);
    LabelSpace space;
    for (double y = 0; y < 600; y += 5) {
      for (double x = 0; x < 800; x += 5) {
        const Box cell{x, y, x + 5, y + 5};
        bool free = false;
        for (const Box& hole : {onTrack, above, belowThird, aboveFourth, belowLast}) free = free || inside(cell, hole);
        if (!free) space.take(cell);
      }
    }
    std::vector<TrackMark> marks;
    for (const auto& [x, date, m1] : {std::tuple{300.0, "2026-01-01", "m1 9.5"}, std::tuple{450.0, "2026-01-11", ""},
                                      std::tuple{550.0, "2026-01-21", ""}, std::tuple{620.0, "2026-01-31", ""},
                                      std::tuple{700.0, "2026-02-10", "m1 9.7"}}) {
      TrackMark mark;
      mark.index = marks.size(), mark.at = {x, 300}, mark.dateText = date, mark.magnitudeText = m1;
      placeMarkLabel(mark, 0, -1, frame.box);
      marks.push_back(mark);
    }
    const std::size_t dropped = settleMarkLabels(marks, frame, space, withTrack ? trackPoints : LabelSpace{});
    EXPECT_EQ(dropped, 2u);
    const bool labelled[] = {true, false, true, false, true};
    for (std::size_t k = 0; k < marks.size(); ++k) EXPECT_EQ(marks[k].labelled, labelled[k]) << k;
    EXPECT_TRUE(inside(marks[0].box, withTrack ? above : onTrack));
    EXPECT_TRUE(inside(marks[2].box, belowThird));
    EXPECT_TRUE(inside(marks[4].box, belowLast));
    for (const TrackMark& mark : {marks[0], marks[2], marks[4]}) {
      ASSERT_TRUE(mark.leader);
      // From just outside the point's dot to the label's box.
      const double fromPoint = std::hypot(mark.leader->from.x - mark.at.x, mark.leader->from.y - mark.at.y);
      EXPECT_GT(fromPoint, 3.2);
      EXPECT_LT(fromPoint, 6);
      const Box& b = mark.box;
      EXPECT_TRUE(mark.leader->to.x >= b.left - 1e-9 && mark.leader->to.x <= b.right + 1e-9 &&
                  mark.leader->to.y >= b.top - 1e-9 && mark.leader->to.y <= b.bottom + 1e-9);
      EXPECT_TRUE(std::fabs(mark.leader->to.x - b.left) < 1e-9 || std::fabs(mark.leader->to.x - b.right) < 1e-9 ||
                  std::fabs(mark.leader->to.y - b.top) < 1e-9 || std::fabs(mark.leader->to.y - b.bottom) < 1e-9);
      // The label's place is taken, its leader too.
      EXPECT_FALSE(space.isFree(b));
      const Pixel middle{(mark.leader->from.x + mark.leader->to.x) / 2, (mark.leader->from.y + mark.leader->to.y) / 2};
      EXPECT_FALSE(space.isFree({middle.x - 0.5, middle.y - 0.5, middle.x + 0.5, middle.y + 0.5}));
    }
  }
}

// farPlace against every place of the page: the nearest box clear of the
// point by clearPx, the first clockwise from straight above, inside the
// page's edges (beside the left edge too, and none when only boxes over the
// edge would be free); and a leader across free stripes too thin for a
// label is taken all along, so that no later label lies over it.
TEST(FinderChart, AFarPlaceIsTheNearestClearOneAndItsLeaderIsTakenAllAlong) {
  const Box page{0, 0, 800, 600};
  const Box label{0, 0, 60, 20};
  const auto gapOf = [](const Box& b, Pixel p) {
    return std::hypot(std::max({b.left - p.x, 0.0, p.x - b.right}), std::max({b.top - p.y, 0.0, p.y - b.bottom}));
  };
  // By the left edge with the page right of x = 40 taken: no room.
  for (const auto& [anchor, taken] : {std::pair{Pixel{400, 300}, Box{}}, std::pair{Pixel{10, 300}, Box{}},
                                      std::pair{Pixel{10, 300}, Box{40, 0, 800, 600}}}) {
    SCOPED_TRACE(taken.right);
    LabelSpace space;
    if (taken.right > 0) space.take(taken);
    const auto shift = farPlace(label, anchor, 5, 100, page, space, LabelSpace{});
    // Every shift of the page's 2 px grid: the least ring of 2 px, then the
    // least angle clockwise from above.
    std::optional<std::pair<int, double>> best;
    Pixel expected{};
    for (double y = -label.top; y + label.bottom <= page.bottom; y += 2) {
      for (double x = -label.left; x + label.right <= page.right; x += 2) {
        const Box c{label.left + x, label.top + y, label.right + x, label.bottom + y};
        const double gap = gapOf(c, anchor);
        if (gap < 5 || gap > 100 || !space.isFree(c)) continue;
        double turn = std::atan2((c.left + c.right) / 2 - anchor.x, anchor.y - (c.top + c.bottom) / 2);
        if (turn < 0) turn += 2 * std::numbers::pi;
        const std::pair<int, double> key{static_cast<int>(gap / 2), turn};
        if (!best || key < *best) best = key, expected = {x, y};
      }
    }
    ASSERT_EQ(shift.has_value(), best.has_value());
    if (!shift) continue;
    EXPECT_EQ(shift->x, expected.x);
    EXPECT_EQ(shift->y, expected.y);
  }
  // Stripes 5 px high taken, 5 px free, within 80 px of the first mark.
  ChartFrame frame{};
  frame.box = page;
  LabelSpace space;
  for (double y = 220; y < 380; y += 10) space.take({320, y, 480, y + 5});
  std::vector<TrackMark> marks;
  for (const double x : {400.0, 700.0}) {
    TrackMark mark;
    mark.index = marks.size(), mark.at = {x, 300}, mark.dateText = "2026-01-01";
    placeMarkLabel(mark, 0, -1, frame.box);
    marks.push_back(mark);
  }
  settleMarkLabels(marks, frame, space, LabelSpace{});
  ASSERT_TRUE(marks[0].leader);
  const Leader& leader = *marks[0].leader;
  const double length = std::hypot(leader.to.x - leader.from.x, leader.to.y - leader.from.y);
  EXPECT_GT(length, 40.0);
  for (double along = 0; along <= length; along += 0.5) {
    const double x = leader.from.x + (leader.to.x - leader.from.x) * along / length,
                 y = leader.from.y + (leader.to.y - leader.from.y) * along / length;
    EXPECT_FALSE(space.isFree({x - 0.25, y - 0.25, x + 0.25, y + 0.25})) << along << " px along";
  }
}
// A far label's leader keeps clear of the track: here the nearest free
// places lie just above the track, right of the mark, where a leader would
// run along the track; beyond its first 20 px the chosen leader stays 8 px
// from the track's polyline (measured from the segments here).
TEST(FinderChart, AFarLabelsLeaderKeepsOffTheTrack) {
  const Box page{0, 0, 400, 300};
  const Box label{0, 0, 40, 12};
  const Pixel anchor{200, 200};
  const std::vector<Pixel> track{{0, 200}, {200, 200}, {400, 210}};
  LabelSpace trackSpace;
  for (std::size_t k = 0; k + 1 < track.size(); ++k) {
    for (double t = 0; t <= 1; t += 1.0 / 200) {
      const double x = track[k].x + (track[k + 1].x - track[k].x) * t, y = track[k].y + (track[k + 1].y - track[k].y) * t;
      trackSpace.take({x - 1, y - 1, x + 1, y + 1});
    }
  }
  // Free: a strip right of the mark just above the track, and a place
  // straight above it 70 px away.
  LabelSpace space;
  for (const Box& taken : {Box{0, 0, 400, 100}, Box{0, 100, 180, 150}, Box{240, 100, 400, 150},
                           Box{180, 130, 240, 150}, Box{0, 150, 250, 300}, Box{250, 199, 400, 300}}) {
    space.take(taken);
  }
  const auto shift = farPlace(label, anchor, 5, 400, page, space, trackSpace);
  ASSERT_TRUE(shift);
  const Box placed{label.left + shift->x, label.top + shift->y, label.right + shift->x, label.bottom + shift->y};
  const Leader leader = leaderTo(placed, anchor, 0);
  const auto fromTrack = [&](double x, double y) {
    double least = HUGE_VAL;
    for (std::size_t k = 0; k + 1 < track.size(); ++k) {
      const double ax = track[k].x, ay = track[k].y, bx = track[k + 1].x - ax, by = track[k + 1].y - ay;
      const double t = std::clamp(((x - ax) * bx + (y - ay) * by) / (bx * bx + by * by), 0.0, 1.0);
      least = std::min(least, std::hypot(x - ax - t * bx, y - ay - t * by));
    }
    return least;
  };
  const double length = std::hypot(leader.to.x - anchor.x, leader.to.y - anchor.y);
  EXPECT_GT(length, 20.0);
  for (double along = 20; along <= length; along += 0.5) {
    const double x = anchor.x + (leader.to.x - anchor.x) * along / length,
                 y = anchor.y + (leader.to.y - anchor.y) * along / length;
    EXPECT_GE(fromTrack(x, y), 8.0) << along << " px along, the box at " << placed.left << ", " << placed.top;
  }
}

// The first date, with no free place within its reach, goes to the place
// around its point that covers the fewest stars (stars thicker to the right
// and below; counted here by each place's box against the stars' boxes).
TEST(FinderChart, AStayingDateWithNoFreePlaceCoversTheFewestStars) {
  ChartFrame frame{};
  frame.box = {0, 0, 800, 600};
  std::vector<Box> stars;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  while (stars.size() < 2000) {
    const double x = 800 * u(random), y = 600 * u(random);
    if (u(random) < x / 800 * y / 600) stars.push_back({x - 2, y - 2, x + 2, y + 2});
  }
  LabelSpace space;
  space.take(frame.box);  // nothing is free anywhere
  for (const Box& star : stars) space.take(star);
  TrackMark mark;
  mark.index = 0, mark.at = {400, 300}, mark.dateText = "2026-01-01", mark.magnitudeText = "m1 7.3";
  placeMarkLabel(mark, 0, -1, frame.box);
  const auto covered = [&](const Box& box) {
    return std::count_if(stars.begin(), stars.end(), [&](const Box& s) {
      return box.left < s.right && s.left < box.right && box.top < s.bottom && s.top < box.bottom;
    });
  };
  // The places it may take: as laid out, and the eight directions at one,
  // two and three times the distance.
  std::vector<long> counts{covered(mark.box)};
  for (const double reach : {1.0, 2.0, 3.0}) {
    for (const auto& [ox, oy] : std::initializer_list<std::pair<double, double>>{
             {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0.7, -0.7}, {0.7, 0.7}, {-0.7, -0.7}, {-0.7, 0.7}}) {
      TrackMark candidate = mark;
      if (placeMarkLabel(candidate, reach * ox, reach * oy, frame.box)) counts.push_back(covered(candidate.box));
    }
  }
  ASSERT_LT(*std::min_element(counts.begin(), counts.end()), *std::max_element(counts.begin(), counts.end()));
  std::vector<TrackMark> marks{mark};
  settleMarkLabels(marks, frame, space, LabelSpace{});
  EXPECT_TRUE(marks[0].labelled);
  EXPECT_EQ(covered(marks[0].box), *std::min_element(counts.begin(), counts.end()));
}


TEST(FinderChart, MagnitudeAndDesignationTexts) {
  const std::pair<double, const char*> magnitudes[] = {
      {8.4, "84"}, {8.449, "84"}, {8.46, "85"}, {11.96, "120"}, {0.04, "0"}, {-0.5, "\u22125"}, {-1.46, "\u221215"}};
  for (const auto& [v, text] : magnitudes) EXPECT_EQ(starMagnitudeText(v), text) << v;
  const std::pair<const char*, const char*> designations[] = {
      {"M 31", "M31"}, {"M 1", "M1"}, {"NGC 2366", "NGC 2366"}, {"Mel 111", "Mel 111"}, {"M ", "M "}, {"IC 434", "IC 434"}};
  for (const auto& [given, text] : designations) EXPECT_EQ(dsoLabelText(given), text) << given;
}

TEST(FinderChart, StarMagnitudesNamesAndDesignations) {
  using namespace cometpos::sky;
  for (const double field : {3.0, 10.0, 12.0, 40.0}) {
    SCOPED_TRACE(field);
    ChartOptions options = samples::chartOptions();
    options.fieldDeg = field;
    const auto track = samples::track(20, 300, 35, field * 0.7, field * 0.3);
    const Document doc = parse(finderChartSvg(track, options));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    std::map<int, std::pair<double, double>> stars;
    for (const Element& e : doc.withClass("star")) {
      stars[std::stoi(e.attributes.at("data-hip"))] = {e.number("cx"), e.number("cy")};
    }
    const auto magnitudes = doc.withClass("star-mag");
    if (field <= 10) {
      EXPECT_GE(magnitudes.size(), 3u);
    } else {
      EXPECT_TRUE(magnitudes.empty());
    }
    const Hooks h = hooks(doc);
    for (const Element& e : magnitudes) {
      const int hip = std::stoi(e.attributes.at("data-hip"));
      const auto star = findHipparcosStar(hip);
      ASSERT_TRUE(star && stars.count(hip)) << hip;
      const long tenths = std::lround(star->vMag * 10);
      EXPECT_EQ(e.text, (tenths < 0 ? "\u2212" : "") + std::to_string(std::labs(tenths))) << hip;
      EXPECT_LT(std::hypot(e.number("x") - stars[hip].first, e.number("y") - stars[hip].second), 30) << hip;
      double nearest = 1e9;
      for (const TrackPoint& p : track) {
        double x, y;
        h.place(p.raRad, p.decRad, x, y);
        nearest = std::min(nearest, std::hypot(x - stars[hip].first, y - stars[hip].second));
      }
      // Within 120 px of the track (its points lie closer than that apart).
      EXPECT_LT(nearest, 120 + 30) << hip;
    }
    for (const Element& e : doc.withClass("star-name")) {
      const int hip = std::stoi(e.attributes.at("data-hip"));
      const StarName* name = starName(hip);
      ASSERT_TRUE(name && stars.count(hip)) << hip;
      const bool known = (!name->properName.empty() && e.text == name->properName) ||
                         (!name->bayer.empty() && e.text.rfind(name->bayer, 0) == 0) ||
                         (!name->flamsteed.empty() && e.text.rfind(name->flamsteed, 0) == 0);
      EXPECT_TRUE(known) << hip << " " << e.text;
      if (std::hypot(e.number("x") - stars[hip].first, e.number("y") - stars[hip].second) < 40) continue;
      // Farther out, a bright star's name has a leader from its disc to it.
      EXPECT_LT(findHipparcosStar(hip)->vMag, kAlwaysNamedMag) << hip;
      bool led = false;
      for (const Element& l : doc.withClass("leader")) {
        if (l.attributes.count("data-hip") == 0 || std::stoi(l.attributes.at("data-hip")) != hip) continue;
        led = std::hypot(l.number("x1") - stars[hip].first, l.number("y1") - stars[hip].second) < 8 &&
              std::hypot(l.number("x2") - e.number("x"), l.number("y2") - e.number("y")) < 80;
      }
      EXPECT_TRUE(led) << hip;
    }
    std::map<std::string, std::pair<double, double>> objects;
    for (const Element& e : doc.withClass("dso")) objects[e.attributes.at("data-id")] = {e.number("data-cx"), e.number("data-cy")};
    const auto designations = doc.withClass("dso-label");
    EXPECT_FALSE(designations.empty());
    for (const Element& e : designations) {
      const std::string id = e.attributes.at("data-id");
      ASSERT_TRUE(objects.count(id)) << id;
      std::string expected = id;
      if (expected.rfind("M ", 0) == 0) expected.erase(1, 1);
      EXPECT_EQ(e.text, expected);
    }
  }
}

// Whether the even-odd fill of a path of closed rings ("Mx,yL...Z ...")
// covers a point.
bool pathCovers(const std::string& d, double px, double py) {
  bool inside = false;
  std::vector<std::pair<double, double>> ring;
  const auto closeRing = [&] {
    for (std::size_t i = 0, j = ring.size() ? ring.size() - 1 : 0; i < ring.size(); j = i++) {
      const auto [xi, yi] = ring[i];
      const auto [xj, yj] = ring[j];
      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    ring.clear();
  };
  std::size_t i = 0;
  while (i < d.size()) {
    const char c = d[i];
    if (c == 'M' || c == 'L') {
      if (c == 'M') closeRing();
      std::size_t used = 0;
      const double x = std::stod(d.substr(i + 1), &used);
      i += 1 + used + 1;  // the comma
      const double y = std::stod(d.substr(i), &used);
      i += used;
      ring.emplace_back(x, y);
    } else {
      ++i;
    }
  }
  closeRing();
  return inside;
}

// The Milky Way on fields of 20 degrees and more: its faintest level covers
// the galactic equator and leaves high galactic latitudes bare, wherever
// the chart is centred (also on the band itself, where the level's area
// holds the antipode and a plain fill would turn it inside out).
TEST(FinderChart, MilkyWayCoversTheGalacticEquatorOnly) {
  const struct {
    double fieldDeg, raDeg, decDeg;
  } cases[] = {{120, 266.4, -28.9}, {60, 300, 35}, {120, 90, 20}, {30, 83, 5}, {20, 10, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fieldDeg) + " deg at " + std::to_string(c.raDeg));
    ChartOptions options = samples::chartOptions();
    options.fieldDeg = c.fieldDeg;
    const Document doc = parse(finderChartSvg(samples::track(3, c.raDeg, c.decDeg, 0.01, 0.01), options));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    const Hooks h = hooks(doc);
    const auto levels = doc.withClass("milky-way-level");
    ASSERT_FALSE(levels.empty());
    ASSERT_EQ(levels.front().attributes.at("data-level"), "1");
    const std::string& faintest = levels.front().attributes.at("d");
    std::size_t onEquator = 0, covered = 0;
    for (double l = 0; l < 360; l += 2) {
      for (const double b : {0.0, 60.0, -60.0}) {
        double ra, dec;
        eraG2icrs(l * kDeg, b * kDeg, &ra, &dec);
        double x, y;
        if (!h.place(ra, dec, x, y) || !h.inside(x, y, 5)) continue;
        if (b == 0) {
          // Dark clouds cut the outline in places: most of the equator is in.
          ++onEquator;
          covered += pathCovers(faintest, x, y);
        } else {
          EXPECT_FALSE(pathCovers(faintest, x, y)) << "l " << l << ", b " << b;
        }
      }
    }
    EXPECT_GE(static_cast<double>(covered), 0.8 * static_cast<double>(onEquator));
  }
  ChartOptions narrow = samples::chartOptions();
  narrow.fieldDeg = 19;
  EXPECT_TRUE(parse(finderChartSvg(samples::track(3, 266.4, -28.9, 0.01, 0.01), narrow))
                  .withClass("milky-way-level")
                  .empty());
}

// The approaches whose object is in the frame, listed in its corner.
TEST(FinderChart, ApproachesInsideTheFrameListed) {
  ChartOptions options = samples::chartOptions();
  options.fieldDeg = 5;
  options.approaches = {{"M 81", "2026-01-03 04:05 TT", 12.34, 215.4, 148.888 * kDeg, 69.065 * kDeg},
                        {"<NGC 9999>", "2026-01-04 00:00 TT", 50, 10, 150 * kDeg, 69.5 * kDeg},
                        {"M 31", "2026-01-05 00:00 TT", 3, 0, 10.68 * kDeg, 41.27 * kDeg}};
  const Document doc = parse(finderChartSvg(samples::track(5, 148.9, 69.1, 1, 0.3), options));
  ASSERT_TRUE(doc.wellFormed) << doc.error;
  const auto lines = doc.withClass("approach");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].attributes.at("data-id"), "M 81");
  EXPECT_EQ(lines[0].text, "M 81  2026-01-03 04:05 TT  12.3\u2032  PA 215\u00b0");
  EXPECT_EQ(lines[1].text.rfind("<NGC 9999>", 0), 0u);
  const Document none = parse(finderChartSvg(samples::track(5, 148.9, 69.1, 1, 0.3), samples::chartOptions()));
  EXPECT_TRUE(none.withClass("approach").empty());
}

TEST(BrightnessGraph, CurvesOneVertexPerPointWithBreaks) {
  std::vector<GraphPoint> points = samples::graph(100);
  points[40].bestAltitudeDeg.reset();
  const Document doc = parse(brightnessGraphSvg(points, GraphOptions{{"Comet <&> \"x\""}, 1123, 794}));
  ASSERT_TRUE(doc.wellFormed) << doc.error;

  std::size_t withM1 = 0, runs = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!points[i].m1) continue;
    ++withM1;
    if (i == 0 || !points[i - 1].m1) ++runs;
  }
  const auto m1 = doc.withClass("m1");
  EXPECT_EQ(m1.size(), runs);
  std::vector<std::pair<double, double>> m1Vertices;
  for (const Element& e : m1) {
    const auto v = vertices(e);
    m1Vertices.insert(m1Vertices.end(), v.begin(), v.end());
  }
  ASSERT_EQ(m1Vertices.size(), withM1);
  // Brighter is higher (smaller y); time runs to the right.
  std::vector<const GraphPoint*> magnitudes;
  for (const GraphPoint& p : points) {
    if (p.m1) magnitudes.push_back(&p);
  }
  for (std::size_t i = 1; i < magnitudes.size(); ++i) {
    EXPECT_GT(m1Vertices[i].first, m1Vertices[i - 1].first);
    const double dm = *magnitudes[i]->m1 - *magnitudes[i - 1]->m1;
    const double dy = m1Vertices[i].second - m1Vertices[i - 1].second;
    if (std::fabs(dm) > 1e-3) {
      EXPECT_GT(dm * dy, 0) << i;
    }
  }

  const auto elongation = doc.withClass("elongation");
  ASSERT_EQ(elongation.size(), 1u);
  EXPECT_EQ(vertices(elongation[0]).size(), points.size());
  const auto altitude = doc.withClass("altitude");
  ASSERT_EQ(altitude.size(), 2u);
  EXPECT_EQ(vertices(altitude[0]).size() + vertices(altitude[1]).size(), points.size() - 1);
  // The same time axis: a point's m1 and elongation vertices share x.
  EXPECT_NEAR(vertices(elongation[0])[0].first, m1Vertices[0].first, 0.05);

  bool titled = false;
  for (const Element& e : doc.elements) titled |= e.text == "Comet <&> \"x\"";
  EXPECT_TRUE(titled);
}

TEST(BrightnessGraph, FewPointsAndNoMagnitudes) {
  std::vector<GraphPoint> one = {{cometpos::instantFromTt({2461000.5, 0.0}, 69.0), "2026-01-01T00:00", 7.0, 50.0, std::nullopt}};
  const Document a = parse(brightnessGraphSvg(one, GraphOptions{}));
  ASSERT_TRUE(a.wellFormed);
  ASSERT_EQ(a.withClass("m1").size(), 1u);
  EXPECT_EQ(vertices(a.withClass("m1")[0]).size(), 1u);
  EXPECT_EQ(a.withClass("m1-point").size(), 1u);  // a lone point still shows
  EXPECT_TRUE(a.withClass("altitude").empty());

  std::vector<GraphPoint> none = samples::graph(20);
  for (GraphPoint& p : none) p.m1.reset();
  const Document b = parse(brightnessGraphSvg(none, GraphOptions{}));
  ASSERT_TRUE(b.wellFormed);
  EXPECT_TRUE(b.withClass("m1").empty());
  EXPECT_EQ(vertices(b.withClass("elongation")[0]).size(), none.size());

  EXPECT_TRUE(parse(brightnessGraphSvg({}, GraphOptions{})).wellFormed);
}

// Values so large that half a day or a quarter magnitude does not change
// them: the time or the magnitude axis has no length, the degrees axis is
// 3e15 steps of 30 degrees. The graph still ends, its grid bounded, with the
// points in the middle of an axis without length rather than off the page.
TEST(BrightnessGraph, ValuesTooLargeForTheirAxesStayInThePanels) {
  const auto at = [](double days) { return cometpos::Instant{{cometpos::kDayZeroJd, days}, {cometpos::kDayZeroJd, days}}; };
  const struct {
    std::vector<GraphPoint> points;
    bool sameTime, sameMagnitude;
  } cases[] = {
      {std::vector<GraphPoint>(3, GraphPoint{at(1e17), "far", 8.0, 60.0, std::nullopt}), true, false},
      {{{at(1.0), "1", 1e17, 1e17, 30.0}, {at(2.0), "2", 1e17, 1e17, 30.0}, {at(3.0), "3", 1e17, 1e17, 30.0}},
       false, true},
  };
  for (const auto& c : cases) {
    const Document doc = parse(brightnessGraphSvg(c.points, GraphOptions{}));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    const auto panels = doc.withClass("panel");
    ASSERT_EQ(panels.size(), 2u);
    std::size_t lines = 0;
    for (const Element& e : doc.elements) lines += e.name == "line";
    EXPECT_LE(lines, 250u);
    for (const auto& [curve, panel] : {std::pair{"m1", panels[0]}, std::pair{"elongation", panels[1]}}) {
      const auto drawn = doc.withClass(curve);
      ASSERT_EQ(drawn.size(), 1u) << curve;
      const double left = panel.number("x"), top = panel.number("y");
      const double right = left + panel.number("width"), bottom = top + panel.number("height");
      for (const auto& [x, y] : vertices(drawn[0])) {
        EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << curve << " at " << x << "," << y;
        if (c.sameTime) {
          EXPECT_NEAR(x, (left + right) / 2, 0.05) << curve;
        }
        if (c.sameMagnitude && curve == std::string("m1")) {
          EXPECT_NEAR(y, (top + bottom) / 2, 0.05);
        }
      }
    }
  }
}

// Every byte of a small chart (stars with names, deep-sky objects, figures,
// a constellation's name, the grid and its labels, marks with m1, a field of
// view, the mirrored view, an escaped title with UTF-8 and a control
// character) and of a small graph (a break in the m1 curve) as committed.
// When a change to the pictures is meant, the documents written beside the
// test (the message names them) replace the files in tests/data.
TEST(Pictures, SmallChartAndGraphAreTheCommittedDocuments) {
  ChartOptions chartOptions;
  chartOptions.titleLines = {"C/2026 A1 (Example) & <Bo\xc3\xb6tes>", "ctrl\x1b[31m bad\xff 2026-01-01 to 2026-01-12"};
  chartOptions.fieldDeg = 15;
  chartOptions.starMag = 5.0;
  chartOptions.dsoMag = 6.0;
  chartOptions.fov = FieldOfView{120, 80, true};
  chartOptions.view = ChartView::mirrored;
  chartOptions.widthPx = 560;
  chartOptions.heightPx = 420;
  const GraphOptions graphOptions{{"C/2026 A1 (Example)", "m1 & elongation"}, 480, 320};
  const std::pair<const char*, std::string> cases[] = {
      {"chart_small.svg", finderChartSvg(samples::track(12, 80, 10, 8, -3), chartOptions)},
      {"graph_small.svg", brightnessGraphSvg(samples::graph(12), graphOptions)}};
  for (const auto& [name, written] : cases) {
    cometpos::testing::expectCommittedDocument(COMETPOS_TEST_DATA, COMETPOS_TEST_OUTPUT, name, written);
  }
}

}  // namespace
