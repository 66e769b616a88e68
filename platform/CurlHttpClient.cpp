// SPDX-License-Identifier: GPL-3.0-or-later
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/DataFolderDoor.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/ServiceSlot.h"
#include "platform/UrlOpener.h"

namespace platform {

namespace {

// libcurl and what it brings (TLS, HTTP/2, Kerberos, LDAP ...) is loaded
// with the first client, not with the program: most launches never reach
// the network before their first frame.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// Pointers to the libcurl functions used here, typed by decltype from the header's own
// declarations, so the build needs the header but no link to the library. Calls through this table
// bypass the argument checks of curl's macros: a number given to easy_setopt must have the exact
// type libcurl reads back, hence the 1L and the casts to long below.
struct CurlLibrary {
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// Lets the first caller of loadCurl do the loading while others wait for it. A failed load counts
// as done too, so it is not tried again in this process.
std::once_flag gCurlInit;
const CurlLibrary* gCurl = nullptr;  // set once; null when libcurl is missing

// Looks up one entry point; a missing one is named on standard error.
template <class F>
bool bindCurlSymbol(void* handle, const char* library, const char* symbol, F& out) {
  // F is deduced from the field that receives the address, so the cast gives the very type
  // declared in CurlLibrary.
  out = reinterpret_cast<F>(::dlsym(handle, symbol));
  if (out) return true;
  // dlerror may give null, and null must not reach a %s; the symbol's name stands in then.
  const char* why = ::dlerror();
  std::fprintf(stderr, "http: %s cannot be used, no request can go out: %s\n", library,
               why ? why : symbol);
  return false;
}

// Loads `library` and its entry points. When it cannot be loaded, or lacks
// one of them (too old), one line on standard error says why and nothing is
// returned: every request then fails as the server not being reachable.
std::unique_ptr<CurlLibrary> openCurl(const char* library) {
  // RTLD_NOW resolves the library's symbols here, so a broken installation fails at loading and
  // not in the middle of a request. RTLD_LOCAL keeps its names out of the lookup of other
  // libraries.
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    std::fprintf(stderr, "http: %s cannot be loaded, no request can go out: %s\n", library,
                 why ? why : "unknown reason");
    return nullptr;
  }
  ::dlerror();  // what an earlier call left
  auto lib = std::make_unique<CurlLibrary>();
  // The first missing function ends the loading and frees the table. The handle is not closed, so
  // the library stays mapped and the addresses stay valid.
  if (!bindCurlSymbol(handle, library, "curl_easy_cleanup", lib->easy_cleanup)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_easy_getinfo", lib->easy_getinfo)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_easy_init", lib->easy_init)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_easy_setopt", lib->easy_setopt)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_global_init", lib->global_init)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_multi_add_handle", lib->multi_add_handle)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_multi_cleanup", lib->multi_cleanup)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_multi_info_read", lib->multi_info_read)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_multi_init", lib->multi_init)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_multi_perform", lib->multi_perform)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_multi_poll", lib->multi_poll)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_multi_remove_handle", lib->multi_remove_handle)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_multi_wakeup", lib->multi_wakeup)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_slist_append", lib->slist_append)) return nullptr;
  if (!bindCurlSymbol(handle, library, "curl_slist_free_all", lib->slist_free_all)) return nullptr;
  return lib;
}

const CurlLibrary* loadCurl() {
  std::call_once(gCurlInit, [] {
    // Kept for the whole process and never destroyed: a client's worker may
    // still be running while the statics go at exit.
    static const CurlLibrary* const lib = openCurl(kCurlLibrary).release();
    if (!lib) return;
    // libcurl wants its global start before its other functions are used; running it inside
    // call_once keeps two threads from doing it at the same time.
    if (lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      std::fprintf(stderr, "http: %s could not be started, no request can go out\n", kCurlLibrary);
      return;
    }
    // Set as the last step: a non-null gCurl means loaded, complete and started.
    gCurl = lib;
  });
  return gCurl;
}

