/*
 * Packs catalogue records into a compact binary form and answers sky searches from it.
 * Tycho2Reduction gathers stars file by file, and bytes() writes header, region index, Hipparcos
 * list and 15-byte star records; Tycho2Catalogue::open checks that layout and loads the tables,
 * while star records are decoded only when asked for. Positions are stored as fractions of their
 * region's extent, so a record means nothing without its region. Searches rely on two things
 * bytes() sets up: stars sorted brightest first within a region, and a cap around each region.
 */
#include "tycho/tycho2_reduced.h"

#include <erfa.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace cometpos::tycho {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// Positions are 24-bit fractions of a region's span: over 5 degrees one step is about 0.001", and
// rounding errs by half of that at most.
constexpr double kFractionSteps = 16777215.0;  // 2^24 - 1
constexpr std::size_t kStarBytes = 15;
constexpr std::size_t kRegionBytes = 2 + 4 + 4 + 8 * 8;
// Magic, three 4-byte counts, the largest proper motion, the cumulative star counts, and last the
// 8-byte checksum, which open() finds by that place.
constexpr std::size_t kHeaderBytes = kReducedMagic.size() + 3 * 4 + 8 + 8 * sky::kStarCountSteps + 8;
// Every star's decoded place within this of its region's cap (radians, 0.02").
constexpr double kCapMargin = 1e-7;

// Lowest byte first whatever the machine's own byte order, so that getU reads the same value
// anywhere.
void putU(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void putF64(std::string& out, double value) { putU(out, std::bit_cast<std::uint64_t>(value), 8); }

std::uint64_t getU(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
  // higher bytes.
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)])) << (8 * i);
  return value;
}
double getF64(std::string_view in, std::size_t at) { return std::bit_cast<double>(getU(in, at, 8)); }
std::int64_t getSigned16(std::string_view in, std::size_t at) {
  // Restores the sign that writing the low 16 bits left implicit: -5 is stored as 0xfffb and comes
  // back as -5.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(getU(in, at, 2)));
}

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

double wrap360(double deg) {
  double x = std::fmod(deg, 360.0);
  if (x < 0) x += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay in [0,
  // 360).
  return x >= 360.0 ? 0.0 : x;
}

double decodedFraction(std::uint64_t q) { return static_cast<double>(q) / kFractionSteps; }

// Rounds to the nearest whole number and holds what does not fit at the limit: a proper motion of
// 40000 mas/yr is stored as 32767.
std::int64_t clamped16(double value) { return std::clamp<std::int64_t>(std::llround(value), -32767, 32767); }

}  // namespace

Tycho2Reduction::Tycho2Reduction() {
  // Built once, at the first construction, and shared by all reductions; it lives until the
  // program ends, so the pointer kept in tableHips_ stays valid. Sorted because addFile searches
  // it by bisection.
  static const std::vector<int> hips = [] {
    std::vector<int> sorted;
    sorted.reserve(sky::hipparcosStarCount());
    for (std::size_t i = 0; i < sky::hipparcosStarCount(); ++i) sorted.push_back(sky::hipparcosStar(i).hip);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }();
  tableHips_ = &hips;
}

// May be called once for each file, the stars adding up. A last line without '\n' is read like the
// others, an empty line is refused for its length, and after a failure the records before the bad
// line remain added.
bool Tycho2Reduction::addFile(std::string_view text, std::string& problem) {
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    const auto star = readTycho2Record(line, problem);
    if (!star) {
      problem = "line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    ++records_;
    // A star already in the Hipparcos table is counted but not kept, so that it does not appear in
    // both catalogues.
    if (star->hip != 0 && std::binary_search(tableHips_->begin(), tableHips_->end(), star->hip)) {
      ++leftOut_;
      continue;
    }
    stars_.push_back(*star);
  }
  return true;
}

