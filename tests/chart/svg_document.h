// SVG documents read back by a real XML parser (expat), and the checks of a
// finder chart against its hooks: stars, deep-sky objects, the field of view
// and marks where the projection's formula and the view's (written out
// here) put them, every catalogue entry to the limits drawn, labels that do
// not overlap.
#pragma once

#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chart/finder_chart.h"
#include "skydata/telescopic_catalogue.h"

namespace svg_checks {

using namespace cometpos;

using namespace cometpos::chart;
constexpr double kDeg = std::numbers::pi / 180.0;

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  double number(const std::string& key) const {
    const auto it = attributes.find(key);
    EXPECT_NE(it, attributes.end()) << name << " has no " << key;
    return it == attributes.end() ? NAN : std::stod(it->second);
  }
  bool hasClass(const std::string& c) const {
    const auto it = attributes.find("class");
    return it != attributes.end() && it->second == c;
  }
};

struct Document {
  bool wellFormed = false;
  std::string error;
  std::vector<Element> elements;  // in document order
  std::vector<Element> withClass(const std::string& c) const {
    std::vector<Element> out;
    for (const Element& e : elements) {
      if (e.hasClass(c)) out.push_back(e);
    }
    return out;
  }
};

inline Document parse(const std::string& svg) {
  Document doc;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  struct State {
    Document* doc;
    std::vector<std::size_t> open;
  } state{&doc, {}};
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* s = static_cast<State*>(data);
        Element e{name, {}, {}};
        for (int i = 0; attributes[i]; i += 2) e.attributes[attributes[i]] = attributes[i + 1];
        s->open.push_back(s->doc->elements.size());
        s->doc->elements.push_back(std::move(e));
      },
      [](void* data, const XML_Char*) { static_cast<State*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto* s = static_cast<State*>(data);
    if (!s->open.empty()) s->doc->elements[s->open.back()].text.append(text, static_cast<std::size_t>(length));
  });
  doc.wellFormed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
  if (!doc.wellFormed) {
    doc.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return doc;
}

// The projection as the chart's hooks describe it, written out here: the
// plane point (X east, Y north) of the stereographic projection, and the
// pixel x = cx - s X, y = cy - s Y (normal), x = cx + s X, y = cy - s Y
// (mirrored), x = cx + s X, y = cy + s Y (inverted).
struct Hooks {
  double ra0, dec0, cx, cy, scale;
  double left, top, right, bottom;
  std::string view;
  double starMag, dsoMag;

  // False for the centre's antipode and places within about 0.1 deg of it.
  bool place(double ra, double dec, double& x, double& y) const {
    const double dra = ra - ra0;
    const double d = 1 + std::sin(dec0) * std::sin(dec) + std::cos(dec0) * std::cos(dec) * std::cos(dra);
    const double X = 2 * std::cos(dec) * std::sin(dra) / d;
    const double Y = 2 * (std::cos(dec0) * std::sin(dec) - std::sin(dec0) * std::cos(dec) * std::cos(dra)) / d;
    x = view == "normal" ? cx - scale * X : cx + scale * X;
    y = view == "inverted" ? cy + scale * Y : cy - scale * Y;
    return d >= 1e-6;
  }
  double fieldDeg() const { return 4 * std::atan((right - left) / 2 / scale / 2) / kDeg; }
  bool inside(double x, double y, double margin = 0) const {
    return x >= left + margin && x <= right - margin && y >= top + margin && y <= bottom - margin;
  }
};

inline Hooks hooks(const Document& doc) {
  Hooks h{};
  EXPECT_FALSE(doc.elements.empty());
  if (doc.elements.empty()) return h;
  const Element& root = doc.elements.front();
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(root.attributes.at("data-projection"), "stereographic");
  h.ra0 = root.number("data-ra0-deg") * kDeg;
  h.dec0 = root.number("data-dec0-deg") * kDeg;
  h.cx = root.number("data-cx");
  h.cy = root.number("data-cy");
  h.scale = root.number("data-scale");
  h.view = root.attributes.count("data-view") ? root.attributes.at("data-view") : "";
  EXPECT_TRUE(h.view == "normal" || h.view == "mirrored" || h.view == "inverted") << h.view;
  h.starMag = root.number("data-star-mag");
  h.dsoMag = root.number("data-dso-mag");
  const auto frames = doc.withClass("frame");
  EXPECT_EQ(frames.size(), 1u);
  if (frames.empty()) return h;
  h.left = frames[0].number("x");
  h.top = frames[0].number("y");
  h.right = h.left + frames[0].number("width");
  h.bottom = h.top + frames[0].number("height");
  return h;
}

