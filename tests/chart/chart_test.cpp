// The SVG writer, the finder chart and the brightness graph, read back by a
// real XML parser (expat): places against the projection's formula, marks
// against their points, escaping of untrusted text, the curves' vertices;
// and a small chart and graph byte for byte as committed in tests/data.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "chart/brightness_graph.h"
#include "chart/finder_chart.h"
#include "chart/svg_writer.h"
#include "sample_tracks.h"
#include "skydata/sky_catalogue.h"
#include "svg_document.h"
#include "tests/test_files.h"

namespace {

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
  expectTrackInPlace(doc, track);
  expectLabelsApart(doc);
  const auto marks = doc.withClass("track-mark");
  EXPECT_GE(marks.size(), 6u);
  EXPECT_LT(marks.size(), track.size());  // thinned to be readable
  EXPECT_EQ(marks.front().attributes.at("data-date"), track.front().label);
  EXPECT_EQ(marks.back().attributes.at("data-date"), track.back().label);
  // m1 at the first and the last mark only.
  int magnitudeLabels = 0;
  for (const Element& e : doc.withClass("mark-label")) magnitudeLabels += e.text.rfind("m1 ", 0) == 0;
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
      {"one point", samples::track(1, 120, 20, 0, 0), std::nullopt, 10},
      {"no m1", noM1, std::nullopt, 0},
      {"field asked too small", samples::track(5, 60, 0, 1, 1), 3.0, 10},
      {"field asked too large", samples::track(5, 60, 0, 1, 1), 500.0, 120},
      {"field asked", samples::track(5, 60, 0, 1, 1), 33.0, 33},
      {"half the sky", samples::track(100, 0, 0, 200, 0), std::nullopt, 120},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartOptions options = samples::chartOptions();
    options.fieldDeg = c.fieldDeg;
    const Document doc = parse(finderChartSvg(c.track, options));
    ASSERT_TRUE(doc.wellFormed) << doc.error;
    expectStarsInPlace(doc);
    if (c.expectedFieldDeg != 120) expectTrackInPlace(doc, c.track);
    expectLabelsApart(doc);
    const Hooks h = hooks(doc);
    if (c.expectedFieldDeg > 0) {
      EXPECT_NEAR(h.fieldDeg(), c.expectedFieldDeg, 1e-6);
    } else {
      EXPECT_GT(h.fieldDeg(), 10.0 - 1e-9);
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
    for (const Element& e : doc.withClass("mark-label")) anyM1 |= e.text.rfind("m1 ", 0) == 0;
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
  options.limitingMag = 4.0;
  options.widthPx = 816;  // US Letter portrait
  options.heightPx = 1056;
  const std::string svg = finderChartSvg(samples::track(30, 80, 10, 10, 5), options);
  const Document doc = parse(svg);
  ASSERT_TRUE(doc.wellFormed);
  EXPECT_EQ(doc.elements.front().attributes.at("width"), "816");
  expectStarsInPlace(doc, 4.0);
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

// Every byte of a small chart (stars, figures, a name, the grid and its
// labels, marks with m1, an escaped title with UTF-8 and a control
// character) and of a small graph (a break in the m1 curve) as committed.
// When a change to the pictures is meant, the documents written beside the
// test (the message names them) replace the files in tests/data.
TEST(Pictures, SmallChartAndGraphAreTheCommittedDocuments) {
  ChartOptions chartOptions;
  chartOptions.titleLines = {"C/2026 A1 (Example) & <Bo\xc3\xb6tes>", "ctrl\x1b[31m bad\xff 2026-01-01 to 2026-01-12"};
  chartOptions.fieldDeg = 24;
  chartOptions.limitingMag = 4.0;
  chartOptions.widthPx = 560;
  chartOptions.heightPx = 420;
  const GraphOptions graphOptions{{"C/2026 A1 (Example)", "m1 & elongation"}, 480, 320};
  const std::pair<const char*, std::string> cases[] = {
      {"chart_small.svg", finderChartSvg(samples::track(12, 80, 10, 8, -3), chartOptions)},
      {"graph_small.svg", brightnessGraphSvg(samples::graph(12), graphOptions)}};
  for (const auto& [name, written] : cases) {
    const std::string committed = cometpos::testing::readFile(std::string(COMETPOS_TEST_DATA "/") + name);
    if (written == committed) continue;
    const auto differ = std::mismatch(written.begin(), written.end(), committed.begin(), committed.end());
    const std::string actual = std::string(COMETPOS_TEST_OUTPUT "/") + name;
    std::ofstream(actual, std::ios::binary) << written;
    ADD_FAILURE() << name << " differs from byte " << (differ.first - written.begin()) << " (" << written.size()
                  << " bytes written, " << committed.size() << " committed); written to " << actual;
  }
}

}  // namespace