// One request, from submission to its result. The submitting thread fills it; once queued it
// belongs to the worker, and only the atomic flags are shared with other threads. libcurl's
// callbacks get its raw address, so it must outlive its easy handle. With neither isDownload nor
// isUpload set it is a form POST.
struct Job {
  std::string url;
  bool isDownload = false;
  bool isUpload = false;
  std::string uploadPath;
  FILE* uploadFile = nullptr;
  std::string postBody;
  std::string dest;
  std::string temp;
  HttpOptions options;
  HttpCompletion completion;
  // Shared with the caller's handle and with the closures sent to the main queue, so a cancel is
  // seen there even after the job itself is gone.
  std::shared_ptr<std::atomic<bool>> cancelled;

  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  FILE* file = nullptr;
  size_t received = 0;
  // Set by writeBody when it refuses data. libcurl then reports just a write error, which errorOf
  // would turn into Other.
  bool tooLarge = false;
  HttpResponse response;
  // Bytes moved both ways at the last report of options.moved, and whether
  // that report is still on its way to the main queue.
  curl_off_t moved = 0;
  std::shared_ptr<std::atomic<bool>> movePending = std::make_shared<std::atomic<bool>>(false);
};

// Reports bytes that moved since the last report, one report at a time.
int reportMoved(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* job = static_cast<Job*>(user);
  const curl_off_t now = dlnow + ulnow;
  // libcurl also calls this when nothing has moved. With 200 bytes up and 300 down the sum is 500;
  // a further call with the same numbers reports nothing.
  if (now == job->moved) return 0;
  job->moved = now;
  // exchange gives the earlier value: true means a report is still queued, and that one will do
  // for these bytes as well. So a fast transfer cannot flood the main queue.
  if (job->movePending->exchange(true)) return 0;
  // The closure gets copies and not the job, which may be finished by the time the main queue runs
  // it.
  auto moved = job->options.moved;
  auto pending = job->movePending;
  auto cancelled = job->cancelled;
  sharedMainQueue()->async([moved, pending, cancelled] {
    // Cleared before the listener runs, so bytes that move meanwhile can queue the next report.
    pending->store(false);
    if (!cancelled->load()) moved();
  });
  // Any other value would make libcurl abort the transfer.
  return 0;
}

// Takes one piece of the body, into the temporary file for a download and into memory otherwise.
// Returning a number other than the one offered makes libcurl end the transfer with a write error.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const size_t n = size * count;
  // Checked before anything is stored, so a body of exactly kMaxBodySize passes and one byte more
  // fails.
  if (job->received + n > HttpClient::kMaxBodySize) {
    job->tooLarge = true;
    return 0;
  }
  job->received += n;
  // A short fwrite, as on a full disk, returns less than n and so ends the transfer.
  if (job->isDownload) return job->file ? std::fwrite(data, 1, n, job->file) : 0;
  job->response.body.insert(job->response.body.end(), reinterpret_cast<uint8_t*>(data),
                            reinterpret_cast<uint8_t*>(data) + n);
  return n;
}

// Gets one complete header line per call, its line ending included. The full n is returned even
// for lines that are skipped, since a smaller number would fail the transfer.
size_t writeHeader(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A status line starts a new response, for instance after an interim "100 Continue". The headers
  // gathered so far belong to the earlier one and are dropped, so the last response's remain.
  if (line.rfind("HTTP/", 0) == 0) {
    job->response.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    const size_t start = value.find_first_not_of(" \t");
    // A value of nothing but blanks becomes an empty string; substr with npos would throw.
    value = start == std::string::npos ? std::string() : value.substr(start);
    job->response.headers.emplace_back(line.substr(0, colon), value);
  }
  return n;
}

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  // An upload without a path has no file: 0 ends the body at once.
  if (!job->uploadFile) return 0;
  const size_t n = std::fread(buffer, 1, size * count, job->uploadFile);
  // fread gives 0 both at the end of the file and on an error. Without this check a failed read
  // would look to libcurl like the end of the body.
  if (n == 0 && std::ferror(job->uploadFile)) return CURL_READFUNC_ABORT;
  return n;
}

