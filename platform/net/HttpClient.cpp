#include "platform/net/HttpClient.h"

#include "platform/core/Log.h"
#include "platform/core/WakeUp.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr const char* USER_AGENT = "Gomoku";

struct Worker {
    std::mutex mutex;
    std::deque<HttpRequestPtr> queue;
    std::thread thread;
    CURLM* multi = nullptr;  // owned by the worker thread; curl_multi_wakeup is thread-safe
    bool stopping = false;
    std::string extraCaFile;
    long connectTimeoutMs = HttpClient::CONNECT_TIMEOUT_MS;
    long requestTimeoutMs = HttpClient::REQUEST_TIMEOUT_MS;
};

// Never destroyed: a request the game still polls at exit must not find it gone.
Worker& W() {
    static Worker* worker = new Worker;
    return *worker;
}

bool HasHttpScheme(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        std::size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// One request on the wire: its easy handle and everything curl writes into while it runs.
struct Transfer {
    HttpRequestPtr request;
    HttpResult result;
    CURL* curl = nullptr;
    bool tooLarge = false;
    std::string extraCa;  // read by curl when it sets up TLS
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::vector<std::uint8_t>& body = transfer->result.body;
    std::size_t n = size * count;
    // Without a Content-Length (or a lying one) only counting what arrives keeps the limit.
    if (body.size() + n > HttpClient::MAX_BODY_BYTES) {
        transfer->tooLarge = true;
        return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    }
    body.insert(body.end(), data, data + n);
    return n;
}

// The system store stays; the extra CA file is added to it (CURLOPT_CAINFO would replace it).
CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
    const auto* path = static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (X509_STORE_load_file(store, path->c_str()) != 1)
        Debug::LogError("HttpClient: extra CA file " + *path + " could not be read");
    return CURLE_OK;
}

// Sets up the easy handle of a transfer; false (with the reason in its result) when curl cannot.
bool Prepare(Transfer& t, long connectMs, long requestMs) {
    CURL* curl = t.curl = curl_easy_init();
    if (!curl) {
        t.result.error = "curl_easy_init failed";
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, t.request->Url().c_str());
    curl_easy_setopt(curl, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, HttpClient::MAX_REDIRECTS);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, requestMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Refuses a declared Content-Length over the limit before any of the body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::MAX_BODY_BYTES));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, USER_AGENT);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!t.extraCa.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &t.extraCa);
    }
    return true;
}

// The outcome of a finished transfer, in the result.
void Conclude(Transfer& t, CURLcode code) {
    HttpResult& result = t.result;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "body over " + std::to_string(HttpClient::MAX_BODY_BYTES) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
    } else {
        result.ok = true;
    }
    if (!result.ok) result.body.clear();
}

}  // namespace

void HttpClient::Finish(HttpRequest& request, HttpResult result) {
    if (!result.ok) Debug::Log("HTTP GET " + request.url + " failed: " + result.error);
    request.result = std::move(result);
    request.done.store(true, std::memory_order_release);
    WakeUp::Notify();  // the one polling for it may be asleep
}

// Transfers run side by side on this one thread (curl's multi interface), so a service
// that never answers holds back only its own requests, never the ones behind it.
void HttpClient::WorkerLoop() {
    Worker& w = W();
    std::vector<std::unique_ptr<Transfer>> active;
    auto finish = [&](Transfer& t) {
        curl_multi_remove_handle(w.multi, t.curl);
        curl_easy_cleanup(t.curl);
        Finish(*t.request, std::move(t.result));
    };
    for (;;) {
        std::deque<HttpRequestPtr> started;
        long connectMs, requestMs;
        std::string extraCa;
        {
            std::lock_guard lock(w.mutex);
            if (w.stopping) break;
            while (!w.queue.empty() && active.size() + started.size() < MAX_PARALLEL) {
                started.push_back(std::move(w.queue.front()));
                w.queue.pop_front();
            }
            connectMs = w.connectTimeoutMs;
            requestMs = w.requestTimeoutMs;
            extraCa = w.extraCaFile;
        }
        for (HttpRequestPtr& request : started) {
            auto t = std::make_unique<Transfer>();
            t->request = std::move(request);
            t->extraCa = extraCa;
            if (!Prepare(*t, connectMs, requestMs)) {
                Finish(*t->request, std::move(t->result));
                continue;
            }
            curl_multi_add_handle(w.multi, t->curl);
            active.push_back(std::move(t));
        }
        int running = 0;
        curl_multi_perform(w.multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(w.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            Conclude(*t, message->data.result);
            finish(*t);
            std::erase_if(active, [t](const std::unique_ptr<Transfer>& a) { return a.get() == t; });
        }
        // Sleeps until a socket is ready, a curl timer is due, or Get/Shutdown wake it.
        curl_multi_poll(w.multi, nullptr, 0, 1000, nullptr);
    }
    // Shutdown: what is still on the wire is cut short.
    for (auto& t : active) {
        t->result.error = "cancelled at shutdown";
        t->result.body.clear();
        finish(*t);
    }
}

HttpRequestPtr HttpClient::Get(const std::string& url) {
    auto request = std::make_shared<HttpRequest>(url);
    if (!HasHttpScheme(url)) {
        HttpResult result;
        result.error = "not an http:// or https:// address";
        Finish(*request, std::move(result));
        return request;
    }
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    if (!w.thread.joinable()) {
        w.stopping = false;
        if (!w.multi) w.multi = curl_multi_init();
        w.thread = std::thread(WorkerLoop);
    }
    w.queue.push_back(request);
    curl_multi_wakeup(w.multi);
    return request;
}

void HttpClient::SetExtraCaFile(const std::string& path) {
    std::lock_guard lock(W().mutex);
    W().extraCaFile = path;
}

void HttpClient::SetTimeoutsForTests(long connectMs, long requestMs) {
    std::lock_guard lock(W().mutex);
    W().connectTimeoutMs = connectMs > 0 ? connectMs : CONNECT_TIMEOUT_MS;
    W().requestTimeoutMs = requestMs > 0 ? requestMs : REQUEST_TIMEOUT_MS;
}

void HttpClient::Shutdown() {
    Worker& w = W();
    std::deque<HttpRequestPtr> left;
    {
        std::lock_guard lock(w.mutex);
        if (!w.thread.joinable()) return;
        if (w.thread.get_id() == std::this_thread::get_id()) return;
        w.stopping = true;
        left.swap(w.queue);
        curl_multi_wakeup(w.multi);
    }
    w.thread.join();
    // A poller must not wait forever for a request that will never run.
    for (auto& request : left) {
        HttpResult result;
        result.error = "cancelled at shutdown";
        Finish(*request, std::move(result));
    }
}

}  // namespace platform
