#include "engine/platform/CurlWebRequests.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <mutex>
#include <unordered_map>

#include "engine/log/Log.h"
#include "engine/platform/PrivateFiles.h"

namespace engine {
namespace {

struct Transfer {
  CURL* easy = nullptr;
  WebCallback callback;
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > t->maxBody) {
    t->tooLarge = true;
    return 0;  // makes curl end the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The jar is read here and written by SaveJar, never by curl: curl's own writing follows the name it is given and
// leaves half-written files behind a killed process. A jar that is not a plain file of ours (a link, a FIFO) is moved
// aside unread, never followed; without a usable jar the session lasts only this run. Returns the jar to use (its
// text in `content`), or an empty path for none.
std::filesystem::path PrepareCookieFile(const std::filesystem::path& file, std::string* content) {
  std::string why;
  if (!file.parent_path().empty() && !EnsurePrivateDirectory(file.parent_path(), &why))
    Log::Warning("Cookie file " + file.string() + " cannot be kept (" + why + ")");
  PrivateFile jar = OpenPrivateFile(file, O_RDONLY, true, CurlWebRequests::kMaxCookieFileBytes);
  if (jar.state() == PrivateFile::State::Untrusted || jar.state() == PrivateFile::State::TooLarge) {
    const std::filesystem::path aside = MoveFileAside(file, "untrusted");
    Log::Warning("Cookie file " + file.string() + " is not used (" + jar.problem() + "); moved it to " +
                 (aside.empty() ? std::string("nowhere (move failed)") : aside.string()));
    if (!aside.empty()) jar = OpenPrivateFile(file, O_RDONLY, true, CurlWebRequests::kMaxCookieFileBytes);
  }
  if (jar.open() && jar.ReadAll(CurlWebRequests::kMaxCookieFileBytes, content)) return file;
  content->clear();
  Log::Warning("Cookie file " + file.string() + " cannot be used (" +
               (jar.open() ? std::string("cannot read it") : jar.problem()) + "); the session lasts only this run");
  return {};
}

// The jar's text as curl's cookie engine holds it (Netscape format, one cookie a line).
std::string JarText(CURL* easy) {
  curl_slist* cookies = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return {};
  std::string text = "# Netscape HTTP Cookie File\n";
  for (curl_slist* c = cookies; c; c = c->next) text.append(c->data).push_back('\n');
  curl_slist_free_all(cookies);
  return text;
}

std::string FailureText(const Transfer& t, CURLcode code) {
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return "Answer larger than " + std::to_string(t.maxBody) + " bytes";
  return t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

struct CurlWebRequests::Impl {
  std::filesystem::path cookieFile;
  // What the file holds, so that it is written only when a cookie changed.
  std::string jarText;
  bool jarWarned = false;
  CurlWebOptions options;
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
  // Requests that failed before reaching curl; answered by the next Poll like any other.
  std::vector<std::pair<WebCallback, WebResponse>> refused;
  // Finished answers whose callbacks are being run by the current Poll.
  size_t delivering = 0;

  std::unique_ptr<Transfer> NewTransfer(const std::string& url, WebCallback callback) {
    auto t = std::make_unique<Transfer>();
    t->callback = std::move(callback);
    t->maxBody = options.maxBodyBytes;
    t->easy = curl_easy_init();
    if (!t->easy) return t;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SHARE, share);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    if (!options.userAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
    // Turns the cookie engine on; the jar's cookies are in the share already.
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    return t;
  }

  // Hands the stored cookies to the share, where every transfer finds them.
  void LoadJar(const std::string& text) {
    CURL* loader = curl_easy_init();
    if (!loader) return;
    curl_easy_setopt(loader, CURLOPT_SHARE, share);
    curl_easy_setopt(loader, CURLOPT_COOKIEFILE, "");
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // "#HttpOnly_" starts a cookie line; any other "#" line is a comment.
      if (!line.empty() && (line[0] != '#' || line.rfind("#HttpOnly_", 0) == 0))
        curl_easy_setopt(loader, CURLOPT_COOKIELIST, line.c_str());
      at = end + 1;
    }
    curl_easy_cleanup(loader);
    jarText = text;
  }

  // Writes the jar when a transfer changed it: a new file renamed over the old, so a kill or a power cut leaves the
  // old jar or the new one, never an empty or half one.
  void SaveJar(CURL* easy) {
    if (cookieFile.empty()) return;
    const std::string text = JarText(easy);
    if (text.empty() || text == jarText) return;
    std::string why;
    if (WriteOwnerOnlyFileAtomically(cookieFile, text, &why)) {
      jarText = text;
      jarWarned = false;
    } else if (!jarWarned) {
      jarWarned = true;
      Log::Warning("Cookie file " + cookieFile.string() + " could not be written (" + why +
                   "); the session is kept for this run");
    }
  }

  void Start(std::unique_ptr<Transfer> t) {
    if (!t->easy) {
      refused.emplace_back(std::move(t->callback), WebResponse::Failure("Cannot create a web request"));
      return;
    }
    const CURLMcode rc = curl_multi_add_handle(multi, t->easy);
    if (rc != CURLM_OK) {
      refused.emplace_back(std::move(t->callback), WebResponse::Failure(curl_multi_strerror(rc)));
      return;
    }
    CURL* e = t->easy;
    running.emplace(e, std::move(t));
  }

  WebResponse Finish(Transfer& t, CURLcode code) {
    if (code != CURLE_OK) return WebResponse::Failure(FailureText(t, code));
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    WebResponse r = WebResponse::Http(status, std::move(t.body));
    curl_header* date = nullptr;
    if (curl_easy_header(t.easy, "Date", 0, CURLH_HEADER, -1, &date) == CURLHE_OK && date && date->value)
      r.date = date->value;
    return r;
  }
};

CurlWebRequests::CurlWebRequests(std::filesystem::path cookieFile, CurlWebOptions options)
    : impl_(std::make_unique<Impl>()) {
  GlobalInitOnce();
  std::string jar;
  impl_->cookieFile = PrepareCookieFile(cookieFile, &jar);
  impl_->options = options;
  impl_->multi = curl_multi_init();
  // One jar for all transfers, so a cookie set by one answer goes with every later request.
  impl_->share = curl_share_init();
  if (impl_->share) curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  impl_->LoadJar(jar);
}

CurlWebRequests::~CurlWebRequests() {
  for (auto& [easy, t] : impl_->running) curl_multi_remove_handle(impl_->multi, easy);
  impl_->running.clear();  // easy handles go before the share they use
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
  if (impl_->share) curl_share_cleanup(impl_->share);
}

void CurlWebRequests::Get(const std::string& url, WebCallback callback) {
  auto t = impl_->NewTransfer(url, std::move(callback));
  if (t->easy) curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
  impl_->Start(std::move(t));
}

void CurlWebRequests::PostForm(const std::string& url, const FormFields& fields, WebCallback callback) {
  auto t = impl_->NewTransfer(url, std::move(callback));
  if (t->easy) {
    const std::string form = EncodeForm(fields);
    curl_easy_setopt(t->easy, CURLOPT_POST, 1L);
    curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    curl_easy_setopt(t->easy, CURLOPT_COPYPOSTFIELDS, form.c_str());
  }
  impl_->Start(std::move(t));
}

void CurlWebRequests::Poll() {
  std::vector<std::pair<WebCallback, WebResponse>> done = std::move(impl_->refused);
  impl_->refused.clear();
  if (!impl_->running.empty()) {
    int stillRunning = 0;
    curl_multi_perform(impl_->multi, &stillRunning);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
      auto it = impl_->running.find(easy);
      if (it == impl_->running.end()) continue;
      std::unique_ptr<Transfer> t = std::move(it->second);
      impl_->running.erase(it);
      curl_multi_remove_handle(impl_->multi, easy);
      impl_->SaveJar(easy);
      done.emplace_back(std::move(t->callback), impl_->Finish(*t, code));
    }
  }
  // Callbacks run after curl's bookkeeping, so they may start new requests.
  impl_->delivering = done.size();
  for (auto& [callback, response] : done) {
    --impl_->delivering;
    if (!callback) continue;
    try {
      callback(response);
    } catch (const std::exception& e) {
      Log::Error(std::string("Web request callback failed :: ") + e.what());
    } catch (...) {
      Log::Error("Web request callback failed");
    }
  }
}

int CurlWebRequests::InFlight() const {
  return static_cast<int>(impl_->running.size() + impl_->refused.size() + impl_->delivering);
}

const std::filesystem::path& CurlWebRequests::CookieFile() const { return impl_->cookieFile; }

}  // namespace engine