// Folds libcurl's many codes into the few kinds callers tell apart. The total time limit, the
// connection limit and the stall limit set in start() all arrive as CURLE_OPERATION_TIMEDOUT. The
// write error caused by writeBody falls under Other.
HttpError errorOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return HttpError::TimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::Connect;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return HttpError::Closed;
    default: return HttpError::Other;
  }
}

}  // namespace

// Runs the requests of one client on one worker thread through a libcurl multi handle. A job goes
// from submit() into incoming, is taken by run(), set up by start(), kept in running while it
// transfers, and ends in finish(), which posts the result to the main queue. The mutex guards
// incoming, stopping and cancelPending.
struct CurlHttpClient::Impl : std::enable_shared_from_this<CurlHttpClient::Impl> {
  // Set before the worker starts and cleared after it has ended; null means that no request can
  // run. Of the multi functions used here, only the wakeup may be called from another thread
  // during a transfer.
  CURLM* multi = nullptr;
  std::thread worker;
  std::mutex mutex;
  std::deque<std::shared_ptr<Job>> incoming;
  bool stopping = false;
  bool cancelPending = false;
  // Touched by the worker alone, so it needs no lock. Its pointers keep the jobs alive while
  // libcurl holds their raw addresses.
  std::list<std::shared_ptr<Job>> running;

