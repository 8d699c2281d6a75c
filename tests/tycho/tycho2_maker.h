// Records in the layout of the Tycho-2 main catalogue (the byte columns and
// Fortran formats of its ReadMe), written field by field, for tests; and a
// generated catalogue of many stars.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace cometpos::made {

struct MadeStar {
  int tyc1 = 1, tyc2 = 1, tyc3 = 1;
  char pflag = ' ';                       // ' ', 'P' or 'X' (no mean position)
  double raDeg = 0, decDeg = 0;           // RAmdeg, DEmdeg (blank when X)
  double pmRa = 0, pmDec = 0;             // mas/yr
  std::optional<double> bt, vt;           // BTmag, VTmag (blank when absent)
  int hip = 0;                            // 0: blank
  double observedRaDeg = 0, observedDecDeg = 0;  // RAdeg, DEdeg
};

// One record, 206 bytes without its line end.
inline std::string tycho2Line(const MadeStar& s) {
  std::string line(206, ' ');
  const auto put = [&line](int first, const std::string& text) { line.replace(static_cast<std::size_t>(first - 1), text.size(), text); };
  const auto format = [](const char* f, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, f, v);
    return std::string(buffer);
  };
  const auto integer = [](const char* f, int v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, f, v);
    return std::string(buffer);
  };
  for (const int b : {13, 15, 28, 41, 49, 57, 61, 65, 70, 75, 83, 91, 94, 98, 102, 106, 110, 117, 123, 130, 136, 140,
                      142, 152, 165, 178, 183, 188, 194, 200, 202})
    line[static_cast<std::size_t>(b - 1)] = '|';
  put(1, integer("%04d", s.tyc1));
  put(6, integer("%05d", s.tyc2));
  put(12, integer("%1d", s.tyc3));
  line[13] = s.pflag;
  if (s.pflag != 'X') {
    put(16, format("%12.8f", s.raDeg));
    put(29, format("%12.8f", s.decDeg));
    put(42, format("%7.1f", s.pmRa));
    put(50, format("%7.1f", s.pmDec));
    put(58, " 12| 13| 1.5| 1.6|1990.12|1989.85| 5|1.0|0.9|1.1|0.8");
  }
  if (s.bt) put(111, format("%6.3f", *s.bt) + "|0.100");
  if (s.vt) put(124, format("%6.3f", *s.vt) + "|0.090");
  put(137, "999");
  if (s.hip != 0) put(143, integer("%6d", s.hip));
  put(153, format("%12.8f", s.observedRaDeg));
  put(166, format("%12.8f", s.observedDecDeg));
  put(179, "1.67|1.54| 88.0|100.8| |-0.2");
  return line;
}

// The four first records of tyc2.dat.00 as published.
inline const char* const kFirstRecords[] = {
    "0001 00008 1| |  2.31750494|  2.23184345|  -16.3|   -9.0| 68| 73| 1.7| 1.8|1958.89|1951.94| 4|1.0|1.0|0.9|1.0|12.146|0.158|12.146|0.223|999| |         |  2.31754222|  2.23186444|1.67|1.54| 88.0|100.8| |-0.2",
    "0001 00013 1| |  1.12558209|  2.26739400|   27.7|   -0.5|  9| 12| 1.2| 1.2|1990.76|1989.25| 8|1.0|0.8|1.0|0.7|10.488|0.038| 8.670|0.015|999|T|         |  1.12551889|  2.26739556|1.81|1.52|  9.3| 12.7| |-0.2",
    "0001 00033 1|X|            |            |       |       |   |   |    |    |       |       |  |   |   |   |   |12.512|0.228|      |     |  5|T|         |  1.58432611|  0.94286667|1.69|1.58|115.5|125.1| | 0.0",
    "0001 00041 1|X|            |            |       |       |   |   |    |    |       |       |  |   |   |   |   |13.035|0.320|12.235|0.220|999| |         |  1.80874194|  2.31573611|1.75|1.77|112.2|148.2| | 0.0",
};

