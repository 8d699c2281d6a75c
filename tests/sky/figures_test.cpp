// A row's figures in one pass: each need bit gives its own figures, the same
// to the bit as when every figure is asked for, and no other figure, nor one
// left from the row before.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "catalog/mpc_query.h"
#include "sky/figures.h"
#include "tests/observer/site_at.h"
#include "tests/test_files.h"
#include "timescale/delta_t.h"

namespace cometpos::sky {
namespace {

using Figure = std::optional<double> RowFigures::*;

// Every numeric figure of a row.
constexpr Figure kEveryFigure[] = {
    &RowFigures::raRad, &RowFigures::decRad, &RowFigures::raApparentRad, &RowFigures::decApparentRad,
    &RowFigures::hourAngleH, &RowFigures::deltaAu, &RowFigures::rAu, &RowFigures::rdotKmS, &RowFigures::deldotKmS,
    &RowFigures::elongationDeg, &RowFigures::phaseDeg, &RowFigures::m1, &RowFigures::motionArcsecPerMin,
    &RowFigures::motionPaDeg, &RowFigures::antisolarPaDeg, &RowFigures::antiVelocityPaDeg, &RowFigures::altitudeDeg,
    &RowFigures::azimuthDeg, &RowFigures::airmass, &RowFigures::sunAltitudeDeg, &RowFigures::moonAltitudeDeg,
    &RowFigures::moonSeparationDeg, &RowFigures::moonIlluminated, &RowFigures::galacticLongitudeDeg,
    &RowFigures::galacticLatitudeDeg};

bool among(Figure figure, const std::vector<Figure>& figures) {
  for (const Figure f : figures) {
    if (f == figure) return true;
  }
  return false;
}

// For 12P (two-body) over a few days, from the Earth's centre and from a
// site: a sweep of one need beside a sweep of every need, instant by instant.
TEST(Figures, EachNeedGivesItsFiguresAlone) {
  const CometRecord comet =
      findMpcComet(testing::readFile(COMETPOS_TEST_DATA "/CometEls_sample.txt"), "12P").comet;
  struct Need {
    unsigned bits;
    std::vector<Figure> figures;  // besides those every row with a place has
    bool siteOnly = false;        // the need has no figure from the Earth's centre
  };
  const Need needs[] = {
      {kNeedsNothing, {}},
      {kNeedsMotion, {&RowFigures::motionArcsecPerMin, &RowFigures::motionPaDeg}},
      {kNeedsApparent, {&RowFigures::raApparentRad, &RowFigures::decApparentRad}},
      {kNeedsApparent | kNeedsHourAngle,
       {&RowFigures::raApparentRad, &RowFigures::decApparentRad, &RowFigures::hourAngleH},
       true},
      {kNeedsTails, {&RowFigures::antisolarPaDeg, &RowFigures::antiVelocityPaDeg}},
      {kNeedsGalactic, {&RowFigures::galacticLongitudeDeg, &RowFigures::galacticLatitudeDeg}},
      {kNeedsRates, {&RowFigures::rdotKmS, &RowFigures::deldotKmS}},
      {kNeedsPhase, {&RowFigures::phaseDeg}},
      {kNeedsSun, {&RowFigures::sunAltitudeDeg}, true},
      {kNeedsMoon, {&RowFigures::moonAltitudeDeg, &RowFigures::moonSeparationDeg, &RowFigures::moonIlluminated}, true},
      {kNeedsConstellation, {}},
  };
  unsigned every = kNeedsNothing;
  for (const Need& need : needs) every |= need.bits;
  const MotionSettings twoBody{false, std::nullopt};
  const std::optional<Site> sites[] = {std::nullopt, testing::siteAt(48.21, 16.37, 200.0)};
  for (const std::optional<Site>& site : sites) {
    SCOPED_TRACE(site ? "site" : "geocentric");
    std::vector<Figure> always = {&RowFigures::raRad, &RowFigures::decRad, &RowFigures::deltaAu, &RowFigures::rAu,
                                  &RowFigures::elongationDeg, &RowFigures::m1};
    if (site) always.insert(always.end(), {&RowFigures::altitudeDeg, &RowFigures::azimuthDeg, &RowFigures::airmass});
    for (const Need& need : needs) {
      if (need.siteOnly && !site) continue;
      SCOPED_TRACE(need.bits);
      RowSweep all = rowSweep(comet, twoBody, site ? &*site : nullptr, every, true);
      RowSweep one = rowSweep(comet, twoBody, site ? &*site : nullptr, need.bits, true);
      SkyRow fromOne;  // one row for all instants, as a table keeps it
      for (double day = 8854.0; day < 8858.0; day += 0.37) {
        const Instant at = instantOfDays(day, TimeScale::tt);
        SkyRow fromAll;
        ASSERT_TRUE(rowAt(all, at, fromAll));
        ASSERT_TRUE(rowAt(one, at, fromOne));
        ASSERT_TRUE(fromOne.place);
        for (std::size_t i = 0; i < std::size(kEveryFigure); ++i) {
          const Figure figure = kEveryFigure[i];
          // The airmass only above the horizon, as with every need.
          const bool expected =
              among(figure, always) ? (fromAll.figures.*figure).has_value() : among(figure, need.figures);
          ASSERT_EQ((fromOne.figures.*figure).has_value(), expected) << "figure " << i;
          if (expected) {
            EXPECT_EQ(*(fromOne.figures.*figure), *(fromAll.figures.*figure));
          }
        }
        EXPECT_EQ(fromOne.figures.constellation,
                  need.bits == kNeedsConstellation ? fromAll.figures.constellation : std::string_view());
        EXPECT_FALSE(fromAll.figures.constellation.empty());
      }
    }
  }
}

}  // namespace
}  // namespace cometpos::sky
