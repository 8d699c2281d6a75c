// --update stars against a catalogue in the Tycho-2 layout served from
// 127.0.0.1 (the download tests' server), its failures, --stars, and the
// chart drawn on the reduced file: every star where its place at the chart's
// date puts it, in every view and field, none twice.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/star_catalogues.h"
#include "chart/finder_chart.h"
#include "skydata/telescopic_catalogue.h"
#include "tests/chart/svg_document.h"
#include "tests/download/fault_server.h"
#include "tests/test_files.h"
#include "tests/tycho/tycho2_maker.h"

namespace {

namespace fs = std::filesystem;
using namespace cometpos;
using made::MadeStar;
using namespace cometpos::chart;
constexpr double kDeg = std::numbers::pi / 180;

constexpr double kPatchRa = 280.0, kPatchDec = -10.0;
constexpr double kEpoch = 2026.6;  // Julian years

std::string gzipped(std::string_view text) {
  z_stream s{};
  deflateInit2(&s, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, text.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

void write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string fileName(int n) { return std::string("tyc2.dat.") + (n < 10 ? "0" : "") + std::to_string(n); }

// A catalogue of 300,000 stars, most in a patch of 12 degrees around RA 280,
// Dec -10; the real first records first; and stars of the Hipparcos table in
// the patch again, with their HIP numbers (to be left out).
class StarsUpdate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "cometpos-stars-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = new fs::path(pattern);
    stars_ = new std::vector<MadeStar>(made::madeCatalogue(300000, kPatchRa, kPatchDec, 12, 0.8, 11));
    // Hipparcos stars of the patch, numbered in a region of their own.
    int number = 0;
    for (std::size_t i = 0; i < sky::hipparcosStarCount() && number < 40; ++i) {
      const sky::HipparcosStar h = sky::hipparcosStar(i);
      if (std::fabs(h.raJ2000Deg - kPatchRa) > 2 || std::fabs(h.decJ2000Deg - kPatchDec) > 2) continue;
      MadeStar s;
      s.tyc1 = 9000;
      s.tyc2 = ++number;
      s.raDeg = s.observedRaDeg = h.raJ2000Deg;
      s.decDeg = s.observedDecDeg = h.decJ2000Deg;
      s.vt = s.bt = h.vMag;
      s.hip = h.hip;
      stars_->push_back(s);
    }
    hipparcosTwins_ = static_cast<std::size_t>(number);
    std::vector<std::string> files = made::catalogueFiles(*stars_, 20);
    std::string first;
    for (const char* record : made::kFirstRecords) first += std::string(record) + "\n";
    files[0] = first + files[0];
    fs::create_directories(*root_ / "served");
    fs::create_directories(*root_ / "plain");
    std::string whole;
    for (int n = 0; n < 20; ++n) {
      write(*root_ / "served" / (fileName(n) + ".gz"), gzipped(files[static_cast<std::size_t>(n)]));
      write(*root_ / "plain" / fileName(n), files[static_cast<std::size_t>(n)]);
      whole += files[static_cast<std::size_t>(n)];
    }
    write(*root_ / "tyc2.dat", whole);
    records_ = stars_->size() + 4;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*root_, ignored);
    delete root_;
    delete stars_;
  }
  void SetUp() override {
    ASSERT_TRUE(server_.start((*root_ / "served").string())) << "the test server did not start";
    sources_.url = server_.base() + "/files";
    sources_.folder = (*root_ / ("data-" + std::to_string(++run_))).string();
    sources_.expectedStars = records_;
  }

  struct Outcome {
    int status;
    std::string out, err;
  };
  Outcome update(const StarSources& sources) {
    std::ostringstream out, err;
    const int status = updateStars(UpdateCommand{}, sources, out, err, nullptr);
    return {status, out.str(), err.str()};
  }
  std::string reducedPath() const { return sources_.folder + "/" + tycho::kReducedFileName; }

  static fs::path* root_;
  static std::vector<MadeStar>* stars_;
  static std::size_t records_;
  static std::size_t hipparcosTwins_;
  static int run_;
  cometpos::testing::FaultServer server_;
  StarSources sources_;
};
fs::path* StarsUpdate::root_ = nullptr;
std::vector<MadeStar>* StarsUpdate::stars_ = nullptr;
std::size_t StarsUpdate::records_ = 0;
std::size_t StarsUpdate::hipparcosTwins_ = 0;
int StarsUpdate::run_ = 0;