  // Sets up one transfer on the worker. A failure at any step goes through finish(), which frees
  // what was acquired so far and still delivers a result.
  void start(const std::shared_ptr<Job>& job) {
    job->easy = gCurl->easy_init();
    if (!job->easy) {
      finish(job, HttpResult{std::nullopt, HttpError::Other});
      return;
    }
    CURL* e = job->easy;
    gCurl->easy_setopt(e, CURLOPT_URL, job->url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    gCurl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // libcurl takes 0 as no limit, so the time is raised to at least one millisecond.
    gCurl->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, job->options.timeoutMs)));
    if (job->options.stallMs > 0) {
      // A connection not made in that time has stalled as well (a service
      // that takes no connection leaves its callers' SYNs unanswered, and
      // the transport would wait minutes for it).
      gCurl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::min(job->options.stallMs, std::max<int64_t>(1, job->options.timeoutMs))));
      // Below a byte a second for that long: stalled.
      gCurl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      // This option counts whole seconds, so the time is rounded up: 1500 ms gives (1500 + 999) /
      // 1000 = 2, and 1000 ms gives 1.
      gCurl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>(std::max<int64_t>(1, (job->options.stallMs + 999) / 1000)));
    }
    if (job->options.moved) {
      // Progress calls are off by default; without this reportMoved would not run.
      gCurl->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
      gCurl->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, reportMoved);
      gCurl->easy_setopt(e, CURLOPT_XFERINFODATA, job.get());
    }
    gCurl->easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    gCurl->easy_setopt(e, CURLOPT_WRITEDATA, job.get());
    gCurl->easy_setopt(e, CURLOPT_HEADERFUNCTION, writeHeader);
    gCurl->easy_setopt(e, CURLOPT_HEADERDATA, job.get());
    gCurl->easy_setopt(e, CURLOPT_PRIVATE, job.get());
    gCurl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host being contacted.
    gCurl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job->options.acceptEncoding.empty())
      gCurl->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, job->options.acceptEncoding.c_str());
    // slist_append copies the text, so the temporary string may go, and it returns the head of the
    // list, made by the first call from null. An empty value, as putFile gives for "Expect", makes
    // libcurl leave that header out.
    for (const auto& [name, value] : job->options.headers)
      job->headerList = gCurl->slist_append(job->headerList, (name + ": " + value).c_str());
    if (job->headerList) gCurl->easy_setopt(e, CURLOPT_HTTPHEADER, job->headerList);
    if (job->isUpload) {
      curl_off_t size = 0;
      if (!job->uploadPath.empty()) {
        job->uploadFile = std::fopen(job->uploadPath.c_str(), "rb");
        std::error_code ec;
        const auto length = std::filesystem::file_size(job->uploadPath, ec);
        // Both are checked, since the size may be unavailable for a file that did open; finish()
        // closes it in that case.
        if (!job->uploadFile || ec) {
          finish(job, HttpResult{std::nullopt, HttpError::Other});
          return;
        }
        size = static_cast<curl_off_t>(length);
      }
      // Turns the request into a PUT whose body comes from readUpload. The size set below is
      // announced to the server, and without a path it stays 0.
      gCurl->easy_setopt(e, CURLOPT_UPLOAD, 1L);
      gCurl->easy_setopt(e, CURLOPT_READFUNCTION, readUpload);
      gCurl->easy_setopt(e, CURLOPT_READDATA, job.get());
      gCurl->easy_setopt(e, CURLOPT_INFILESIZE_LARGE, size);
    } else if (job->isDownload) {
      // The body goes to the temporary name, so dest keeps its old contents until finish()
      // renames. The file may also be refused by the door.
      job->file = createStreamedFile(job->temp);
      if (!job->file) {
        finish(job, HttpResult{std::nullopt, HttpError::Other});
        return;
      }
      gCurl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
      gCurl->easy_setopt(e, CURLOPT_POST, 1L);
      // With the size given, libcurl does not look for a terminating zero in the body.
      gCurl->easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(job->postBody.size()));
      // libcurl keeps this pointer without copying the text, so postBody must stay unchanged until
      // the handle is released.
      gCurl->easy_setopt(e, CURLOPT_POSTFIELDS, job->postBody.c_str());
    }
    if (gCurl->multi_add_handle(multi, e) != CURLM_OK) {
      finish(job, HttpResult{std::nullopt, HttpError::Other});
      return;
    }
    // Only jobs that were added are listed here, as complete() and the cancel sweep work on this
    // list.
    running.push_back(job);
    if (job->options.started && !job->cancelled->load()) {
      auto started = job->options.started;
      auto cancelled = job->cancelled;
      sharedMainQueue()->async([started, cancelled] {
        if (!cancelled->load()) started();
      });
    }
  }

  // Frees whatever the job holds at this point. Each pointer is tested and then cleared, so it may
  // be called at any stage of the setup and more than once.
  void release(const std::shared_ptr<Job>& job) {
    if (job->easy) {
      // The handle must leave the multi handle before it is cleaned up, and both come before
      // freeing the header list it still refers to.
      gCurl->multi_remove_handle(multi, job->easy);
      gCurl->easy_cleanup(job->easy);
      job->easy = nullptr;
    }
    if (job->headerList) gCurl->slist_free_all(job->headerList);
    job->headerList = nullptr;
    if (job->file) std::fclose(job->file);
    job->file = nullptr;
    if (job->uploadFile) std::fclose(job->uploadFile);
    job->uploadFile = nullptr;
  }

  // The common end of a job, whether it succeeded, failed or was cancelled. Releasing comes first,
  // because the download must be closed, and its buffered bytes written, before it is renamed.
  void finish(const std::shared_ptr<Job>& job, HttpResult result) {
    release(job);
    if (job->isDownload) {
      std::error_code ec;
      // A 404 is a response too, but its body is not the wanted file: the temporary file is
      // removed and the caller still gets the status.
      if (result.ok() && result.response->status >= 200 && result.response->status < 300) {
        // The whole download takes its name, through the door.
        if (admitWrite(job->dest, WriteWay::whole)) std::filesystem::rename(job->temp, job->dest, ec);
        else ec = std::make_error_code(std::errc::not_supported);
        if (ec) result = HttpResult{std::nullopt, HttpError::Other};
      } else {
        std::filesystem::remove(job->temp, ec);
      }
    }
    if (job->cancelled->load()) return;
    auto completion = std::move(job->completion);
    auto cancelled = job->cancelled;
    if (!completion) return;
    sharedMainQueue()->async([completion, cancelled, result] {
      // Checked again on the main queue, since the cancel may come after the result was posted.
      if (!cancelled->load()) completion(result);
    });
  }

  void complete(CURL* easy, CURLcode code) {
    auto it = std::find_if(running.begin(), running.end(), [easy](const auto& j) { return j->easy == easy; });
    if (it == running.end()) return;
    // This copy keeps the job alive once it is erased from the list.
    auto job = *it;
    running.erase(it);
    if (job->file) std::fflush(job->file);
    HttpResult result;
    if (code == CURLE_OK) {
      long status = 0;
      gCurl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      char* type = nullptr;
      // The text belongs to the easy handle, so it is copied into the response before finish()
      // cleans the handle up. It stays null when the server sent no such header.
      gCurl->easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
      job->response.status = status;
      job->response.contentType = type ? type : "";
      result.response = std::move(job->response);
    } else {
      result.error = job->tooLarge ? HttpError::TooLarge : errorOf(code);
    }
    finish(job, std::move(result));
  }

  // The worker's loop: take new jobs and cancels, drive the transfers, collect the finished ones,
  // then sleep until there is something to do.
  void run() {
    for (;;) {
      std::deque<std::shared_ptr<Job>> fresh;
      bool cancelSweep = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) break;
        // The queue is emptied by a swap, so the setup of the jobs runs without the lock and
        // submit() need not wait for it.
        fresh.swap(incoming);
        cancelSweep = cancelPending;
        // Cleared under the same lock that reads it: a cancel arriving later sets it anew and is
        // handled in the next round.
        cancelPending = false;
      }
      for (auto& job : fresh) {
        // Cancelled before it started: it holds no handle or file yet, and its completion is not
        // called.
        if (job->cancelled->load()) continue;
        start(job);
      }
      if (cancelSweep) {
        for (auto it = running.begin(); it != running.end();) {
          if ((*it)->cancelled->load()) {
            auto job = *it;
            it = running.erase(it);
            finish(job, HttpResult{std::nullopt, HttpError::Other});
          } else {
            ++it;
          }
        }
      }
      int active = 0;
      gCurl->multi_perform(multi, &active);
      int left = 0;
      while (CURLMsg* msg = gCurl->multi_info_read(multi, &left)) {
        // The handle and the code are passed by value, because the message is no longer valid once
        // complete() has removed the handle.
        if (msg->msg == CURLMSG_DONE) complete(msg->easy_handle, msg->data.result);
      }
      // Sleeps for a second at the most, less when a socket is ready or multi_wakeup is called. A
      // wakeup that came before this call makes it return at once, so none is lost.
      gCurl->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutdown: drop everything without completions.
    for (auto& job : running) {
      // Makes finish() skip the completion, and also silences closures of this job that already
      // wait on the main queue.
      job->cancelled->store(true);
      finish(job, HttpResult{std::nullopt, HttpError::Other});
    }
    running.clear();
    std::lock_guard<std::mutex> lock(mutex);
    incoming.clear();
  }

  HttpRequestHandle submit(std::shared_ptr<Job> job) {
    job->cancelled = std::make_shared<std::atomic<bool>>(false);
    auto cancelled = job->cancelled;
    // Without a multi handle there is no worker, so the failure is posted from the calling thread.
    if (!multi) {
      finish(job, HttpResult{std::nullopt, HttpError::Other});
      return HttpRequestHandle(cancelled, [] {});
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      incoming.push_back(std::move(job));
    }
    // Without it a new job could wait in the queue until the poll's second is over.
    gCurl->multi_wakeup(multi);
    // The handle may outlive the client: it reaches the worker only while
    // the client exists.
    std::weak_ptr<Impl> weak = weak_from_this();
    return HttpRequestHandle(cancelled, [weak] {
      // Keeps the Impl alive during the cancel. It is declared before the lock, so the mutex is
      // released before the last owner can go.
      auto self = weak.lock();
      if (!self) return;
      std::lock_guard<std::mutex> lock(self->mutex);
      // The destructor sets stopping before it frees the multi handle, both under this mutex, so
      // past this check the handle is still there.
      if (self->stopping) return;
      self->cancelPending = true;
      gCurl->multi_wakeup(self->multi);
    });
  }
};