std::string Tycho2Reduction::bytes() const {
  std::vector<std::uint32_t> order(stars_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // By region, the brightest first (in whole mmag, as stored), then by number.
  const auto mmag = [this](std::uint32_t i) { return clamped16(stars_[i].vMag * 1000); };
  // Comparing the rounded magnitudes keeps the order true for the stored values, on which the
  // early stop in starsInCap depends. The TYC numbers settle ties, so the order in which files
  // were added does not show in the result.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Tycho2Star &x = stars_[a], &y = stars_[b];
    if (x.tyc1 != y.tyc1) return x.tyc1 < y.tyc1;
    if (mmag(a) != mmag(b)) return mmag(a) < mmag(b);
    return std::tie(x.tyc2, x.tyc3) < std::tie(y.tyc2, y.tyc3);
  });

  std::string index, hips, body;
  body.reserve(order.size() * kStarBytes);
  std::uint64_t counts[sky::kStarCountSteps] = {};
  double largestPm = 0;
  std::uint32_t regions = 0, hipCount = 0;
  for (std::size_t begin = 0; begin < order.size();) {
    std::size_t end = begin;
    while (end < order.size() && stars_[order[end]].tyc1 == stars_[order[begin]].tyc1) ++end;
    // The region's extent, in RA from its brightest star across 0h.
    const double ra0 = stars_[order[begin]].raJ2000Deg;
    // Offsets are taken from ra0, whose own offset is 0. With ra0 = 359 and other stars at 1 and
    // 358, remainder gives +2 and -1: raLow is -1, the span 3 and the cap's centre 359.5, with no
    // jump at 0h.
    double raLow = 0, raHigh = 0, decLow = 90, decHigh = -90;
    for (std::size_t k = begin; k < end; ++k) {
      const Tycho2Star& s = stars_[order[k]];
      const double d = std::remainder(s.raJ2000Deg - ra0, 360.0);
      raLow = std::min(raLow, d);
      raHigh = std::max(raHigh, d);
      decLow = std::min(decLow, s.decJ2000Deg);
      decHigh = std::max(decHigh, s.decJ2000Deg);
    }
    const double raSpan = raHigh - raLow, decSpan = decHigh - decLow;
    const double capRa = wrap360(ra0 + raLow + raSpan / 2) * kDegToRad;
    const double capDec = (decLow + decSpan / 2) * kDegToRad;
    double capRadius = 0;
    for (std::size_t k = begin; k < end; ++k) {
      const Tycho2Star& s = stars_[order[k]];
      // A span of 0, as in a region of one star, would divide by zero; its fraction is simply 0.
      // In the example above the star at 359 has (0 + 1) / 3, stored as 5592405, and decodes to
      // 359 again.
      const auto qRa = raSpan > 0 ? static_cast<std::uint64_t>(std::llround(
                                        std::clamp((std::remainder(s.raJ2000Deg - ra0, 360.0) - raLow) / raSpan, 0.0, 1.0) *
                                        kFractionSteps))
                                  : 0;
      const auto qDec = decSpan > 0 ? static_cast<std::uint64_t>(std::llround(
                                          std::clamp((s.decJ2000Deg - decLow) / decSpan, 0.0, 1.0) * kFractionSteps))
                                    : 0;
      // Decoded by the same formula as in star(), so that the cap encloses the places a reader
      // gets, rounding included, and not the input ones.
      const double ra = wrap360(ra0 + raLow + decodedFraction(qRa) * raSpan) * kDegToRad;
      const double dec = (decLow + decodedFraction(qDec) * decSpan) * kDegToRad;
      capRadius = std::max(capRadius, eraSeps(capRa, capDec, ra, dec));
      const std::int64_t pmRa = clamped16(s.pmRaCosDecMasYr), pmDec = clamped16(s.pmDecMasYr);
      largestPm = std::max(largestPm, std::hypot(static_cast<double>(pmRa), static_cast<double>(pmDec)));
      const std::int64_t v = mmag(order[k]);
      ++counts[sky::starCountStepOf(static_cast<double>(v) / 1000)];
      if (s.hip != 0) {
        // The star's index is the number of records already in body, so this must come before its
        // own bytes are appended. The indices therefore ascend, as open() demands.
        putU(hips, body.size() / kStarBytes, 4);
        putU(hips, static_cast<std::uint64_t>(s.hip), 4);
        ++hipCount;
      }
      putU(body, qRa, 3);
      putU(body, qDec, 3);
      putU(body, static_cast<std::uint64_t>(pmRa) & 0xffff, 2);
      putU(body, static_cast<std::uint64_t>(pmDec) & 0xffff, 2);
      putU(body, static_cast<std::uint64_t>(v) & 0xffff, 2);
      putU(body, static_cast<std::uint64_t>(s.tyc2), 2);
      putU(body, static_cast<std::uint64_t>(s.tyc3), 1);
    }
    putU(index, static_cast<std::uint64_t>(stars_[order[begin]].tyc1), 2);
    putU(index, begin, 4);
    putU(index, end - begin, 4);
    for (const double value : {ra0, raLow, raSpan, decLow, decSpan, capRa, capDec, capRadius + kCapMargin})
      putF64(index, value);
    ++regions;
    begin = end;
  }
  // From counts per step to running totals: 3, 5, 2 becomes 3, 8, 10.
  for (int k = 1; k < sky::kStarCountSteps; ++k) counts[k] += counts[k - 1];

  std::string out(kReducedMagic);
  putU(out, order.size(), 4);
  putU(out, regions, 4);
  putU(out, hipCount, 4);
  putF64(out, largestPm);
  for (const std::uint64_t c : counts) putU(out, c, 8);
  // Covers the header so far, the index and the Hipparcos list, in this order; open() must join
  // the same parts in the same order to get the same sum.
  putU(out, fnv1a(out + index + hips), 8);
  out += index;
  out += hips;
  out += body;
  return out;
}