TEST_F(StarsUpdate, TheServedCatalogueIsReducedIntoTheDataFolder) {
  const Outcome done = update(sources_);
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.err, "");
  const std::string reduced = cometpos::testing::readFile(reducedPath());
  EXPECT_EQ(done.out, reducedPath() + ": " + std::to_string(records_ - hipparcosTwins_) +
                          " stars of Tycho-2 reduced (" + std::to_string(hipparcosTwins_) +
                          " of the Hipparcos table left out), " + std::to_string(reduced.size()) + " bytes\n");
  EXPECT_LE(reduced.size(), records_ * 15 + 1000000);
  // Nothing else is left in the folder.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(sources_.folder)) ++entries;
  EXPECT_EQ(entries, 1u);
  // A local copy, as a folder of plain files or as one file, gives the same file.
  for (const fs::path& local : {*root_ / "plain", *root_ / "served", *root_ / "tyc2.dat"}) {
    StarSources copy = sources_;
    copy.localPath = local.string();
    copy.folder = sources_.folder + "-copy";
    const Outcome copied = update(copy);
    ASSERT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(cometpos::testing::readFile(copy.folder + "/" + tycho::kReducedFileName), reduced) << local;
  }
  // The first records and the flagged one are in it.
  ChartStars stars;
  loadChartStars(sources_.folder, stars);
  EXPECT_EQ(stars.source.note, "");
  ASSERT_TRUE(stars.tycho2);
  std::vector<sky::RegionStar> first;
  stars.tycho2->starsInCap({1.8 * kDeg, 1.8 * kDeg, 0.02}, 13, first);
  std::set<int> numbers;
  for (const auto& s : first) {
    if (s.tyc.region == 1) numbers.insert(s.tyc.number);
  }
  EXPECT_EQ(numbers, (std::set<int>{8, 13, 33, 41}));
}

TEST_F(StarsUpdate, AFailureKeepsWhatWasThere) {
  fs::create_directories(sources_.folder);
  write(reducedPath(), "OLD");
  StarSources wrongCount = sources_;
  wrongCount.expectedStars = tycho::kTycho2StarCount;
  StarSources missing = sources_;
  missing.url = server_.base() + "/files/none/";
  StarSources nowhere = sources_;
  nowhere.url = "http://127.0.0.1:1/";
  StarSources badLocal = sources_;
  badLocal.localPath = (*root_ / "nothing-here").string();
  const struct {
    const StarSources* sources;
    std::string message;
  } cases[] = {
      {&wrongCount, ": " + std::to_string(records_) + " records, not the catalogue's 2539913"},
      {&missing, "HTTP status 404"},
      {&nowhere, "Couldn't connect to server"},
      {&badLocal, "No such file or directory"},
  };
  for (const auto& c : cases) {
    const Outcome failed = update(*c.sources);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.rfind("cometpos: cannot update the stars: ", 0), 0u) << failed.err;
    EXPECT_NE(failed.err.find(c.message), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("(the old " + reducedPath() + " is kept)\n"), std::string::npos) << failed.err;
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_EQ(cometpos::testing::readFile(reducedPath()), "OLD");
  }
  // A damaged record names its file and line.
  StarSources damaged = sources_;
  damaged.localPath = (*root_ / "damaged").string();
  fs::create_directories(damaged.localPath);
  for (int n = 0; n < 20; ++n) fs::copy_file(*root_ / "plain" / fileName(n), fs::path(damaged.localPath) / fileName(n));
  write(fs::path(damaged.localPath) / fileName(3), std::string(made::kFirstRecords[0]) + "\n0001 00009 1|\x1b[2J\n");
  const Outcome failed = update(damaged);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find(fileName(3) + ": line 2: 17 bytes, not 206"), std::string::npos) << failed.err;
  EXPECT_EQ(cometpos::testing::readFile(reducedPath()), "OLD");
  // The old file is no reduced one: the chart falls back to Hipparcos and says why.
  ChartStars stars;
  loadChartStars(sources_.folder, stars);
  EXPECT_FALSE(stars.tycho2);
  EXPECT_EQ(stars.source.note, "Hipparcos stars only (" + reducedPath() +
                                   ": not a reduced Tycho-2 file): cometpos --update stars adds Tycho-2 to V 12");
  loadChartStars(sources_.folder + "-none", stars);
  EXPECT_EQ(stars.source.note, "Hipparcos stars only (no reduced Tycho-2 file): cometpos --update stars adds Tycho-2 to V 12");
}

