#include "chart/finder_chart.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "chart/chart_frame.h"
#include "chart/chart_labels.h"
#include "chart/chart_overlays.h"
#include "chart/chart_selection.h"
#include "chart/chart_symbols.h"
#include "chart/chart_text.h"
#include "chart/svg_page.h"
#include "chart/svg_writer.h"

namespace cometpos::chart {

namespace {

// Radians in one degree: dividing by it turns the frame's centre into degrees for the hooks and
// the title.
constexpr double kDeg = std::numbers::pi / 180.0;

// Colours: black stars on white, for the printer.
constexpr const char* kGridColour = "#c8ccd4";
constexpr const char* kGridLabelColour = "#555b66";
constexpr const char* kFigureColour = "#8fb3dd";
constexpr const char* kNameColour = "#5a76a8";
constexpr const char* kTrackColour = "#d0202a";
constexpr const char* kMilkyWayColour = "#7f9fcf";
constexpr const char* kFovColour = "#1f5fbf";
constexpr const char* kDsoLabelColour = "#4a4a4a";
constexpr const char* kMarkLabelColour = "#7a0f16";
constexpr const char* kStarNameColour = "#2b2b2b";

// The hook of an entry of the chart (a star's data-hip or data-tyc, an
// object's data-id), for an attribute written within the same expression.
struct EntryHook {
  std::string_view name;
  std::optional<int> number;
  std::string text;
  SvgAttribute attribute() const { return number ? SvgAttribute{name, *number} : SvgAttribute{name, text}; }
};

EntryHook starHook(const FrameStar& star) {
  if (star.catalogue != sky::CatalogueId::tycho2) return {"data-hip", star.hip, {}};
  return {"data-tyc", std::nullopt,
          std::to_string(star.tyc.region) + '-' + std::to_string(star.tyc.number) + '-' +
              std::to_string(star.tyc.component)};
}

// Everything a chart shows, placed: the framing, the selection and the
// labels, ready to be written.
struct ChartContents {
  ChartPage page;
  ChartFrame frame;
  FrameGrid grid;
  PixelRuns figures;
  std::vector<MilkyWayLevel> milkyWay;
  FrameStars stars;
  FrameDsos dsos;
  std::vector<std::optional<Pixel>> trackPixels;
  std::vector<TrackMark> marks;
  std::vector<PlacedText> names;
  std::vector<PlacedText> gridLabels;
  std::vector<EntryLabel> starNames;
  std::vector<EntryLabel> starMagnitudes;
  std::vector<EntryLabel> dsoLabels;
  std::optional<FovShape> fov;
  ScaleBar scaleBar;
  Compass compass;
  ApproachList approaches;
  bool tycho2 = false;        // Tycho-2 among the catalogues drawn
  std::size_t labelsLeftOut = 0;  // for want of a free place
  // The lower right corner of the frame: the note on the stars drawn, and
  // how many labels were left out (when any), one line each, bottom up.
  std::vector<PlacedText> cornerLines;
  Box cornerBox{};
};

// The star discs labels keep clear of: every star of kClearStarMag or
// brighter and the brightest 600, each with a pixel to spare.
constexpr double kClearStarMag = 9.0;
void takeStarDiscs(LabelSpace& space, const ChartContents& c) {
  const std::vector<FrameStar>& stars = c.stars.stars;  // faintest first
  for (std::size_t i = 0; i < stars.size(); ++i) {
    if (stars[i].vMag > kClearStarMag && i + 600 < stars.size()) continue;
    const double r = starDiscRadius(stars[i].vMag, c.stars.limitingMag) + 1;
    space.take({stars[i].at.x - r, stars[i].at.y - r, stars[i].at.x + r, stars[i].at.y + r});
  }
}

// The track's points in the frame (every 6 px or so), each with a pixel to
// spare.
void takeTrackPoints(LabelSpace& space, const ChartContents& c) {
  std::optional<Pixel> last;
  for (const auto& p : c.trackPixels) {
    if (!p || !c.frame.contains(p->x, p->y)) continue;
    if (last && std::hypot(p->x - last->x, p->y - last->y) < 6) continue;
    space.take({p->x - 2.5, p->y - 2.5, p->x + 2.5, p->y + 2.5});
    last = p;
  }
}

// What else labels keep clear of: the deep-sky symbols up to 30 px across,
// each with a pixel to spare, and the track's points.
void takeSkyMarks(LabelSpace& space, const ChartContents& c) {
  for (const FrameDso& object : c.dsos.objects) {
    const SymbolSize size = symbolSize(object);
    if (size.rx > 15 || size.ry > 15) continue;
    space.take({object.at.x - size.rx - 1, object.at.y - size.ry - 1, object.at.x + size.rx + 1,
                object.at.y + size.ry + 1});
  }
  takeTrackPoints(space, c);
}

// The leaders `each` hands to its argument with the hook of their entry or
// mark, a group of lines (none when it hands none).
template <typename Each>
void writeLeaders(SvgWriter& svg, const char* colour, const Each& each) {
  bool open = false;
  each([&](const Leader& leader, const SvgAttribute& hook) {
    if (!open) svg.open("g", {{"class", "leaders"}, {"stroke", colour}, {"stroke-width", 0.7}});
    open = true;
    svg.empty("line", {{"class", "leader"}, hook, {"x1", leader.from.x}, {"y1", leader.from.y}, {"x2", leader.to.x},
                       {"y2", leader.to.y}});
  });
  if (open) svg.close();
}

// The field of view drawn: its sizes clamped, none when one is not finite.
std::optional<FieldOfView> drawnFov(const std::optional<FieldOfView>& asked) {
  if (!asked || !std::isfinite(asked->widthArcmin) || (asked->rectangle && !std::isfinite(asked->heightArcmin))) {
    return std::nullopt;
  }
  FieldOfView fov = *asked;
  fov.widthArcmin = std::clamp(fov.widthArcmin, kMinFovArcmin, kMaxFovArcmin);
  fov.heightArcmin = std::clamp(fov.rectangle ? fov.heightArcmin : fov.widthArcmin, kMinFovArcmin, kMaxFovArcmin);
  fov.positionAngleDeg = fov.rectangle && std::isfinite(fov.positionAngleDeg) ? std::fmod(fov.positionAngleDeg, 360.0) : 0.0;
  return fov;
}

// Frames the track, selects what enters the frame and lays out the labels:
// the marks first, then the corners' overlays, the constellation names, then
// the stars' names, the objects' designations and the stars' magnitudes
// clear of them and of the sky's marks; the grid's labels apart.
ChartContents chartContents(const std::vector<TrackPoint>& track, const ChartOptions& options) {
  ChartContents c{};
  c.page = layoutChartPage(clampedPage(options.widthPx, options.heightPx), options.titleLines);
  // The field holds the whole field of view, with a tenth to spare.
  const std::optional<FieldOfView> fov = drawnFov(options.fov);
  SkyExtent least;
  if (fov) {
    fovExtentArcmin(*fov, least.widthDeg, least.heightDeg);
    least = {least.widthDeg / 60 * 1.1, least.heightDeg / 60 * 1.1};
  }
  c.frame = frameForTrack(track, c.page.frame, options.fieldDeg, options.view, least);
  c.grid = gridOfFrame(c.frame);
  c.figures = constellationFiguresNearFrame(c.frame);
  c.milkyWay = milkyWayInFrame(c.frame);
  const sky::SkyCatalogues& catalogues = options.catalogues ? *options.catalogues : sky::builtInCatalogues();
  c.tycho2 = catalogues.has(sky::CatalogueId::tycho2);
  c.stars = starsInFrame(c.frame, options.starMag, {&catalogues, options.starEpochJulianYears});
  c.dsos = dsosInFrame(c.frame, options.dsoMag, catalogues);
  c.trackPixels = trackPixels(c.frame, track);
  c.marks = layoutTrackMarks(track, c.trackPixels, c.frame);
  if (fov) c.fov = fovShape(c.frame, *fov);
  c.scaleBar = layoutScaleBar(c.frame);
  c.compass = layoutCompass(c.frame);
  c.approaches = layoutApproachList(options.approaches, c.frame);
  LabelSpace space;
  space.take(c.scaleBar.box);
  space.take(c.compass.box);
  if (!c.approaches.lines.empty()) space.take(c.approaches.box);
  // The corner is kept for its lines before the labels are laid out (the
  // count's line at its widest).
  const double cornerX = c.frame.box.right - 8, lineHeight = kApproachFontPx * 1.3;
  std::vector<PlacedText> corner{{cornerX, c.frame.box.bottom - 8, "999 labels left out", "end"}};
  if (!options.starsNote.empty()) {
    corner.push_back({cornerX, c.frame.box.bottom - 8 - lineHeight, shownText(options.starsNote, 120), "end"});
  }
  const auto cornerBox = [](const std::vector<PlacedText>& lines) {
    Box box = textBox(lines[0].x, lines[0].y, lines[0].text, kApproachFontPx, "end");
    for (const PlacedText& line : lines) {
      const Box b = textBox(line.x, line.y, line.text, kApproachFontPx, "end");
      box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
             std::max(box.bottom, b.bottom)};
    }
    return Box{box.left - 4, box.top - 4, box.right + 4, box.bottom + 4};
  };
  space.take(cornerBox(corner));
  // The bright stars' discs, then their names, then the marks' dates, each
  // clear of what came before; then the rest.
  // The constellation names (which may lie over stars) first.
  c.names = layoutConstellationNames(constellationNamesInFrame(c.frame), c.frame, space);
  takeStarDiscs(space, c);
  // Labels sent farther out keep clear of the track too.
  LabelSpace trackSpace;
  takeTrackPoints(trackSpace, c);
  std::size_t leftOut = 0;
  c.starNames = layoutStarNames(c.stars, c.frame, space, StarNameRank::brightest, leftOut, trackSpace);
  leftOut += settleMarkLabels(c.marks, c.frame, space, trackSpace);
  takeSkyMarks(space, c);
  std::vector<EntryLabel> others = layoutStarNames(c.stars, c.frame, space, StarNameRank::others, leftOut, trackSpace);
  c.starNames.insert(c.starNames.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  c.dsoLabels = layoutDsoLabels(c.dsos, c.frame, space, leftOut);
  c.starMagnitudes = layoutStarMagnitudes(c.stars, c.trackPixels, c.frame, space, leftOut);
  c.labelsLeftOut = leftOut;
  corner.erase(corner.begin());
  if (leftOut > 0) {
    for (PlacedText& line : corner) line.y -= lineHeight;
    corner.insert(corner.begin(), {cornerX, c.frame.box.bottom - 8,
                                   std::to_string(leftOut) + (leftOut == 1 ? " label" : " labels") + " left out",
                                   "end"});
  }
  if (!corner.empty()) {
    c.cornerLines = corner;
    c.cornerBox = cornerBox(corner);
  }
  c.gridLabels = layoutGridLabels(c.grid, c.frame);
  return c;
}

// Path data "Mx,yLx,y..." of the runs, one space between runs, appended;
// each run closed back to its first point ("...Z") when `closed`.
void appendPathData(std::string& out, const PixelRuns& runs, bool closed = false) {
  for (std::size_t k = 0; k < runs.starts.size(); ++k) {
    // A run ends where the next one starts, and the last at the end of the points: starts {0, 3}
    // with 5 points gives points 0 to 2 and 3 to 4.
    const std::size_t end = k + 1 < runs.starts.size() ? runs.starts[k + 1] : runs.points.size();
    // The test is on the whole string, so text already in it is also kept apart from the first
    // run.
    if (!out.empty()) out += ' ';
    for (std::size_t i = runs.starts[k]; i < end; ++i) {
      // Each run opens with its own move, so no line joins it to the run before.
      out += i == runs.starts[k] ? 'M' : 'L';
      appendCoordinate(out, runs.points[i].x);
      out += ',';
      appendCoordinate(out, runs.points[i].y);
    }
    if (closed) out += 'Z';
  }
}

// The root with the projection's hooks, the title element, the frame's
// clip path and the white page.
void writeHead(SvgWriter& svg, const ChartContents& c) {
  const ChartFrame& frame = c.frame;
  // With the projection's centre, its pixel, the scale and the view, a reader of the SVG can
  // relate sky places to pixels. The two magnitudes are the limits actually applied, which may
  // have been clamped or chosen from the field, not the ones requested.
  const SvgAttribute hooks[] = {{"data-projection", "stereographic"},
                                {"data-ra0-deg", SvgValue::exact(frame.centre.raRad / kDeg)},
                                {"data-dec0-deg", SvgValue::exact(frame.centre.decRad / kDeg)},
                                {"data-cx", SvgValue::exact(frame.cx)},
                                {"data-cy", SvgValue::exact(frame.cy)},
                                {"data-scale", SvgValue::exact(frame.scale)},
                                {"data-view", chartViewName(frame.view)},
                                {"data-star-mag", SvgValue::exact(c.stars.limitingMag)},
                                {"data-dso-mag", SvgValue::exact(c.dsos.limitingMag)}};
  openSvgRoot(svg, c.page.size, hooks);
  svg.textElement("title", {}, c.page.titleLines.empty() ? std::string("Finder chart") : c.page.titleLines.front());
  const Box& f = frame.box;
  svg.open("defs");
  // finderChartSvg refers to this id in its clip group; the two must stay equal.
  svg.open("clipPath", {{"id", "frame-clip"}});
  svg.empty("rect", {{"x", f.left}, {"y", f.top}, {"width", f.right - f.left}, {"height", f.bottom - f.top}});
  svg.close();
  svg.close();
  // Painted before the rest so that it lies beneath the whole chart.
  svg.empty("rect", {{"x", 0}, {"y", 0}, {"width", c.page.size.widthPx}, {"height", c.page.size.heightPx},
                     {"fill", "#ffffff"}});
}

// The Milky Way, each level over the last, the brighter the stronger.
void writeMilkyWay(SvgWriter& svg, const ChartContents& c) {
  if (c.milkyWay.empty()) return;
  svg.open("g", {{"class", "milky-way"}, {"fill", kMilkyWayColour}, {"fill-rule", "evenodd"}, {"stroke", "none"}});
  for (const MilkyWayLevel& level : c.milkyWay) {
    std::string data;
    // All rings of a level go into one path because the even-odd rule works within a single path.
    // As separate paths, an inner ring would be filled again instead of leaving a hole.
    appendPathData(data, level.rings, true);
    // The opacity runs from 0.16 at level 1 to 0.40 at level 5. The levels are translucent, so
    // where they overlap the tint also builds up.
    svg.empty("path", {{"class", "milky-way-level"}, {"data-level", level.level}, {"d", data},
                       {"fill-opacity", 0.16 + 0.06 * (level.level - 1)}});
  }
  svg.close();
}

// The grid, the constellation figures and names, the deep-sky objects and
// the stars.
void writeSky(SvgWriter& svg, const ChartContents& c) {
  writeMilkyWay(svg, c);
  std::string grid;
  appendPathData(grid, c.grid.meridianRuns);
  grid += ' ';
  std::string parallels;
  appendPathData(parallels, c.grid.parallelRuns);
  grid += parallels;
  svg.empty("path", {{"class", "grid"}, {"d", grid}, {"fill", "none"}, {"stroke", kGridColour}, {"stroke-width", 0.7}});

  std::string figures;
  appendPathData(figures, c.figures);
  svg.empty("path", {{"class", "constellation-lines"},
                     {"d", figures},
                     {"fill", "none"},
                     {"stroke", kFigureColour},
                     {"stroke-width", 1.1},
                     {"stroke-linecap", "round"}});

  svg.open("g", {{"class", "constellation-names"},
                 {"fill", kNameColour},
                 {"font-size", kNameFontPx},
                 {"font-style", "italic"},
                 {"text-anchor", "middle"},
                 {"letter-spacing", kNameLetterSpacingPx}});
  for (const PlacedText& name : c.names) svg.textElement("text", {{"x", name.x}, {"y", name.y}}, name.text);
  svg.close();

  // The objects faintest first, so that bright ones are drawn on top.
  svg.open("g", {{"class", "deep-sky"}});
  for (auto it = c.dsos.objects.rbegin(); it != c.dsos.objects.rend(); ++it) writeDsoSymbol(svg, *it);
  svg.close();

  svg.open("g", {{"class", "stars"}, {"fill", "#000000"}, {"stroke", "#ffffff"}, {"stroke-width", 0.6}});
  for (const FrameStar& star : c.stars.stars) {
    svg.empty("circle", {{"class", "star"},
                         starHook(star).attribute(),
                         {"cx", star.at.x},
                         {"cy", star.at.y},
                         {"r", starDiscRadius(star.vMag, c.stars.limitingMag)}});
  }
  svg.close();
}

// The labels of the stars and the objects: each group of one class, each
// label with the hook of its entry (data-hip, data-tyc or data-id).
void writeSkyLabels(SvgWriter& svg, const ChartContents& c) {
  const auto group = [&svg](const char* name, const char* entryClass, const char* colour, double font,
                            const char* style, const std::vector<EntryLabel>& labels, const auto& hookOf) {
    svg.open("g", {{"class", name},
                   {"fill", colour},
                   {"font-size", font},
                   {"font-style", style},
                   {"stroke", "#ffffff"},
                   {"stroke-width", 2.2},
                   {"paint-order", "stroke"}});
    for (const EntryLabel& label : labels) {
      svg.textElement("text",
                      {{"class", entryClass},
                       hookOf(label.index).attribute(),
                       {"x", label.text.x},
                       {"y", label.text.y},
                       {"text-anchor", label.text.anchor}},
                      label.text.text);
    }
    svg.close();
  };
  const auto hookOfStar = [&c](std::size_t i) { return starHook(c.stars.stars[i]); };
  writeLeaders(svg, kStarNameColour, [&](const auto& write) {
    for (const EntryLabel& label : c.starNames) {
      if (label.leader) write(*label.leader, hookOfStar(label.index).attribute());
    }
  });
  group("star-names", "star-name", kStarNameColour, kStarNameFontPx, "normal", c.starNames, hookOfStar);
  group("star-magnitudes", "star-mag", "#3a3a3a", kStarMagnitudeFontPx, "normal", c.starMagnitudes, hookOfStar);
  group("dso-labels", "dso-label", kDsoLabelColour, kDsoFontPx, "italic", c.dsoLabels, [&c](std::size_t i) {
    return EntryHook{"data-id", std::nullopt, std::string(c.dsos.objects[i].object.designation)};
  });
}

// The field of view at the centre.
void writeFov(SvgWriter& svg, const ChartContents& c) {
  if (!c.fov) return;
  const FovShape& f = *c.fov;
  if (f.rectangle && f.rotationDeg != 0) {
    const std::string turn = "rotate(" + fixedText(f.rotationDeg, 2) + " " + fixedText(f.cx, 1) + " " +
                             fixedText(f.cy, 1) + ")";
    svg.empty("rect", {{"class", "fov"}, {"x", f.cx - f.rx}, {"y", f.cy - f.ry}, {"width", 2 * f.rx},
                       {"height", 2 * f.ry}, {"transform", turn},
                       {"fill", "none"}, {"stroke", kFovColour}, {"stroke-width", 1.4}});
  } else if (f.rectangle) {
    svg.empty("rect", {{"class", "fov"}, {"x", f.cx - f.rx}, {"y", f.cy - f.ry}, {"width", 2 * f.rx},
                       {"height", 2 * f.ry}, {"fill", "none"}, {"stroke", kFovColour}, {"stroke-width", 1.4}});
  } else {
    svg.empty("circle", {{"class", "fov"}, {"cx", f.cx}, {"cy", f.cy}, {"r", f.rx}, {"fill", "none"},
                         {"stroke", kFovColour}, {"stroke-width", 1.4}});
  }
}

// The track through every point (a point that cannot be placed breaks it),
// its marks and their labels.
void writeTrack(SvgWriter& svg, const ChartContents& c, const std::vector<TrackPoint>& track) {
  std::string points;
  const auto flushTrack = [&] {
    if (points.empty()) return;
    svg.empty("polyline", {{"class", "track"},
                           {"points", points},
                           {"fill", "none"},
                           {"stroke", kTrackColour},
                           {"stroke-width", 1.8},
                           {"stroke-linejoin", "round"}});
    points.clear();
  };
  for (const auto& p : c.trackPixels) {
    if (!p) {
      flushTrack();
      continue;
    }
    appendPoint(points, p->x, p->y);
  }
  flushTrack();

  // A tick across the track at every point in the frame.
  svg.open("g", {{"class", "track-ticks"}, {"stroke", kTrackColour}, {"stroke-width", 1.2}});
  for (std::size_t i = 0; i < c.trackPixels.size(); ++i) {
    const auto& p = c.trackPixels[i];
    if (!p || !c.frame.contains(p->x, p->y)) continue;
    const auto& before = i > 0 && c.trackPixels[i - 1] ? c.trackPixels[i - 1] : p;
    const auto& after = i + 1 < c.trackPixels.size() && c.trackPixels[i + 1] ? c.trackPixels[i + 1] : p;
    double dx = after->x - before->x, dy = after->y - before->y;
    const double length = std::hypot(dx, dy);
    if (length < 1e-9) {
      dx = 1, dy = 0;
    } else {
      dx /= length, dy /= length;
    }
    constexpr double kHalfTick = 4;
    svg.empty("line", {{"class", "track-tick"}, {"x1", p->x - dy * kHalfTick}, {"y1", p->y + dx * kHalfTick},
                       {"x2", p->x + dy * kHalfTick}, {"y2", p->y - dx * kHalfTick}});
  }
  svg.close();
  svg.open("g", {{"class", "track-marks"}, {"fill", kTrackColour}, {"stroke", "#ffffff"}, {"stroke-width", 0.8}});
  for (const TrackMark& m : c.marks) {
    svg.empty("circle",
              {{"class", "track-mark"}, {"data-date", track[m.index].label}, {"cx", m.at.x}, {"cy", m.at.y}, {"r", 3.2}});
  }
  svg.close();
  // The leaders of labels that stand apart from their marks.
  writeLeaders(svg, kMarkLabelColour, [&](const auto& write) {
    for (const TrackMark& m : c.marks) {
      if (m.labelled && m.leader) write(*m.leader, {"data-date", track[m.index].label});
    }
  });
  svg.open("g", {{"class", "track-labels"},
                 {"fill", kMarkLabelColour},
                 {"font-size", kMarkFontPx},
                 {"stroke", "#ffffff"},
                 {"stroke-width", 2.5},
                 {"paint-order", "stroke"}});
  // A mark's date and m1 are one label: one text, its lines tspans.
  for (const TrackMark& m : c.marks) {
    if (!m.labelled) continue;
    if (m.magnitudeText.empty()) {
      svg.textElement("text", {{"class", "mark-label"}, {"x", m.labelX}, {"y", m.labelY}, {"text-anchor", m.anchor}},
                      m.dateText);
      continue;
    }
    svg.open("text", {{"class", "mark-label"}, {"x", m.labelX}, {"y", m.labelY}, {"text-anchor", m.anchor}});
    svg.textElement("tspan", {{"x", m.labelX}, {"y", m.labelY}}, m.dateText);
    svg.textElement("tspan", {{"x", m.labelX}, {"y", m.labelY + kMarkFontPx * 1.1}}, m.magnitudeText);
    svg.close();
  }
  svg.close();
}

// The frame's border and the grid's labels around it.
void writeFrame(SvgWriter& svg, const ChartContents& c) {
  // The border follows the very box used for clipping, so it has to be written after the clip
  // group is closed; inside it, the outer half of the line would be cut away.
  const Box& f = c.frame.box;
  svg.empty("rect", {{"class", "frame"},
                     {"x", f.left},
                     {"y", f.top},
                     {"width", f.right - f.left},
                     {"height", f.bottom - f.top},
                     {"fill", "none"},
                     {"stroke", "#000000"},
                     {"stroke-width", 1.2}});
  svg.open("g", {{"class", "grid-labels"}, {"fill", kGridLabelColour}, {"font-size", kGridFontPx}});
  for (const PlacedText& label : c.gridLabels) {
    svg.textElement("text", {{"x", label.x}, {"y", label.y}, {"text-anchor", label.anchor}}, label.text);
  }
  svg.close();
}

// The scale bar, the north and east arrows and the list of approaches,
// inside the frame over the sky.
void writeOverlays(SvgWriter& svg, const ChartContents& c) {
  const ScaleBar& bar = c.scaleBar;
  svg.open("g", {{"class", "scale-bar"}, {"data-arcmin", SvgValue::exact(bar.arcmin)}, {"fill", "#000000"},
                 {"font-size", kGridFontPx}});
  std::string d = "M";
  appendPoint(d, bar.x, bar.y - 3);
  d += " L";
  appendPoint(d, bar.x, bar.y);
  d += " L";
  appendPoint(d, bar.x + bar.lengthPx, bar.y);
  d += " L";
  appendPoint(d, bar.x + bar.lengthPx, bar.y - 3);
  svg.empty("path", {{"d", d}, {"fill", "none"}, {"stroke", "#000000"}, {"stroke-width", 1.2}});
  svg.textElement("text", {{"x", bar.x + bar.lengthPx / 2}, {"y", bar.y - 6}, {"text-anchor", "middle"}}, bar.text);
  svg.close();

  const Compass& compass = c.compass;
  svg.open("g", {{"class", "compass"}, {"fill", "#000000"}, {"font-size", kGridFontPx}, {"text-anchor", "middle"}});
  for (const auto& [name, tip, letter] : {std::tuple{"north-arrow", compass.north, "N"},
                                         std::tuple{"east-arrow", compass.east, "E"}}) {
    svg.empty("line", {{"class", name}, {"x1", compass.at.x}, {"y1", compass.at.y}, {"x2", tip.x}, {"y2", tip.y},
                       {"stroke", "#000000"}, {"stroke-width", 1.2}});
    const double dx = tip.x - compass.at.x, dy = tip.y - compass.at.y, n = std::hypot(dx, dy);
    const double ux = n > 0 ? dx / n : 0, uy = n > 0 ? dy / n : 0;
    std::string head = "M";
    appendPoint(head, tip.x, tip.y);
    head += " L";
    appendPoint(head, tip.x - 6 * ux - 3 * uy, tip.y - 6 * uy + 3 * ux);
    head += " L";
    appendPoint(head, tip.x - 6 * ux + 3 * uy, tip.y - 6 * uy - 3 * ux);
    head += " Z";
    svg.empty("path", {{"d", head}});
    svg.textElement("text", {{"x", tip.x + 8 * ux}, {"y", tip.y + 8 * uy + 0.35 * kGridFontPx}}, letter);
  }
  svg.close();

  if (!c.cornerLines.empty()) {
    const Box& b = c.cornerBox;
    svg.open("g", {{"class", "corner-notes"}, {"font-size", kApproachFontPx}, {"fill", "#000000"}});
    svg.empty("rect", {{"x", b.left}, {"y", b.top}, {"width", b.right - b.left}, {"height", b.bottom - b.top},
                       {"fill", "#ffffff"}, {"fill-opacity", 0.85}, {"stroke", "#999999"}, {"stroke-width", 0.6}});
    for (const PlacedText& line : c.cornerLines) {
      svg.textElement("text", {{"x", line.x}, {"y", line.y}, {"text-anchor", "end"}}, line.text);
    }
    svg.close();
  }

  const ApproachList& list = c.approaches;
  if (list.lines.empty()) return;
  svg.open("g", {{"class", "approaches"}, {"font-size", kApproachFontPx}, {"fill", "#000000"}});
  svg.empty("rect", {{"x", list.box.left},
                     {"y", list.box.top},
                     {"width", list.box.right - list.box.left},
                     {"height", list.box.bottom - list.box.top},
                     {"fill", "#ffffff"},
                     {"fill-opacity", 0.85},
                     {"stroke", "#999999"},
                     {"stroke-width", 0.6}});
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const PlacedText& line = list.lines[i];
    if (i == 0) {
      svg.textElement("text", {{"x", line.x}, {"y", line.y}, {"font-weight", "bold"}}, line.text);
    } else {
      svg.textElement("text", {{"class", "approach"}, {"data-id", list.ids[i - 1]}, {"x", line.x}, {"y", line.y}},
                      line.text);
    }
  }
  svg.close();
}

// The title lines and the line of field and magnitudes.
void writeTitle(SvgWriter& svg, const ChartContents& c) {
  const std::vector<std::string>& lines = c.page.titleLines;
  const double margin = ChartPage::kMarginPx, first = ChartPage::kTitleFirstPx, other = ChartPage::kTitleOtherPx;
  double y = margin;
  svg.open("g", {{"class", "title"}, {"fill", "#000000"}});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    y += i == 0 ? first : other * 1.35;
    svg.textElement("text",
                    {{"x", margin}, {"y", y}, {"font-size", i == 0 ? first : other}, {"font-weight", i == 0 ? "bold" : "normal"}},
                    lines[i]);
    if (i == 0) y += first * 0.25;
  }
  y += other * 1.35;
  const ChartFrame& frame = c.frame;
  static constexpr const char* kViewText[] = {"north up, east left", "mirrored: north up, east right",
                                              "inverted: south up, east right"};
  const bool narrow = frame.fieldDeg < 10;
  const std::string info = "Field " + fixedText(frame.fieldDeg, narrow ? 2 : 1) + "\u00b0 \u00d7 " +
                           fixedText(frame.fieldHeightDeg, narrow ? 2 : 1) + "\u00b0 centred on RA " +
                           raLabelText(frame.centre.raRad / kDeg, true) + ", Dec " +
                           decLabelText(frame.centre.decRad / kDeg, narrow) + " (J2000) \u00b7 stars to V " +
                           fixedText(c.stars.limitingMag, 1) + (c.tycho2 ? " (Tycho-2)" : "") + ", deep-sky objects to " +
                           fixedText(c.dsos.limitingMag, 1) + " \u00b7 " +
                           kViewText[static_cast<int>(frame.view)] + " \u00b7 stereographic";
  svg.textElement("text", {{"x", margin}, {"y", y}, {"font-size", other}, {"fill", "#333333"}}, info);
  svg.close();
}

