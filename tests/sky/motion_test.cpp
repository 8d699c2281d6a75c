// The comet's motion as the sky room takes it: the integration's states,
// from the two-body state of the elements at their epoch, through the light
// time, against the same integration read back with a light-time iteration
// written here; two-body where the planets are not known or the elements
// give no epoch; no place, and why, where the integration cannot go.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "perturbed/motion.h"
#include "sky/sky.h"

namespace cometpos::sky {
namespace {

constexpr double kEpochJd = 2460560.5;  // 2024 September 7, 0h TT
constexpr double kLightDaysPerAu = 149597870700.0 / (299792458.0 * 86400.0);

// 12P/Pons-Brooks of the sample element file (epoch 20240907).
const precise::EclipticJ2000Elements kPonsBrooks{{2460401.5, 20.1247}, 0.780788, 0.954566, 198.9883, 255.8559,
                                                 74.1918};

std::optional<CometPlace> placeAt(const CometBody& comet, double jd) {
  Viewpoint view = geocentricViewpoint();
  return cometAt(skyFrameAt(view, instantFromTt(TwoPartJd{jd, 0.0}, 69.0)), comet);
}

// The geocentric direction of the comet at the TT date, from an integration
// of its own read with the light time iterated to convergence, the Sun and
// the Earth from eraEpv00 at t - tau and t.
struct Direction {
  double u[3];
  double delta;
};

Direction referenceDirection(perturbed::PerturbedMotion& motion, double jd) {
  double pvh[2][3], pvb[2][3];
  (void)eraEpv00(jd, 0.0, pvh, pvb);
  const double earth[3] = {pvb[0][0], pvb[0][1], pvb[0][2]};
  double tau = 0.0, d[3] = {0.0, 0.0, 0.0}, delta = 0.0;
  for (int pass = 0; pass < 20; ++pass) {
    const perturbed::MotionState state = perturbed::motionAt(motion, TwoPartJd{jd, -tau});
    EXPECT_TRUE(state.state) << state.reason;
    if (!state.state) return {};
    (void)eraEpv00(jd, -tau, pvh, pvb);
    for (int c = 0; c < 3; ++c) d[c] = pvb[0][c] - pvh[0][c] + state.state->position[c] - earth[c];
    delta = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    tau = delta * kLightDaysPerAu;
  }
  return {{d[0] / delta, d[1] / delta, d[2] / delta}, delta};
}

double arcsecBetween(const double a[3], const double b[3]) {
  double x[3] = {a[0], a[1], a[2]}, y[3] = {b[0], b[1], b[2]};
  return eraSepp(x, y) * ERFA_DR2AS;
}

TEST(CometMotion, ThePlaceOfTheIntegrationWithItsLightTime) {
  const precise::PreparedOrbit orbit = precise::prepareOrbit(kPonsBrooks);
  const precise::StateVector atEpoch = *precise::heliocentricJ2000Equatorial(orbit, TwoPartJd{kEpochJd, 0.0});
  auto planets = std::make_shared<perturbed::PlanetTable>();
  for (const bool outgassing : {false, true}) {
    SCOPED_TRACE(outgassing ? "with outgassing" : "planets alone");
    MotionSettings settings;
    perturbed::ForceModel model;
    if (outgassing) {
      settings.nongrav = Outgassing{2e-8, -5e-9, 1e-9};
      model.terms.push_back(perturbed::OutgassingForce{{2e-8, -5e-9, 1e-9}});
    }
    const CometBody comet{cometMotion(orbit, TwoPartJd{kEpochJd, 0.0}, settings, planets), 5.0, 6.0};
    ASSERT_TRUE(comet.motion.perturbed);
    perturbed::PerturbedMotion reference =
        perturbed::startMotion(TwoPartJd{kEpochJd, 0.0}, atEpoch, model, *planets);
    const CometBody twoBody{orbit, 5.0, 6.0};
    double worst = 0.0;
    for (const double days : {-300.0, -150.25, -1.0, 0.0, 0.375, 60.0, 300.0}) {
      SCOPED_TRACE(days);
      const std::optional<CometPlace> place = placeAt(comet, kEpochJd + days);
      ASSERT_TRUE(place);
      const Direction expected = referenceDirection(reference, kEpochJd + days);
      const double off = arcsecBetween(place->place.direction, expected.u);
      worst = std::max(worst, off);
      EXPECT_LT(off, 1e-4);  // 0.1 mas: the Sun's motion during the light time taken as linear
      EXPECT_NEAR(place->place.deltaAu, expected.delta, 1e-10);
      // The planets (and the outgassing) move it off the two-body place.
      const double drift = arcsecBetween(place->place.direction, placeAt(twoBody, kEpochJd + days)->place.direction);
      if (std::fabs(days) >= 150.0) {
        EXPECT_GT(drift, 1.0);
      } else if (days == 0.0) {
        EXPECT_LT(drift, 1e-6);
      }
    }
    std::printf("the integrated place through the light time, %s: within %.2g arc-seconds of the reference\n",
                outgassing ? "with outgassing" : "planets alone", worst);
  }
}

TEST(CometMotion, TwoBodyWhereTheIntegrationHasNoPlanetsOrNoEpoch) {
  const struct {
    bool perturbed;
    std::optional<TwoPartJd> epoch;
    MotionUsed used;
  } cases[] = {
      {true, TwoPartJd{kEpochJd, 0.0}, MotionUsed::perturbed},
      {false, TwoPartJd{kEpochJd, 0.0}, MotionUsed::twoBody},
      {true, std::nullopt, MotionUsed::twoBodyNoEpoch},
      {true, TwoPartJd{perturbed::kPlanetsLastJd + 1.0, 0.0}, MotionUsed::twoBodyEpochBeyond},
      {true, TwoPartJd{perturbed::kPlanetsFirstJd - 0.5, 0.0}, MotionUsed::twoBodyEpochBeyond},
  };
  const precise::PreparedOrbit orbit = precise::prepareOrbit(kPonsBrooks);
  for (const auto& c : cases) {
    MotionSettings settings;
    settings.perturbed = c.perturbed;
    EXPECT_EQ(motionUsed(settings, c.epoch), c.used);
    EXPECT_EQ(cometMotion(orbit, c.epoch, settings).perturbed != nullptr, c.used == MotionUsed::perturbed);
  }
  // Beyond the year 3000 the perturbed comet is at its elements' two-body place.
  const CometBody comet{cometMotion(orbit, TwoPartJd{perturbed::kPlanetsLastJd - 100.0, 0.0}, MotionSettings{}), {}, {}};
  const CometBody twoBody{orbit, {}, {}};
  for (const double jd : {perturbed::kPlanetsLastJd + 0.5, perturbed::kPlanetsLastJd + 3000.0}) {
    const std::optional<CometPlace> place = placeAt(comet, jd), expected = placeAt(twoBody, jd);
    ASSERT_TRUE(place && expected);
    EXPECT_LT(arcsecBetween(place->place.direction, expected->place.direction), 1e-6);
  }
}

// At the edges of the planets' years the row's date decides the motion, not
// the date its light left the comet: the first date of the year 1000 is
// the integration's (a minute later the place has moved by the comet's
// motion alone), the first minute after the year 3000 the two-body orbit's,
// as the table's header says. Epochs ten years inside the years, where the
// two motions are arc-minutes apart.
TEST(CometMotion, AtTheEdgesOfThePlanetsYearsTheRowsDateDecides) {
  const precise::PreparedOrbit orbit = precise::prepareOrbit(kPonsBrooks);
  const CometBody twoBody{orbit, {}, {}};
  const double minute = 1.0 / 1440.0;
  const CometBody early{cometMotion(orbit, TwoPartJd{perturbed::kPlanetsFirstJd + 3652.0, 0.0}, MotionSettings{}),
                        {}, {}};
  const std::optional<CometPlace> first = placeAt(early, perturbed::kPlanetsFirstJd);
  const std::optional<CometPlace> next = placeAt(early, perturbed::kPlanetsFirstJd + minute);
  const std::optional<CometPlace> old = placeAt(twoBody, perturbed::kPlanetsFirstJd);
  ASSERT_TRUE(first && next && old);
  EXPECT_GT(first->place.lightTimeDays, minute);
  EXPECT_LT(arcsecBetween(first->place.direction, next->place.direction), 1.0);
  EXPECT_GT(arcsecBetween(first->place.direction, old->place.direction), 60.0);
  const CometBody late{cometMotion(orbit, TwoPartJd{perturbed::kPlanetsLastJd - 3652.0, 0.0}, MotionSettings{}),
                       {}, {}};
  const double after = perturbed::kPlanetsLastJd + minute;
  const std::optional<CometPlace> beyond = placeAt(late, after), expected = placeAt(twoBody, after);
  const std::optional<CometPlace> within = placeAt(late, perturbed::kPlanetsLastJd);
  ASSERT_TRUE(beyond && expected && within);
  EXPECT_GT(beyond->place.lightTimeDays, minute);
  EXPECT_LT(arcsecBetween(beyond->place.direction, expected->place.direction), 1e-6);
  EXPECT_GT(arcsecBetween(within->place.direction, expected->place.direction), 60.0);
}

// A comet whose perihelion lies inside the Sun: places until it enters it,
// none after, and the reason; the two-body orbit passes through.
TEST(CometMotion, APathIntoTheSunHasNoPlaceAndSaysWhy) {
  const precise::EclipticJ2000Elements diver{{kEpochJd + 30.0, 0.0}, 0.002, 0.9999, 10.0, 20.0, 30.0};
  const precise::PreparedOrbit orbit = precise::prepareOrbit(diver);
  const CometBody comet{cometMotion(orbit, TwoPartJd{kEpochJd, 0.0}, MotionSettings{}), {}, {}};
  EXPECT_TRUE(placeAt(comet, kEpochJd + 10.0));
  EXPECT_TRUE(noPlaceReason(comet).empty());
  EXPECT_FALSE(placeAt(comet, kEpochJd + 60.0));
  EXPECT_NE(noPlaceReason(comet).find("inside the Sun"), std::string::npos) << noPlaceReason(comet);
  EXPECT_TRUE(placeAt(comet, kEpochJd - 100.0));  // backwards it goes on
  EXPECT_TRUE(noPlaceReason(comet).empty());
  const CometBody twoBody{orbit, {}, {}};
  EXPECT_TRUE(placeAt(twoBody, kEpochJd + 60.0));
  EXPECT_TRUE(noPlaceReason(twoBody).empty());
}

}  // namespace
}  // namespace cometpos::sky
