// SVG documents read back by a real XML parser (expat), and the checks of a
// finder chart against its hooks: stars and marks where the projection's
// formula (written out here) puts them, labels that do not overlap.
#pragma once

#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "chart/finder_chart.h"
#include "skydata/sky_catalogue.h"

namespace svg_checks {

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

// The projection as the chart's hooks describe it, written out here.
struct Hooks {
  double ra0, dec0, cx, cy, scale;
  double left, top, right, bottom;

  void place(double ra, double dec, double& x, double& y) const {
    const double dra = ra - ra0;
    const double d = 1 + std::sin(dec0) * std::sin(dec) + std::cos(dec0) * std::cos(dec) * std::cos(dra);
    const double X = 2 * std::cos(dec) * std::sin(dra) / d;
    const double Y = 2 * (std::cos(dec0) * std::sin(dec) - std::sin(dec0) * std::cos(dec) * std::cos(dra)) / d;
    x = cx - scale * X;
    y = cy - scale * Y;
  }
  double fieldDeg() const { return 4 * std::atan((right - left) / 2 / scale / 2) / kDeg; }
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

// Every star where the formula puts it, inside the frame, and every
// catalogue star that falls well inside the frame drawn.
inline void expectStarsInPlace(const Document& doc, double limitingMag = 6.5) {
  const Hooks h = hooks(doc);
  std::map<int, const cometpos::sky::CatalogueStar*> byHr;
  for (const auto& s : cometpos::sky::brightStars()) byHr[s.hr] = &s;
  std::map<int, bool> drawn;
  for (const Element& e : doc.withClass("star")) {
    ASSERT_EQ(e.name, "circle");
    const int hr = std::stoi(e.attributes.at("data-hr"));
    ASSERT_TRUE(byHr.count(hr)) << hr;
    const auto* star = byHr[hr];
    EXPECT_LE(star->vMag, limitingMag);
    double x, y;
    h.place(star->raJ2000Deg * kDeg, star->decJ2000Deg * kDeg, x, y);
    EXPECT_NEAR(e.number("cx"), x, 0.5) << hr;
    EXPECT_NEAR(e.number("cy"), y, 0.5) << hr;
    EXPECT_TRUE(e.number("cx") >= h.left && e.number("cx") <= h.right && e.number("cy") >= h.top &&
                e.number("cy") <= h.bottom)
        << hr << " outside the frame";
    drawn[hr] = true;
  }
  for (const auto& [hr, star] : byHr) {
    if (star->vMag > limitingMag) continue;
    const double ra = star->raJ2000Deg * kDeg, dec = star->decJ2000Deg * kDeg;
    if (std::sin(h.dec0) * std::sin(dec) + std::cos(h.dec0) * std::cos(dec) * std::cos(ra - h.ra0) < 0) continue;
    double x, y;
    h.place(ra, dec, x, y);
    if (x > h.left + 1 && x < h.right - 1 && y > h.top + 1 && y < h.bottom - 1) {
      EXPECT_TRUE(drawn[hr]) << "HR " << hr << " missing";
    }
  }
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
    h.place(it->second->raRad, it->second->decRad, x, y);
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