// The legend below the frame: star discs by magnitude, the track, the
// figures and the field of view on the first line; the deep-sky symbols and
// the data's sources on the second.
void writeLegend(SvgWriter& svg, const ChartContents& c) {
  const double legendY = c.page.legendY, limitingMag = c.stars.limitingMag;
  svg.open("g", {{"class", "legend"}, {"font-size", 11}, {"fill", "#000000"}});
  double x = c.frame.box.left;
  svg.textElement("text", {{"x", x}, {"y", legendY + 4}}, "Magnitude");
  x += 66;
  for (int mag = static_cast<int>(std::ceil(limitingMag - 7)); mag <= static_cast<int>(std::floor(limitingMag)); ++mag) {
    if (mag < -1) continue;
    const double r = starDiscRadius(mag, limitingMag);
    x += r;
    svg.empty("circle", {{"class", "legend-star"}, {"cx", x}, {"cy", legendY}, {"r", r}, {"stroke", "#ffffff"}, {"stroke-width", 0.6}});
    x += r + 3;
    svg.textElement("text", {{"x", x}, {"y", legendY + 4}}, std::to_string(mag));
    x += 18;
  }
  x += 24;
  svg.empty("line", {{"x1", x}, {"y1", legendY}, {"x2", x + 34}, {"y2", legendY}, {"stroke", kTrackColour}, {"stroke-width", 1.8}});
  svg.empty("circle", {{"cx", x + 17}, {"cy", legendY}, {"r", 3.2}, {"fill", kTrackColour}});
  svg.textElement("text", {{"x", x + 42}, {"y", legendY + 4}}, "comet track, dated positions");
  x += 42 + textWidthPx("comet track, dated positions", 11) + 24;
  svg.empty("line", {{"x1", x}, {"y1", legendY}, {"x2", x + 30}, {"y2", legendY}, {"stroke", kFigureColour}, {"stroke-width", 1.1}});
  svg.textElement("text", {{"x", x + 38}, {"y", legendY + 4}}, "constellation figures");
  x += 38 + textWidthPx("constellation figures", 11) + 24;
  if (c.fov) {
    svg.empty("circle", {{"cx", x + 6}, {"cy", legendY}, {"r", 6}, {"fill", "none"}, {"stroke", kFovColour}, {"stroke-width", 1.4}});
    svg.textElement("text", {{"x", x + 18}, {"y", legendY + 4}}, c.fov->label);
  }

  const double secondY = c.page.legendSecondY;
  static constexpr std::pair<DsoSymbol, const char*> kSymbols[] = {
      {DsoSymbol::galaxy, "galaxy"},
      {DsoSymbol::openCluster, "open cluster"},
      {DsoSymbol::globularCluster, "globular cluster"},
      {DsoSymbol::planetaryNebula, "planetary nebula"},
      {DsoSymbol::brightNebula, "bright nebula"},
      {DsoSymbol::darkNebula, "dark nebula"}};
  x = c.frame.box.left;
  for (const auto& [symbol, name] : kSymbols) {
    if (x + 17 + textWidthPx(name, 10) > c.frame.box.right) break;  // a narrow page: the first ones
    writeLegendSymbol(svg, symbol, x + 7, secondY);
    svg.textElement("text", {{"x", x + 17}, {"y", secondY + 4}, {"font-size", 10}}, name);
    x += 17 + textWidthPx(name, 10) + 16;
  }
  const char* const kSources =
      c.tycho2 ? "Stars: Hipparcos (XHIP), Tycho-2 (H\u00f8g et al. 2000) \u00b7 deep-sky objects: SAC 8.1, data "
                 "courtesy of the Saguaro Astronomy Club"
               : "Stars: Hipparcos (XHIP) \u00b7 deep-sky objects: SAC 8.1, data courtesy of the Saguaro Astronomy Club";
  const double sourcesWidth = textWidthPx(kSources, 8.5);
  const bool fits = x + sourcesWidth <= c.frame.box.right;
  svg.textElement("text",
                  {{"class", "sources"},
                   {"x", fits ? c.frame.box.right : c.frame.box.left},
                   {"y", fits ? secondY + 4 : secondY + 16},
                   {"font-size", 8.5},
                   {"fill", "#555555"},
                   {"text-anchor", fits ? "end" : "start"}},
                  kSources);
  svg.close();
}

}  // namespace

std::string finderChartSvg(const std::vector<TrackPoint>& track, const ChartOptions& options) {
  // The whole layout is finished before the first element is written, because the head already
  // needs the limits found by the selection.
  const ChartContents contents = chartContents(track, options);
  SvgWriter svg;
  writeHead(svg, contents);
  // What is written up to the matching close is cut at the frame. Within it, later calls paint
  // over earlier ones: the track covers the stars, and the sky's labels lie over the track.
  svg.open("g", {{"clip-path", "url(#frame-clip)"}});
  writeSky(svg, contents);
  writeFov(svg, contents);
  writeTrack(svg, contents, track);
  writeSkyLabels(svg, contents);
  svg.close();  // clip
  writeFrame(svg, contents);
  // Written after the border and the sky, so the semi-opaque list of approaches dims what lies
  // beneath it.
  writeOverlays(svg, contents);
  writeTitle(svg, contents);
  writeLegend(svg, contents);
  return svg.finish();
}

}  // namespace cometpos::chart
