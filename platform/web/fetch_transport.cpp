#include "platform/web/fetch_transport.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

namespace bp::web {
namespace {

FetchTransport* theTransport = nullptr;

// Answers go back through bp_web_fetch_done; the abort after `timeoutMs` reports "timeout".
EM_JS(void, bp_fetch, (int id, const char* method, const char* url, const char* authorization,
                       const char* idempotencyKey, const char* body, int timeoutMs), {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), timeoutMs);
    const headers = {};
    const auth = UTF8ToString(authorization);
    if (auth) headers["Authorization"] = auth;
    const key = UTF8ToString(idempotencyKey);
    if (key) headers["Idempotency-Key"] = key;
    const verb = UTF8ToString(method);
    const init = {method: verb, headers: headers, signal: abort.signal, cache: "no-store", credentials: "omit"};
    if (verb !== "GET") {
        // fetch rejects a GET request that carries a body, so the body and its content type are
        // set for other methods only.
        headers["Content-Type"] = "application/json";
        init.body = UTF8ToString(body);
    }
    const done = (status, text, failure) => {
        clearTimeout(timer);
        const textPtr = allocateUTF8(text);
        const failurePtr = allocateUTF8(failure);
        Module["_bp_web_fetch_done"](id, status, textPtr, failurePtr);
        _free(textPtr);
        _free(failurePtr);
    };
    fetch(UTF8ToString(url), init)
        .then((response) => response.text().then((text) => done(response.status, text, "")))
        .catch((error) => done(0, "", abort.signal.aborted ? "timeout" : "connection_failed (" + error.message + ")"));
});

// One spelling per service ("http://a:1/", "HTTP://A:1" are one), so it finds its own save again.
// An address that is not http(s) is ignored.
EM_JS(char*, bp_page_service_url, (), {
    const server = new URLSearchParams(location.search).get("server");
    let url = location.origin;
    try {
        const given = server ? new URL(server, location.href) : null;
        if (given && (given.protocol === "http:" || given.protocol === "https:")) url = given.origin + given.pathname;
        else if (given) console.warn("bobblepip: server= is not an http(s) address; using", url);
    } catch (error) {
        console.warn("bobblepip: server= is not an address; using", url);
    }
    while (url.endsWith("/")) url = url.slice(0, -1);
    return allocateUTF8(url);
});

EM_JS(char*, bp_page_origin, (), { return allocateUTF8(location.origin); });

std::string takeText(char* text) {
    std::string result(text);
    std::free(text);
    return result;
}

}  // namespace

FetchTransport::FetchTransport(std::string baseUrl, std::chrono::milliseconds timeout)
    : baseUrl_(std::move(baseUrl)), timeout_(timeout) {
    theTransport = this;
}

FetchTransport::~FetchTransport() { theTransport = nullptr; }

void FetchTransport::start(HttpExchange exchange, Done done) {
    const int id = nextId_++;
    waiting_.emplace(id, std::move(done));
    // The script copies these strings before it returns, so the temporary URL need not outlive the
    // call.
    bp_fetch(id, exchange.method.c_str(), (baseUrl_ + exchange.path).c_str(), exchange.authorization.c_str(),
             exchange.idempotencyKey.c_str(), exchange.body.c_str(), static_cast<int>(timeout_.count()));
}

void FetchTransport::finished(int id, HttpAnswer answer) {
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) return;
    Done done = std::move(found->second);
    // The entry is removed before the callback runs, so the callback may start another exchange,
    // and a repeated report for this number is ignored.
    waiting_.erase(found);
    done(std::move(answer));
}

PageService pageService() {
    PageService service{takeText(bp_page_service_url()), {}};
    if (service.url != takeText(bp_page_origin())) service.saveSpace = service.url;
    return service;
}

}  // namespace bp::web

// The script frees both texts as soon as this returns. An answer that comes after the transport is
// gone is dropped.
extern "C" EMSCRIPTEN_KEEPALIVE void bp_web_fetch_done(int id, int status, const char* body, const char* failure) {
    if (bp::web::theTransport) bp::web::theTransport->finished(id, {status, body, failure});
}
