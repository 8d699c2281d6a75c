#include "download/download.h"

#include <dlfcn.h>

#include <mutex>

#include <curl/curl.h>

#include "files/files.h"
#include "text/printable.h"

#ifndef COMETPOS_VERSION
#error "COMETPOS_VERSION must be defined by the build"
#endif

namespace cometpos {

namespace {

constexpr long maxRedirects = 5;

// libcurl's functions, from the library loaded when the first download
// starts rather than with the program: libcurl and its TLS libraries would
// otherwise cost every run, the dialogue's too, milliseconds of start-up and
// megabytes of memory.
struct CurlLibrary {
  // decltype takes only the type from curl's header and makes no use of the function, so these
  // members need no link to libcurl.
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  std::string error;  // why it could not be loaded; empty when it was
};

// Function is deduced from the member passed in, so the symbol gets exactly the type curl's header
// declares. A missing symbol leaves the member null.
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

CurlLibrary loadCurl() {
  CurlLibrary curl;
  // RTLD_NOW binds the library's functions here, so an incomplete installation shows as a load
  // error and not in the middle of a transfer; RTLD_LOCAL keeps its symbols from libraries loaded
  // later.
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = ::dlerror();
    curl.error = "cannot load libcurl: " + printableText(reason ? reason : "not found");
    return curl;
  }
  // Stops at the first missing function, which leaves the later pointers null: a caller must look
  // at error before using any of them.
  if (!resolve(library, "curl_global_init", curl.globalInit) ||
      !resolve(library, "curl_easy_init", curl.easyInit) ||
      !resolve(library, "curl_easy_cleanup", curl.easyCleanup) ||
      !resolve(library, "curl_easy_setopt", curl.easySetopt) ||
      !resolve(library, "curl_easy_getinfo", curl.easyGetinfo) ||
      !resolve(library, "curl_easy_perform", curl.easyPerform) ||
      !resolve(library, "curl_easy_strerror", curl.easyStrerror)) {
    curl.error = "cannot load libcurl: a function is missing from libcurl.so.4";
  }
  return curl;  // the library stays loaded for the rest of the process
}

// The static is set up once, even with several threads, and a failed load is kept as well: it is
// not tried again in this process.
const CurlLibrary& curlLibrary() {
  static const CurlLibrary library = loadCurl();
  return library;
}

// libcurl loaded and curl_global_init done, exactly once per process; why
// not, for every caller, or empty.
std::string initialiseCurl() {
  static std::once_flag once;
  static std::string error;
  // Concurrent callers wait here until the first has finished; error is not written after that, so
  // it can be read without a lock.
  std::call_once(once, [] {
    const CurlLibrary& curl = curlLibrary();
    error = curl.error;
    if (error.empty() && curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      error = "cannot initialise libcurl";
    }
  });
  return error;
}

// A transfer handle; only made after initialiseCurl succeeded.
struct CurlHandle {
  // Null when libcurl cannot make a handle; fetchToFile tests for that, and the destructor skips
  // it.
  CURL* handle = curlLibrary().easyInit();
  CurlHandle() = default;
  ~CurlHandle() {
    if (handle != nullptr) curlLibrary().easyCleanup(handle);
  }
  // A copy would clean up the same handle twice.
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;
};

// Whole mebibytes are written as such, anything else in bytes: 52428800 gives "50 MiB", 1500 gives
// "1500 bytes".
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t mebibyte = 1024u * 1024u;
  if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Rounds up, so that 1 byte shows as "1 KiB" and 1025 bytes as "2 KiB".
std::string kibText(curl_off_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; }

// What the callbacks share during one transfer.
struct Transfer {
  CURL* handle = nullptr;
  std::size_t maxBytes = 0;
  std::string body;
  bool tooLarge = false;
  bool refusedStatus = false;  // a body arrived with a status other than 200 or a redirect
  std::ostream* progress = nullptr;
  std::string progressLabel;
  // The count last drawn; -1 while nothing has been drawn, which also tells fetchToFile that no
  // line end is due.
  curl_off_t drawnBytes = -1;
  std::size_t drawnLength = 0;
};

// Called by libcurl for each piece of a body. Returning less than length makes libcurl end the
// transfer with CURLE_WRITE_ERROR, so the reason is left in a flag first.
std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  long status = 0;
  curlLibrary().easyGetinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 300 && status < 400) return length;  // the body of a redirect, not kept
  if (status != 200) {
    transfer.refusedStatus = true;
    return 0;  // ends the transfer; the status is reported afterwards
  }
  // A chunked response announces no length: the limit is counted here too.
  if (length > transfer.maxBytes - transfer.body.size()) {
    transfer.tooLarge = true;
    return 0;
  }
  // The body never grows beyond maxBytes, so the subtraction above cannot wrap: with a limit of
  // 100 and 90 bytes held, 10 more are kept and 11 end the transfer.
  transfer.body.append(data, length);
  return length;
}

