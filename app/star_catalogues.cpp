/*
 * Builds the reduced star file from the catalogue's 20 files or a local copy, and opens it again
 * for the charts. An update feeds the inflated content of one file after another into a single
 * reduction, compares the number of records with the expected one and only then replaces the
 * target, so a failure on the way leaves the old file alone. Loading starts from Hipparcos and
 * adds Tycho-2 when the reduced file opens and is accepted; otherwise the chart still works and a
 * note tells why.
 */
#include "app/star_catalogues.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "download/download.h"
#include "text/printable.h"
#include "tycho/gzip_text.h"

namespace cometpos {
namespace {

constexpr int kCatalogueFiles = 20;
constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;
// The reduced file of the whole catalogue is about 38 MB.
constexpr std::size_t kMaxReducedBytes = 64u * 1024u * 1024u;

// For 0 to 99: the buffer holds two digits and the terminating null.
std::string twoDigits(int n) {
  char text[3];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The content of one of the catalogue's files, inflated when gzipped.
bool inflated(std::string& bytes, std::string& problem) {
  if (!tycho::looksGzipped(bytes)) return true;
  // Inflates into a separate string, so `bytes` changes only on success.
  std::string text;
  if (!tycho::gunzip(bytes, kMaxFileBytes, text, problem)) return false;
  bytes = std::move(text);
  return true;
}

// The files of a local copy: one file, or the 20 of a folder (plain or gzipped).
std::vector<std::string> localFiles(const std::string& path, std::string& problem) {
  std::string probe, error;
  // The read with a limit of 0 is only a probe for a folder, recognised by its error text. Any
  // other outcome, a missing file included, returns the path itself, and the real read later
  // reports what is wrong.
  if (readRegularFile(path, 0, probe, error) || error != std::strerror(EISDIR)) return {path};
  std::vector<std::string> files;
  const std::string folder = path.back() == '/' ? path : path + '/';
  for (int n = 0; n < kCatalogueFiles; ++n) {
    const std::string plain = folder + "tyc2.dat." + twoDigits(n);
    // The gzipped file wins when both are there.
    if (modificationTimeUnixSeconds(plain + ".gz")) {
      files.push_back(plain + ".gz");
    } else if (modificationTimeUnixSeconds(plain)) {
      files.push_back(plain);
    } else {
      // One missing file fails the whole folder; the caller recognises failure by the empty list.
      problem = "no " + plain + "[.gz]";
      return {};
    }
  }
  return files;
}

}  // namespace

int updateStars(const UpdateCommand& command, const StarSources& sources, std::ostream& out,
                std::ostream& diagnostics, std::ostream* progress) {
  std::string error;
  if (!makeFolders(sources.folder, error)) {
    diagnostics << "cometpos: cannot update the stars: " << printableText(error) << '\n';
    return 1;
  }
  const std::string folder = sources.folder.back() == '/' ? sources.folder : sources.folder + "/";
  const std::string target = folder + tycho::kReducedFileName;
  removeStaleTemporaryFiles(target);
  // Asked before any work, because the failure messages promise that the old file is kept only if
  // there was one.
  const bool existed = modificationTimeUnixSeconds(target).has_value();
  const auto failure = [&](const std::string& what, const std::string& why) {
    diagnostics << "cometpos: cannot update the stars: " << printableText(what) << ": " << printableText(why)
                << (existed ? " (the old " + printableText(target) + " is kept)\n" : "\n");
    return 1;
  };

  tycho::Tycho2Reduction reduction;
  std::vector<std::string> names;
  if (!sources.localPath.empty()) {
    names = localFiles(sources.localPath, error);
    if (names.empty()) return failure(sources.localPath, error);
  } else {
    const std::string base = sources.url.back() == '/' ? sources.url : sources.url + "/";
    for (int n = 0; n < kCatalogueFiles; ++n) names.push_back(base + "tyc2.dat." + twoDigits(n) + ".gz");
  }
  for (const std::string& name : names) {
    // Local to the loop, so the content of one file is released before the next is read.
    std::string bytes;
    if (!sources.localPath.empty()) {
      if (!readRegularFile(name, kMaxFileBytes, bytes, error)) return failure(name, error);
    } else {
      FetchRequest request;
      request.url = name;
      request.transferTimeoutSeconds = command.transferTimeoutSeconds;
      request.maxBytes = kMaxFileBytes;
      const FetchResult result = fetchToMemory(request, bytes, progress);
      if (result.status != FetchResult::Updated) {
        diagnostics << "cometpos: cannot update the stars: " << result.error
                    << (existed ? " (the old " + printableText(target) + " is kept)\n" : "\n");
        return 1;
      }
    }
    // The order matters: addFile must see inflated text, and is not reached when inflating fails.
    if (!inflated(bytes, error) || !reduction.addFile(bytes, error)) {
      return failure(sources.localPath.empty() ? quotedUrl(name) : name, error);
    }
  }
  // The count includes the stars left out of the result, so it is compared with the full catalogue
  // and exposes an incomplete copy.
  if (reduction.records() != sources.expectedStars) {
    return failure(sources.localPath.empty() ? quotedUrl(names.front()) + " ..." : sources.localPath,
                   std::to_string(reduction.records()) + " records, not the catalogue's " +
                       std::to_string(sources.expectedStars));
  }
  const std::string reduced = reduction.bytes();
  if (!replaceFileAtomically(target, reduced, error)) return failure(target, error);
  out << printableText(target) << ": " << reduction.records() - reduction.leftOut() << " stars of Tycho-2 reduced ("
      << reduction.leftOut() << " of the Hipparcos table left out), " << reduced.size() << " bytes\n";
  out.flush();
  // A failed write of the summary also returns 1, although the new file is already in place.
  if (!out) {
    diagnostics << "cometpos: cannot write standard output\n";
    return 1;
  }
  return 0;
}

void loadChartStars(const std::optional<std::string>& folder, ChartStars& stars) {
  // Set up first, so that each early return below leaves a usable chart. `source` points into
  // `stars`, which must therefore stay where it is afterwards.
  stars.catalogues.stars = {&sky::hipparcosCatalogue()};
  stars.source.catalogues = &stars.catalogues;
  const char* const more = "cometpos --update stars adds Tycho-2 to V 12";
  if (!folder) {
    stars.source.note = std::string("Hipparcos stars only (no data folder): ") + more;
    return;
  }
  const std::string path = (folder->back() == '/' ? *folder : *folder + "/") + tycho::kReducedFileName;
  std::string error;
  if (!stars.file.open(path, kMaxReducedBytes, error)) {
    // A file that does not exist gets a plain phrase; other errors are quoted with the path.
    stars.source.note = "Hipparcos stars only (" + (error == std::strerror(ENOENT) ? std::string("no reduced Tycho-2 file")
                                                                         : printableText(path) + ": " + error) +
                        "): " + more;
    return;
  }
  // The mapped file is declared before the catalogue in ChartStars and so destroyed after it,
  // which keeps its bytes available for as long as the catalogue exists.
  stars.tycho2 = tycho::Tycho2Catalogue::open(stars.file.bytes(), error);
  if (!stars.tycho2) {
    stars.source.note = "Hipparcos stars only (" + printableText(path) + ": " + error + "): " + more;
    return;
  }
  stars.catalogues.stars.push_back(stars.tycho2.get());
}

}  // namespace cometpos