std::unique_ptr<Tycho2Catalogue> Tycho2Catalogue::open(std::string_view bytes, std::string& problem) {
  if (bytes.size() < kHeaderBytes || bytes.substr(0, kReducedMagic.size()) != kReducedMagic) {
    problem = "not a reduced Tycho-2 file";
    return nullptr;
  }
  std::size_t at = kReducedMagic.size();
  const std::uint64_t stars = getU(bytes, at, 4), regions = getU(bytes, at + 4, 4), hips = getU(bytes, at + 8, 4);
  at += 12;
  const std::size_t indexStart = kHeaderBytes;
  // Each count is below 2^32, so the sum cannot overflow 64 bits. Once the size matches exactly,
  // the reads below stay within bytes.
  const std::uint64_t expected = indexStart + regions * kRegionBytes + hips * 8 + stars * kStarBytes;
  if (bytes.size() != expected) {
    problem = bytes.size() < expected ? "truncated" : "longer than its header says";
    return nullptr;
  }
  const std::size_t checksumAt = kHeaderBytes - 8;
  const std::size_t tablesEnd = indexStart + regions * kRegionBytes + hips * 8;
  std::string covered(bytes.substr(0, checksumAt));
  covered += bytes.substr(indexStart, tablesEnd - indexStart);
  if (fnv1a(covered) != getU(bytes, checksumAt, 8)) {
    problem = "damaged (its index does not match its checksum)";
    return nullptr;
  }
  std::unique_ptr<Tycho2Catalogue> catalogue(new Tycho2Catalogue());
  catalogue->largestPm_ = getF64(bytes, at);
  at += 8;
  for (int k = 0; k < sky::kStarCountSteps; ++k, at += 8) catalogue->counts_[k] = getU(bytes, at, 8);
  const auto damaged = [&problem]() {
    problem = "damaged index";
    return nullptr;
  };
  // Written as a negated range so that NaN fails too. Two components of at most 32767 give at most
  // about 46340, within the limit.
  if (!(catalogue->largestPm_ >= 0 && catalogue->largestPm_ <= 50000)) return damaged();
  std::uint64_t next = 0;
  for (std::uint64_t r = 0; r < regions; ++r) {
    const std::size_t e = indexStart + r * kRegionBytes;
    Region region{};
    region.tyc1 = static_cast<int>(getU(bytes, e, 2));
    region.first = static_cast<std::uint32_t>(getU(bytes, e + 2, 4));
    region.count = static_cast<std::uint32_t>(getU(bytes, e + 6, 4));
    double* const values[] = {&region.ra0Deg,    &region.raLowDeg,  &region.raSpanDeg,  &region.decLowDeg,
                              &region.decSpanDeg, &region.capRaRad, &region.capDecRad, &region.capRadiusRad};
    for (std::size_t v = 0; v < std::size(values); ++v) *values[v] = getF64(bytes, e + 10 + 8 * v);
    // The regions must follow one another without gap or overlap, and NaN fails the comparisons.
    // The limits on the cap lie a little above pi/2, 2 pi and pi, which leaves room for rounding
    // and for kCapMargin.
    const bool sane = region.first == next && region.count > 0 && std::isfinite(region.ra0Deg) &&
                      std::fabs(region.ra0Deg) <= 360 && std::fabs(region.raLowDeg) <= 360 &&
                      region.raSpanDeg >= 0 && region.raSpanDeg <= 360 && std::fabs(region.decLowDeg) <= 90 &&
                      region.decSpanDeg >= 0 && region.decSpanDeg <= 180 && std::fabs(region.capDecRad) <= 2 &&
                      std::fabs(region.capRaRad) <= 7 && region.capRadiusRad >= 0 && region.capRadiusRad <= 4;
    if (!sane) return damaged();
    next += region.count;
    catalogue->regions_.push_back(region);
  }
  if (next != stars) return damaged();
  const std::size_t hipStart = indexStart + regions * kRegionBytes;
  for (std::uint64_t h = 0; h < hips; ++h) {
    const auto index = static_cast<std::uint32_t>(getU(bytes, hipStart + h * 8, 4));
    const auto hip = static_cast<std::uint32_t>(getU(bytes, hipStart + h * 8 + 4, 4));
    // Strictly ascending indices are what the bisection in star() needs; a repeated index is
    // refused as well.
    if (index >= stars || (!catalogue->hips_.empty() && index <= catalogue->hips_.back().first)) return damaged();
    catalogue->hips_.emplace_back(index, hip);
  }
  catalogue->stars_ = bytes.substr(tablesEnd);
  catalogue->starCount_ = stars;
  return catalogue;
}

