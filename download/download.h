// Fetching one file over HTTP or HTTPS (libcurl) into a local file, which is
// replaced only by a complete, checked download.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace cometpos {

// What to fetch and the limits of the transfer.
struct FetchRequest {
  std::string url;          // http:// or https:// (no other protocol is accepted)
  std::string destination;  // local path replaced on success
  long connectTimeoutSeconds = 20;
  long transferTimeoutSeconds = 120;          // the whole transfer, redirects included
  std::size_t maxBytes = 50u * 1024u * 1024u;  // the body; more is a failure
  // Sends If-Modified-Since with the modification time of the destination
  // when it exists; a server's 304 then leaves it untouched.
  bool conditional = true;
};

// The check of a downloaded body before it replaces the destination: nothing
// when the content is the expected file, else why not (one line, for example
// "not an element file: line 3 has no perihelion date"), which the failure
// message then gives after "cannot download URL: ".
using ContentCheck = std::function<std::optional<std::string>(std::string_view content)>;

struct FetchResult {
  enum Status { Updated, NotModified, Failed };
  Status status = Failed;
  std::size_t bytes = 0;  // the length of the new file (Updated), else 0
  std::string error;      // Failed: one line, what failed, for which URL or file
};

// Downloads `request.url` and, when the server sends status 200 and `check`
// accepts the body, replaces `request.destination` by it atomically (a
// temporary file beside it, fsync, rename), with the server's Last-Modified
// time as the new file's modification time when given (else the time of
// writing), so that the next conditional request can be answered 304.
//
// The body is held in memory, at most request.maxBytes, then written; the
// temporary file is created before the transfer, so an unwritable folder
// fails at once. On every failure and on NotModified the destination is
// byte-identical to what it was and no temporary file is left behind.
//
// libcurl: certificate verification as its defaults (on), proxies from the
// environment, only http and https (also for redirects), at most 5 redirects,
// any final status other than 200 and 304 a failure. Messages show the URL
// (without its user name and password: quotedUrl), curl's texts and the
// check's reason with every byte outside printable ASCII replaced by '?'.
//
// `progress`: where to draw the progress of the transfer on one line ("\r"
// and a line end at the end); nullptr for none. Pass a terminal only.
// User-Agent: "cometpos/" followed by the program's version.
FetchResult fetchToFile(const FetchRequest& request, const ContentCheck& check,
                        std::ostream* progress);

// The body of `request.url` in memory, with the transfer's limits and
// checks of fetchToFile (request.destination and request.conditional are
// not used): Updated and the body (result.bytes its length), or Failed and
// an empty body.
FetchResult fetchToMemory(const FetchRequest& request, std::string& body, std::ostream* progress);

}  // namespace cometpos