// Tries a library by name and discards the table; the one in use, gCurl, is not touched.
bool CurlHttpClient::libraryUsable(const char* library) { return openCurl(library) != nullptr; }

CurlHttpClient::CurlHttpClient() : impl_(std::make_shared<Impl>()) {
  // Without libcurl every request fails at once.
  if (!loadCurl()) return;
  impl_->multi = gCurl->multi_init();
  if (!impl_->multi) return;
  // A plain pointer is enough, as the destructor joins the thread before it lets go of impl_.
  impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
}

// The order matters: set the flag and wake the worker, join it, then free the multi handle, from
// which the worker removes its transfers while shutting down. Requests still open end without a
// completion.
CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
    if (impl_->multi) gCurl->multi_wakeup(impl_->multi);
  }
  if (impl_->worker.joinable()) impl_->worker.join();
  {
    // A handle still cancelling holds the mutex while it wakes the worker.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->multi) gCurl->multi_cleanup(impl_->multi);
    impl_->multi = nullptr;
  }
}

// Names and values are encoded one by one and then joined, so the separators added here stay
// plain: (a, 1) and (b, 2) give "a=1&b=2". No fields give an empty body.
std::string CurlHttpClient::encodeForm(const HttpFields& fields) {
  auto encode = [](const std::string& text) { return percentEncoded(text); };
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body.push_back('&');
    body += encode(name) + "=" + encode(value);
  }
  return body;
}