// A generated catalogue: `count` stars, those of the patch (a cap of
// patchRadiusDeg around raDeg, decDeg) `patchShare` of them and the rest over
// the whole sky, V 6 to 12.5 rising toward the faint end, proper motions up to
// 300 mas/yr (a few to 3"/yr), one in 50 flagged X; each star's TYC1 the cell
// of 3 by 3 degrees it lies in, so that a region is a small part of the sky
// as the catalogue's are. In the order of TYC1, as the catalogue is.
inline std::vector<MadeStar> madeCatalogue(std::size_t count, double raDeg, double decDeg, double patchRadiusDeg,
                                           double patchShare, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<MadeStar> stars;
  stars.reserve(count);
  const double kDeg = M_PI / 180;
  for (std::size_t i = 0; i < count; ++i) {
    MadeStar s;
    double ra, dec;
    if (unit(random) < patchShare) {
      // Uniform in the cap about the patch's centre.
      const double r = std::acos(1 - unit(random) * (1 - std::cos(patchRadiusDeg * kDeg)));
      const double a = 2 * M_PI * unit(random);
      const double d0 = decDeg * kDeg;
      dec = std::asin(std::sin(d0) * std::cos(r) + std::cos(d0) * std::sin(r) * std::cos(a));
      ra = raDeg * kDeg + std::atan2(std::sin(a) * std::sin(r) * std::cos(d0), std::cos(r) - std::sin(d0) * std::sin(dec));
    } else {
      dec = std::asin(2 * unit(random) - 1);
      ra = 2 * M_PI * unit(random);
    }
    ra = std::fmod(std::fmod(ra / kDeg, 360.0) + 360.0, 360.0);
    if (ra >= 359.99999999) ra = 0;
    s.raDeg = ra;
    s.decDeg = dec / kDeg;
    s.observedRaDeg = s.raDeg;
    s.observedDecDeg = s.decDeg;
    const double fast = unit(random) < 0.01 ? 3000 : 300;
    s.pmRa = std::round((unit(random) * 2 - 1) * fast * 10) / 10;
    s.pmDec = std::round((unit(random) * 2 - 1) * fast * 10) / 10;
    const double v = 12.5 - 6.5 * std::pow(unit(random), 3);
    s.vt = std::round(v * 1000) / 1000;
    s.bt = std::round((v + 0.8 * unit(random)) * 1000) / 1000;
    if (i % 50 == 7) {
      s.pflag = 'X';
      s.pmRa = s.pmDec = 0;
    }
    const int zone = std::min(59, static_cast<int>((s.decDeg + 90) / 3));
    const double zoneDec = -90 + 3 * zone + 1.5;
    const int bins = std::max(1, static_cast<int>(120 * std::cos(zoneDec * kDeg)));
    s.tyc1 = zone * 120 + std::min(bins - 1, static_cast<int>(s.raDeg / 360 * bins)) + 1;
    stars.push_back(s);
  }
  std::stable_sort(stars.begin(), stars.end(), [](const MadeStar& a, const MadeStar& b) { return a.tyc1 < b.tyc1; });
  int last = 0, number = 0;
  for (MadeStar& s : stars) {
    number = s.tyc1 == last ? number + 1 : 1;
    last = s.tyc1;
    s.tyc2 = number;
  }
  return stars;
}

// The V of a made star as the catalogue's note makes it.
inline double madeV(const MadeStar& s) {
  return s.bt && s.vt ? *s.vt - 0.090 * (*s.bt - *s.vt) : s.vt ? *s.vt : *s.bt;
}

// The catalogue's text cut into `files` files of whole records.
inline std::vector<std::string> catalogueFiles(const std::vector<MadeStar>& stars, int files) {
  std::vector<std::string> out(static_cast<std::size_t>(files));
  for (std::size_t i = 0; i < stars.size(); ++i) {
    std::string& file = out[i * static_cast<std::size_t>(files) / std::max<std::size_t>(stars.size(), 1)];
    file += tycho2Line(stars[i]);
    file += '\n';
  }
  return out;
}

}  // namespace cometpos::made