// Returns 0 on every path, since any other value would make libcurl abort the transfer.
int drawProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  constexpr curl_off_t step = 64 * 1024;
  // total is 0 when the server announced no length; such a transfer never counts as finished here,
  // and its last few KiB may go undrawn.
  const bool finished = total > 0 && now == total;
  if (now <= 0 || now == transfer.drawnBytes) return 0;
  // After the first drawing, the line is redrawn only when 64 KiB more have come or the transfer
  // is complete.
  if (!finished && transfer.drawnBytes >= 0 && now - transfer.drawnBytes < step) return 0;
  std::string line = transfer.progressLabel + ": " + kibText(now);
  if (total > 0) line += " of " + kibText(total);
  const std::size_t length = line.size();
  // '\r' goes back without erasing, so blanks cover the rest of a longer earlier line.
  if (length < transfer.drawnLength) line.append(transfer.drawnLength - length, ' ');
  *transfer.progress << '\r' << line << std::flush;
  transfer.drawnBytes = now;
  transfer.drawnLength = length;
  return 0;
}

FetchResult failed(const std::string& url, std::string_view what) {
  FetchResult result;
  result.status = FetchResult::Failed;
  result.error = "cannot download " + quotedUrl(url) + ": " + quotedText(what, 400);
  return result;
}

// The one-line reason of a transfer that curl ended with `code`.
std::string transferFailure(CURL* handle, CURLcode code, const Transfer& transfer,
                            const FetchRequest& request, const char* curlMessage) {
  // The stops that receiveBody flags are handled by fetchToFile and do not get here.
  switch (code) {
    case CURLE_FILESIZE_EXCEEDED:
      return "larger than " + sizeText(request.maxBytes);
    case CURLE_OPERATION_TIMEDOUT: {
      curl_off_t connected = 0;
      curlLibrary().easyGetinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
      // A connect time of 0 means that no connection was made. Both limits run from the start, so
      // the smaller one expired: with 20 and 120 the text says 20 s.
      if (connected == 0) {
        const long limit = request.connectTimeoutSeconds < request.transferTimeoutSeconds
                               ? request.connectTimeoutSeconds
                               : request.transferTimeoutSeconds;
        return "no connection within " + std::to_string(limit) + " s";
      }
      return "timed out after " + std::to_string(request.transferTimeoutSeconds) + " s";
    }
    case CURLE_PARTIAL_FILE: {
      // Stays negative when no length was announced, and the message then leaves out the "of"
      // part.
      curl_off_t announced = -1;
      curlLibrary().easyGetinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      std::string text = "transfer cut short after " + std::to_string(transfer.body.size());
      if (announced >= 0) text += " of " + std::to_string(announced);
      return text + " bytes";
    }
    case CURLE_TOO_MANY_REDIRECTS:
      return "more than " + std::to_string(maxRedirects) + " redirects";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return std::string("only http and https are allowed (") + curlMessage + ")";
    default: {
      std::string text = curlLibrary().easyStrerror(code);
      // libcurl fills the buffer only when it has more to say than the general text of the code.
      if (curlMessage[0] != '\0') text += std::string(" (") + curlMessage + ")";
      return text;
    }
  }
}

}  // namespace