inline std::vector<std::pair<double, double>> vertices(const Element& polyline) {
  std::vector<std::pair<double, double>> out;
  std::istringstream in(polyline.attributes.at("points"));
  std::string pair;
  while (in >> pair) {
    const auto comma = pair.find(',');
    out.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return out;
}

// A magnitude in hundredths, as the limits are compared.
inline long hundredths(double mag) { return std::lround(mag * 100); }

// Every star where the formula puts it, inside the frame, no fainter than
// the chart's limit (and that limit the one expected, when given), and every
// Hipparcos star to the limit inside the frame drawn (those within a pixel
// of the frame's edge left aside: the pixels are written to 0.1 px).
inline void expectStarsInPlace(const Document& doc, std::optional<double> expectedLimit = std::nullopt) {
  using namespace cometpos::sky;
  const Hooks h = hooks(doc);
  if (expectedLimit) {
    EXPECT_EQ(h.starMag, *expectedLimit);
  }
  EXPECT_LE(h.starMag, 12.0);
  std::map<int, HipparcosStar> byHip;
  for (std::size_t i = 0; i < hipparcosStarCount(); ++i) {
    const HipparcosStar s = hipparcosStar(i);
    byHip[s.hip] = s;
  }
  std::map<int, bool> drawn;
  for (const Element& e : doc.withClass("star")) {
    ASSERT_EQ(e.name, "circle");
    const int hip = std::stoi(e.attributes.at("data-hip"));
    ASSERT_TRUE(byHip.count(hip)) << hip;
    const HipparcosStar& star = byHip[hip];
    EXPECT_LE(hundredths(star.vMag), hundredths(h.starMag)) << hip;
    double x, y;
    EXPECT_TRUE(h.place(star.raJ2000Deg * kDeg, star.decJ2000Deg * kDeg, x, y));
    EXPECT_NEAR(e.number("cx"), x, 0.5) << hip;
    EXPECT_NEAR(e.number("cy"), y, 0.5) << hip;
    EXPECT_TRUE(h.inside(e.number("cx"), e.number("cy"))) << hip << " outside the frame";
    EXPECT_FALSE(drawn[hip]) << hip << " twice";
    drawn[hip] = true;
  }
  for (const auto& [hip, star] : byHip) {
    if (hundredths(star.vMag) > hundredths(h.starMag)) continue;
    double x, y;
    if (!h.place(star.raJ2000Deg * kDeg, star.decJ2000Deg * kDeg, x, y)) continue;
    if (h.inside(x, y, 1)) {
      EXPECT_TRUE(drawn[hip]) << "HIP " << hip << " missing";
    }
  }
}

// The deep-sky objects in the same way: each "dso" element's data-id an
// object of the data whose centre the formula puts at data-cx, data-cy,
// inside the frame; those with a brightness (a magnitude, not a dark
// nebula's opacity) no fainter than the limit, the others only on fields of
// 10 degrees or less and at least 2% of the field across; and every object
// with a brightness to the limit inside the frame drawn.
inline void expectDsosInPlace(const Document& doc, std::optional<double> expectedLimit = std::nullopt) {
  using namespace cometpos::sky;
  const Hooks h = hooks(doc);
  if (expectedLimit) {
    EXPECT_EQ(h.dsoMag, *expectedLimit);
  }
  const auto bright = [](const DeepSkyObject& o) { return o.magnitude && o.type != DsoType::darkNebula; };
  std::multimap<std::string, DeepSkyObject> byId;
  for (std::size_t i = 0; i < deepSkyObjectCount(); ++i) {
    const DeepSkyObject o = deepSkyObject(i);
    byId.emplace(std::string(o.designation), o);
  }
  std::map<std::pair<std::string, long>, bool> drawn;  // by designation and RA in 1e-6 deg
  for (const Element& e : doc.withClass("dso")) {
    const std::string id = e.attributes.at("data-id");
    const double cx = e.number("data-cx"), cy = e.number("data-cy");
    const auto [first, last] = byId.equal_range(id);
    ASSERT_NE(first, last) << id << " is no object of the data";
    bool found = false;
    for (auto it = first; it != last && !found; ++it) {
      const DeepSkyObject& o = it->second;
      double x, y;
      if (!h.place(o.raJ2000Deg * kDeg, o.decJ2000Deg * kDeg, x, y)) continue;
      if (std::fabs(x - cx) > 0.5 || std::fabs(y - cy) > 0.5) continue;
      found = true;
      EXPECT_EQ(e.attributes.at("data-type"), std::string(dsoTypeCode(o.type))) << id;
      if (bright(o)) {
        EXPECT_LE(hundredths(*o.magnitude), hundredths(h.dsoMag)) << id;
      } else {
        EXPECT_LE(h.fieldDeg(), 10.0 + 1e-9) << id;
        EXPECT_GE(o.majorArcmin, h.fieldDeg() * 1.2 - 1e-9) << id;
      }
      drawn[{id, std::lround(o.raJ2000Deg * 1e6)}] = true;
    }
    EXPECT_TRUE(found) << id << " not at its place";
    EXPECT_TRUE(h.inside(cx, cy)) << id << " outside the frame";
  }
  for (const auto& [id, o] : byId) {
    if (!bright(o) || hundredths(*o.magnitude) > hundredths(h.dsoMag)) continue;
    double x, y;
    if (!h.place(o.raJ2000Deg * kDeg, o.decJ2000Deg * kDeg, x, y)) continue;
    if (h.inside(x, y, 1)) {
      EXPECT_TRUE((drawn[{id, std::lround(o.raJ2000Deg * 1e6)}])) << id << " missing";
    }
  }
}

// The field of view: a circle whose radius is the projection of half its
// diameter from the centre (2 tan(theta / 4) s), or a rectangle of those
// half sizes, centred on the chart's centre.
inline void expectFovInPlace(const Document& doc, double widthArcmin, std::optional<double> heightArcmin) {
  const Hooks h = hooks(doc);
  const auto fov = doc.withClass("fov");
  ASSERT_EQ(fov.size(), 1u);
  const double arcmin = kDeg / 60;
  const double rx = h.scale * 2 * std::tan(widthArcmin * arcmin / 4);
  if (!heightArcmin) {
    ASSERT_EQ(fov[0].name, "circle");
    EXPECT_NEAR(fov[0].number("r"), rx, 0.5);
    EXPECT_NEAR(fov[0].number("cx"), h.cx, 0.05);
    EXPECT_NEAR(fov[0].number("cy"), h.cy, 0.05);
    return;
  }
  ASSERT_EQ(fov[0].name, "rect");
  const double ry = h.scale * 2 * std::tan(*heightArcmin * arcmin / 4);
  EXPECT_NEAR(fov[0].number("width") / 2, rx, 0.5);
  EXPECT_NEAR(fov[0].number("height") / 2, ry, 0.5);
  EXPECT_NEAR(fov[0].number("x") + fov[0].number("width") / 2, h.cx, 0.1);
  EXPECT_NEAR(fov[0].number("y") + fov[0].number("height") / 2, h.cy, 0.1);
}

inline void expectTrackInPlace(const Document& doc, const std::vector<TrackPoint>& track) {
  const Hooks h = hooks(doc);
  std::map<std::string, const TrackPoint*> byLabel;
  for (const TrackPoint& p : track) byLabel[p.label] = &p;
  const auto marks = doc.withClass("track-mark");
  for (const Element& e : marks) {
    const auto it = byLabel.find(e.attributes.at("data-date"));
    ASSERT_NE(it, byLabel.end()) << e.attributes.at("data-date");
    double x, y;
    EXPECT_TRUE(h.place(it->second->raRad, it->second->decRad, x, y));
    EXPECT_NEAR(e.number("cx"), x, 0.5) << it->first;
    EXPECT_NEAR(e.number("cy"), y, 0.5) << it->first;
  }
  // The polyline goes through every point, in order.
  std::vector<std::pair<double, double>> all;
  for (const Element& e : doc.withClass("track")) {
    const auto v = vertices(e);
    all.insert(all.end(), v.begin(), v.end());
  }
  ASSERT_EQ(all.size(), track.size());
  for (std::size_t i = 0; i < track.size(); ++i) {
    double x, y;
    h.place(track[i].raRad, track[i].decRad, x, y);
    EXPECT_NEAR(all[i].first, x, 0.5) << i;
    EXPECT_NEAR(all[i].second, y, 0.5) << i;
  }
}

// The mark labels' boxes, estimated as the chart does (0.6 em a character).
inline void expectLabelsApart(const Document& doc) {
  struct Box {
    double l, t, r, b;
  };
  std::vector<Box> boxes;
  for (const Element& e : doc.withClass("mark-label")) {
    const double x = e.number("x"), y = e.number("y"), w = 0.6 * 11 * static_cast<double>(e.text.size());
    const std::string anchor = e.attributes.at("text-anchor");
    const double l = anchor == "start" ? x : anchor == "end" ? x - w : x - w / 2;
    boxes.push_back({l, y - 0.8 * 11, l + w, y + 0.25 * 11});
  }
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const bool overlap = boxes[a].l < boxes[b].r && boxes[b].l < boxes[a].r && boxes[a].t < boxes[b].b &&
                           boxes[b].t < boxes[a].b;
      EXPECT_FALSE(overlap) << "labels " << a << " and " << b;
    }
  }
}

}  // namespace svg_checks
