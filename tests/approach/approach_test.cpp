// The close approaches along a synthetic track whose closest pass is known:
// the comet moving one degree a day along the parallel 0.2 deg north of
// M 81, so that it passes 12' north of it (M 81 at position angle 180 deg)
// when their right ascensions agree; sampled daily, every five days, with a
// gap and with the range ending before the pass.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "approach/approach_report.h"
#include "approach/close_approaches.h"
#include "skydata/telescopic_catalogue.h"

namespace cometpos::approach {
namespace {

constexpr double kDeg = ERFA_DD2R;
constexpr double kPassTt = 2460400.5;  // the instant of the pass, TT Julian date

struct Pass {
  double raDeg, decDeg;  // of M 81
  sky::DsoType type;
  // The comet at a TT Julian date.
  SkyPlace at(double jd) const {
    const double dec = decDeg + 0.2;
    return {(raDeg + (jd - kPassTt) / std::cos(dec * kDeg)) * kDeg, dec * kDeg};
  }
  // Its distance from M 81 then, arc-minutes.
  double separationArcmin(double jd) const {
    const SkyPlace p = at(jd);
    return eraSeps(p.raRad, p.decRad, raDeg * kDeg, decDeg * kDeg) / kDeg * 60;
  }
};

Pass m81() {
  const auto object = sky::findDeepSkyObject("M 81");
  EXPECT_TRUE(object);
  return {object->raJ2000Deg, object->decJ2000Deg, object->type};
}

Instant instant(double jd) { return {{jd, 0}, {jd, -69.0 / 86400}}; }

// Samples every `step` days from `from` to `to` (TT Julian dates); those
// within `gap` days of the pass without a place.
std::vector<TrackSample> samples(const Pass& pass, double from, double to, double step, double gap = -1) {
  std::vector<TrackSample> track;
  for (double jd = from; jd <= to + 1e-9; jd += step) {
    track.push_back({instant(jd), std::fabs(jd - kPassTt) <= gap ? std::nullopt : std::optional(pass.at(jd))});
  }
  return track;
}

const CloseApproach* findM81(const std::vector<CloseApproach>& found) {
  for (const CloseApproach& a : found) {
    if (a.object.name == "M 81") return &a;
  }
  return nullptr;
}

TEST(CloseApproaches, KnownPassFoundToTheMinute) {
  const Pass pass = m81();
  const PlaceAt placeAt = [&pass](const Instant& at) -> std::optional<SkyPlace> {
    return pass.at(at.tt.jd1 + at.tt.jd2);
  };
  for (const double step : {1.0, 5.0, 0.3}) {
    SCOPED_TRACE(step);
    const std::vector<CloseApproach> found =
        closeApproaches(samples(pass, kPassTt - 10.37, kPassTt + 9.81, step), placeAt, {60, 12, 6});
    const CloseApproach* a = findM81(found);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->object.star);
    EXPECT_EQ(a->object.type, sky::dsoTypeName(pass.type));
    EXPECT_NEAR((a->at.tt.jd1 + a->at.tt.jd2 - kPassTt) * 1440, 0, 0.5);
    // Both scales interpolated alike.
    EXPECT_NEAR((a->at.ut1.jd1 + a->at.ut1.jd2) - (a->at.tt.jd1 + a->at.tt.jd2), -69.0 / 86400, 1e-9);
    EXPECT_NEAR(a->separationArcmin, 12.0, 0.01);
    EXPECT_NEAR(a->positionAngleDeg, 180.0, 0.1);
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_LE(found[i].separationArcmin, 60.0);
      EXPECT_TRUE(found[i].object.star ? found[i].object.magnitude <= 6 : found[i].object.magnitude <= 12);
      if (i > 0) {
        EXPECT_LE(found[i - 1].at.tt.jd1 + found[i - 1].at.tt.jd2, found[i].at.tt.jd1 + found[i].at.tt.jd2);
      }
    }
  }
  // Too far for the limit.
  EXPECT_FALSE(findM81(closeApproaches(samples(pass, kPassTt - 3, kPassTt + 3, 1), placeAt, {11.9, 12, 6})));
  // A limit below the galaxy's magnitude (6.9) leaves it out.
  EXPECT_FALSE(findM81(closeApproaches(samples(pass, kPassTt - 3, kPassTt + 3, 1), placeAt, {60, 6.5, 6})));
}