HttpRequestHandle CurlHttpClient::postForm(const std::string& url, const HttpFields& fields,
                                           const HttpOptions& options, HttpCompletion completion) {
  auto job = std::make_shared<Job>();
  job->url = url;
  job->postBody = encodeForm(fields);
  job->options = options;
  job->completion = std::move(completion);
  return impl_->submit(std::move(job));
}

// temp must be on the same file system as dest, since the finished file is renamed and not copied.
HttpRequestHandle CurlHttpClient::download(const std::string& url, const std::string& dest, const std::string& temp,
                                           const HttpOptions& options, HttpCompletion completion) {
  auto job = std::make_shared<Job>();
  job->url = url;
  job->isDownload = true;
  job->dest = dest;
  job->temp = temp;
  job->options = options;
  job->completion = std::move(completion);
  return impl_->submit(std::move(job));
}

HttpRequestHandle CurlHttpClient::putFile(const std::string& url, const std::string& path,
                                          const HttpOptions& options, HttpCompletion completion) {
  auto job = std::make_shared<Job>();
  job->url = url;
  job->isUpload = true;
  job->uploadPath = path;
  // A copy, so the header added below does not show in the caller's options.
  job->options = options;
  // The whole body goes at once, without waiting for "100 Continue".
  job->options.headers.emplace_back("Expect", "");
  job->completion = std::move(completion);
  return impl_->submit(std::move(job));
}

// The answer of a client that does not override uploading: the failure goes through the main queue
// like any other result, and the returned handle can still cancel it.
HttpRequestHandle HttpClient::putFile(const std::string&, const std::string&, const HttpOptions&,
                                      HttpCompletion completion) {
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  if (completion) {
    sharedMainQueue()->async([completion = std::move(completion), cancelled] {
      if (!cancelled->load()) completion(HttpResult{std::nullopt, HttpError::Other});
    });
  }
  return HttpRequestHandle(cancelled);
}

std::shared_ptr<HttpClient> httpClient() { return serviceSlot<HttpClient, CurlHttpClient>().get(); }

void setHttpClient(std::shared_ptr<HttpClient> client) {
  serviceSlot<HttpClient, CurlHttpClient>().set(std::move(client));
}

}  // namespace platform