// index counts through the whole catalogue, not from the region's start, and region must be the
// one that holds it: its extent scales the fractions and it supplies tyc1, which the record leaves
// out.
sky::RegionStar Tycho2Catalogue::star(const Region& region, std::uint32_t index) const {
  const std::size_t at = static_cast<std::size_t>(index) * kStarBytes;
  sky::RegionStar s{};
  s.catalogue = sky::CatalogueId::tycho2;
  s.raJ2000Deg = wrap360(region.ra0Deg + region.raLowDeg + decodedFraction(getU(stars_, at, 3)) * region.raSpanDeg);
  s.decJ2000Deg = std::clamp(region.decLowDeg + decodedFraction(getU(stars_, at + 3, 3)) * region.decSpanDeg, -90.0, 90.0);
  s.pmRaCosDecMasYr = static_cast<double>(getSigned16(stars_, at + 6));
  s.pmDecMasYr = static_cast<double>(getSigned16(stars_, at + 8));
  s.vMag = static_cast<double>(getSigned16(stars_, at + 10)) / 1000;
  s.tyc = {region.tyc1, static_cast<int>(getU(stars_, at + 12, 2)), static_cast<int>(getU(stars_, at + 14, 1))};
  // Finds the first entry not below index; only an equal one belongs to this star, otherwise hip
  // is 0.
  const auto hip = std::lower_bound(hips_.begin(), hips_.end(), index,
                                    [](const auto& entry, std::uint32_t i) { return entry.first < i; });
  s.hip = hip != hips_.end() && hip->first == index ? static_cast<int>(hip->second) : 0;
  return s;
}

void Tycho2Catalogue::starsInCap(const sky::SkyCap& cap, double magLimit, std::vector<sky::RegionStar>& into) const {
  // A NaN limit, or a cap that does not contain its own centre, selects nothing.
  if (std::isnan(magLimit) || !sky::capContains(cap, cap.raJ2000Rad, cap.decJ2000Rad)) return;
  // Rounded as the stored magnitudes are, so a limit of 9.9996 becomes 10000 and still takes a
  // star stored as 10.000. Clamping first keeps an infinite limit within what llround can convert.
  const auto limit = static_cast<double>(clamped16(std::clamp(magLimit, -30.0, 30.0) * 1000));
  const bool wholeSky = cap.radiusRad >= std::numbers::pi;
  for (const Region& region : regions_) {
    // Two caps whose centres are farther apart than the sum of their radii share no point, so the
    // region is passed over without reading its stars.
    if (!wholeSky &&
        eraSeps(region.capRaRad, region.capDecRad, cap.raJ2000Rad, cap.decJ2000Rad) > region.capRadiusRad + cap.radiusRad)
      continue;
    for (std::uint32_t i = region.first; i < region.first + region.count; ++i) {
      const double v = static_cast<double>(getSigned16(stars_, static_cast<std::size_t>(i) * kStarBytes + 10));
      // The rest of the region is no brighter, so the loop can stop, having read only two bytes of
      // this star. From a limit of 30 on there is no stop and every magnitude is taken.
      if (v > limit && magLimit < 30) break;
      const sky::RegionStar s = star(region, i);
      // Overlapping caps do not put each star inside, so the decoded place decides. It is the
      // stored J2000 place, with no proper motion applied.
      if (sky::capContains(cap, s.raJ2000Deg * kDegToRad, s.decJ2000Deg * kDegToRad)) into.push_back(s);
    }
  }
}

std::size_t Tycho2Catalogue::countToStep(int k) const {
  // The counts are running totals, so this is the number of stars in steps 0 to k; k below the
  // range gives the first step's count, above it the last total.
  return static_cast<std::size_t>(counts_[std::clamp(k, 0, sky::kStarCountSteps - 1)]);
}

}  // namespace cometpos::tycho