namespace {

// The transfer of request.url into `body` (at most request.maxBytes): Updated
// with the body and the server's time (-1 when it sends none), NotModified,
// or Failed. Nothing is written anywhere.
FetchResult transferBody(const FetchRequest& request, std::ostream* progress, std::string& body,
                         curl_off_t& serverTime) {
  serverTime = -1;
  if (const std::string error = initialiseCurl(); !error.empty()) return failed(request.url, error);
  CurlHandle curl;
  if (curl.handle == nullptr) return failed(request.url, "cannot initialise libcurl");
  CURL* const handle = curl.handle;

  Transfer transfer;
  transfer.handle = handle;
  transfer.maxBytes = request.maxBytes;
  transfer.progress = progress;
  transfer.progressLabel = "downloading " + quotedUrl(request.url, 60);
  char curlMessage[CURL_ERROR_SIZE] = {};

  // Every option must take: a libcurl that refused the protocol list would
  // otherwise follow any protocol.
  bool setUp = true;
  const auto set = [&](CURLoption option, auto value) {
    setUp = setUp && curlLibrary().easySetopt(handle, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_ERRORBUFFER, curlMessage);
  set(CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  set(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, maxRedirects);
  set(CURLOPT_USERAGENT, "cometpos/" COMETPOS_VERSION);
  set(CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
  set(CURLOPT_TIMEOUT, request.transferTimeoutSeconds);
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
  set(CURLOPT_FILETIME, 1L);
  set(CURLOPT_WRITEFUNCTION, receiveBody);
  set(CURLOPT_WRITEDATA, &transfer);
  if (progress != nullptr) {
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, drawProgress);
    set(CURLOPT_XFERINFODATA, &transfer);
  }
  if (request.conditional) {
    if (const auto since = modificationTimeUnixSeconds(request.destination)) {
      set(CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
      set(CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(*since));
    }
  }

  if (!setUp) return failed(request.url, "cannot set up libcurl");

  const CURLcode code = curlLibrary().easyPerform(handle);
  if (progress != nullptr && transfer.drawnBytes >= 0) *progress << '\n' << std::flush;
  long status = 0;
  curlLibrary().easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);

  if (transfer.tooLarge) return failed(request.url, "larger than " + sizeText(request.maxBytes));
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.refusedStatus))
    return failed(request.url, transferFailure(handle, code, transfer, request, curlMessage));

  // Not modified: a 304, or a 200 whose Last-Modified is not newer (curl then
  // stops the transfer itself).
  long conditionUnmet = 0;
  curlLibrary().easyGetinfo(handle, CURLINFO_CONDITION_UNMET, &conditionUnmet);
  if (status == 304 || (request.conditional && conditionUnmet != 0)) {
    FetchResult result;
    result.status = FetchResult::NotModified;
    return result;
  }
  if (status != 200) return failed(request.url, "HTTP status " + std::to_string(status));
  curlLibrary().easyGetinfo(handle, CURLINFO_FILETIME_T, &serverTime);
  body = std::move(transfer.body);
  FetchResult result;
  result.status = FetchResult::Updated;
  result.bytes = body.size();
  return result;
}

}  // namespace

FetchResult fetchToFile(const FetchRequest& request, const ContentCheck& check,
                        std::ostream* progress) {
  // Created first: a folder that cannot be written fails before any transfer.
  TemporaryFile file;
  std::string fileError;
  if (!file.create(request.destination, fileError)) return failed(request.url, fileError);

  std::string body;
  curl_off_t serverTime = -1;
  FetchResult result = transferBody(request, progress, body, serverTime);
  if (result.status != FetchResult::Updated) return result;
  if (const auto rejection = check(body)) return failed(request.url, *rejection);
  if (!file.append(body, fileError) ||
      (serverTime >= 0 && !file.setModificationTime(serverTime, fileError)) ||
      !file.commit(fileError))
    return failed(request.url, fileError);
  return result;
}

FetchResult fetchToMemory(const FetchRequest& request, std::string& body, std::ostream* progress) {
  FetchRequest unconditional = request;
  unconditional.conditional = false;
  curl_off_t serverTime = -1;
  body.clear();
  return transferBody(unconditional, progress, body, serverTime);
}

}  // namespace cometpos