// Where the track stops short of the pass (the range's end, or a gap) the
// least separation is at the stretch's last place.
TEST(CloseApproaches, EndsOfTheRangeAndGaps) {
  const Pass pass = m81();
  const PlaceAt placeAt = [&pass](const Instant& at) -> std::optional<SkyPlace> {
    return pass.at(at.tt.jd1 + at.tt.jd2);
  };
  const CloseApproach* early = nullptr;
  const std::vector<CloseApproach> before = closeApproaches(samples(pass, kPassTt - 5, kPassTt - 0.5, 0.5), placeAt,
                                                            {60, 12, 6});
  early = findM81(before);
  ASSERT_TRUE(early);
  EXPECT_NEAR(early->at.tt.jd1 + early->at.tt.jd2, kPassTt - 0.5, 1e-9);
  EXPECT_NEAR(early->separationArcmin, pass.separationArcmin(kPassTt - 0.5), 1e-6);
  EXPECT_EQ(early->end, RangeEnd::end) << "the separation still falls beyond the range";
  const std::vector<CloseApproach> after = closeApproaches(samples(pass, kPassTt + 0.5, kPassTt + 5, 0.5), placeAt, {60, 12, 6});
  const CloseApproach* late = findM81(after);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->end, RangeEnd::start);
  EXPECT_NEAR(late->at.tt.jd1 + late->at.tt.jd2, kPassTt + 0.5, 1e-9);
  // The pass itself on the range's first and last rows is a true minimum.
  for (const auto& [from, to] : {std::pair{kPassTt, kPassTt + 3}, std::pair{kPassTt - 3, kPassTt}}) {
    const std::vector<CloseApproach> on = closeApproaches(samples(pass, from, to, 0.5), placeAt, {60, 12, 6});
    const CloseApproach* exact = findM81(on);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->end, RangeEnd::none);
    EXPECT_NEAR(exact->separationArcmin, 12.0, 0.01);
  }
  // Nothing known beyond the range: not a minimum either.
  const PlaceAt withinOnly = [&pass](const Instant& at) -> std::optional<SkyPlace> {
    const double jd = at.tt.jd1 + at.tt.jd2;
    return jd < kPassTt + 0.5 - 1e-6 ? std::nullopt : std::optional(pass.at(jd));
  };
  const std::vector<CloseApproach> unknownBeyond =
      closeApproaches(samples(pass, kPassTt + 0.5, kPassTt + 5, 0.5), withinOnly, {60, 12, 6});
  const CloseApproach* unknown = findM81(unknownBeyond);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->end, RangeEnd::start);
  // The samples within 1.5 days of the pass have no place: the pass is not
  // seen, the stretches' ends 1.5 days before and after it are (91′ away).
  const std::vector<CloseApproach> gapped =
      closeApproaches(samples(pass, kPassTt - 6, kPassTt + 6, 0.5, 1.25), placeAt, {95, 12, 6});
  std::vector<double> times;
  for (const CloseApproach& a : gapped) {
    if (a.object.name != "M 81") continue;
    times.push_back(a.at.tt.jd1 + a.at.tt.jd2 - kPassTt);
    EXPECT_NEAR(a.separationArcmin, pass.separationArcmin(kPassTt + times.back()), 1e-6);
  }
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[0], -1.5, 1e-9);
  EXPECT_NEAR(times[1], 1.5, 1e-9);
  EXPECT_TRUE(closeApproaches({}, placeAt, {60, 12, 6}).empty());
}

// The list seen from a site: a visible column; the closest at the range's
// start or end is no approach: a line of its own after the table, not in
// the CSV.
TEST(ApproachReport, VisibleColumnAndTheRangesEnds) {
  const ApproachObject star{true, "29 Com", "star", 4.7, {0, 0}};
  std::vector<CloseApproach> list = {
      {star, instant(kPassTt), 18.6, 123.4, RangeEnd::start, false},
      {star, instant(kPassTt + 1), 12.25, 200, RangeEnd::none, true},
  };
  ApproachReport report;
  report.scale = TimeScale::ut1;
  report.visibility = true;
  Channel csv;
  ASSERT_TRUE(writeApproaches(csv, list, report, true));
  EXPECT_EQ(csv.pending, "object,type,mag,time_ut,separation_arcmin,pa_deg,visible\r\n"
                         "29 Com,star,4.70,2024-03-31T23:59Z,12.25,200.0,yes\r\n");
  Channel text;
  ASSERT_TRUE(writeApproaches(text, list, report, false));
  EXPECT_NE(text.pending.find("visible\n"), std::string::npos) << text.pending;
  EXPECT_NE(text.pending.find("      yes\n"), std::string::npos) << text.pending;
  EXPECT_NE(text.pending.find("\nclosest at the start of the range: 29 Com (star, 4.7) 2024-03-30 23:59, 18.6\u2032, "
                              "PA 123\u00B0, not visible\n"),
            std::string::npos)
      << text.pending;
  list.pop_back();
  Channel none;
  ASSERT_TRUE(writeApproaches(none, list, report, false));
  EXPECT_NE(none.pending.find("\nnone\n"), std::string::npos) << none.pending;
}

}  // namespace
}  // namespace cometpos::approach