// The place of a made star at the epoch: its J2000 place moved along RA and
// Dec by its proper motion (linear; well under a pixel from the rigorous
// motion for these rates and years).
std::pair<double, double> madePlaceAt(const MadeStar& s, double epoch) {
  if (s.pflag == 'X') return {s.observedRaDeg * kDeg, s.observedDecDeg * kDeg};
  const double years = epoch - 2000.0;
  const double dec = s.decDeg * kDeg;
  return {s.raDeg * kDeg + s.pmRa * years / 3.6e6 * kDeg / std::cos(dec), dec + s.pmDec * years / 3.6e6 * kDeg};
}

TEST_F(StarsUpdate, EveryStarOfTheChartWhereItsPlaceAtTheDatePutsIt) {
  ASSERT_EQ(update(sources_).status, 0);
  ChartStars stars;
  loadChartStars(sources_.folder, stars);
  ASSERT_TRUE(stars.tycho2) << stars.source.note;
  std::map<std::string, const MadeStar*> byTyc;
  for (const MadeStar& s : *stars_) {
    byTyc[std::to_string(s.tyc1) + "-" + std::to_string(s.tyc2) + "-" + std::to_string(s.tyc3)] = &s;
  }
  for (const double field : {1.0, 2.0, 5.0}) {
    for (const ChartView view : {ChartView::normal, ChartView::mirrored, ChartView::inverted}) {
      for (const std::optional<double> limit : {std::optional<double>(), std::optional<double>(12.0)}) {
        if (limit && field > 2) continue;
        SCOPED_TRACE(::testing::Message() << field << " deg, " << chartViewName(view) << ", limit " << limit.value_or(-1));
        const std::vector<TrackPoint> track = {{kPatchRa * kDeg, kPatchDec * kDeg, "2026-08-08T00:00", 9.0},
                                               {(kPatchRa + 0.1) * kDeg, (kPatchDec + 0.05) * kDeg, "2026-08-09T00:00", 9.0}};
        ChartOptions options;
        options.fieldDeg = field;
        options.view = view;
        options.starMag = limit;
        options.catalogues = stars.source.catalogues;
        options.starEpochJulianYears = kEpoch;
        const svg_checks::Document doc = svg_checks::parse(finderChartSvg(track, options));
        ASSERT_TRUE(doc.wellFormed) << doc.error;
        const svg_checks::Hooks h = svg_checks::hooks(doc);
        std::set<std::string> drawnTyc;
        std::set<int> drawnHip;
        std::size_t tycho = 0;
        for (const svg_checks::Element& e : doc.withClass("star")) {
          const double cx = e.number("cx"), cy = e.number("cy");
          EXPECT_TRUE(h.inside(cx, cy));
          if (e.attributes.count("data-hip")) {
            EXPECT_TRUE(drawnHip.insert(std::stoi(e.attributes.at("data-hip"))).second) << "a star twice";
            continue;
          }
          const std::string tyc = e.attributes.at("data-tyc");
          EXPECT_TRUE(drawnTyc.insert(tyc).second) << tyc << " twice";
          ASSERT_TRUE(byTyc.count(tyc)) << tyc;
          const MadeStar& s = *byTyc.at(tyc);
          EXPECT_NE(s.tyc1, 9000) << "a Hipparcos star drawn from Tycho-2";
          EXPECT_LE(made::madeV(s), h.starMag + 6e-4) << tyc;
          const auto [ra, dec] = madePlaceAt(s, kEpoch);
          double x, y;
          ASSERT_TRUE(h.place(ra, dec, x, y));
          EXPECT_NEAR(cx, x, 0.5) << tyc;
          EXPECT_NEAR(cy, y, 0.5) << tyc;
          ++tycho;
        }
        EXPECT_GT(tycho, 100u);
        // Every star to the limit inside the frame is drawn.
        for (const auto& [tyc, s] : byTyc) {
          if (s->tyc1 == 9000 || made::madeV(*s) > h.starMag - 6e-4) continue;
          const auto [ra, dec] = madePlaceAt(*s, kEpoch);
          double x, y;
          if (h.place(ra, dec, x, y) && h.inside(x, y, 1)) {
            EXPECT_TRUE(drawnTyc.count(tyc)) << tyc << " missing";
          }
        }
        if (limit) {
          EXPECT_EQ(h.starMag, 12.0);
        }
        bool said = false;
        for (const svg_checks::Element& e : doc.elements) said = said || e.text.find("(Tycho-2)") != std::string::npos;
        EXPECT_TRUE(said) << "the header names Tycho-2";
      }
    }
  }
}

}  // namespace
