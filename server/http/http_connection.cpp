// The life of one connection, phase by phase; every handler runs on the connection's event loop
// and first checks that the connection is still open.
#include "server/http/http_connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <limits>

#include "server/http/http_answer_writer.h"

namespace bp::server {

namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

constexpr std::size_t kReadChunk = 4 * 1024;  // a buffer's first size
constexpr std::size_t kMinFreeToRead = 1024;
// Chunk framing that a chunked body may leave unparsed in the buffer (the body itself is
// bounded by the body limit).
constexpr std::size_t kMaxUnparsedBody = 64 * 1024;
constexpr std::size_t kMaxDrainedBytes = 1024 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// A well-formed request line of another HTTP version ("... HTTP/2.0"), which this parser
// reports like a malformed one.
bool namesAnotherVersion(std::string_view header) {
    const std::string_view line = header.substr(0, header.find("\r\n"));
    if (line.size() < 9 || std::count(line.begin(), line.end(), ' ') != 2) return false;
    const std::string_view version = line.substr(line.size() - 8);
    return version.starts_with("HTTP/") && std::isdigit(static_cast<unsigned char>(version[5])) && version[6] == '.' &&
           std::isdigit(static_cast<unsigned char>(version[7]));
}

}  // namespace

struct HttpConnection::Job {
    std::string head;
    HttpAnswer answer;
    std::string_view body;  // of `answer`, empty for HEAD
    std::size_t sent = 0;   // bytes of head and body taken by the socket
    bool close = false;
};

HttpConnection::HttpConnection(Socket socket, ListenerContext& context)
    : socket_(std::move(socket)), context_(context), timer_(socket_.get_executor()), guard_(context.limits) {
    error_code ec;
    const auto peer = socket_.remote_endpoint(ec);
    if (!ec) clientAddress_ = peer.address().to_string();
}

void HttpConnection::start() {
    net::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->waitForRequest(); });
}

void HttpConnection::evict() {
    net::post(socket_.get_executor(), [self = shared_from_this()] {
        if (self->phase_ == Phase::Closed) return;
        // A request that arrived meanwhile is answered first.
        if (self->phase_ == Phase::Handling || self->phase_ == Phase::Writing) {
            self->keepAlive_ = false;
            return;
        }
        self->context_.metrics.closed(CloseReason::Evicted);
        self->closeNow();
    });
}

void HttpConnection::beginShutdown() {
    net::post(socket_.get_executor(), [self = shared_from_this()] {
        if (self->phase_ == Phase::Handling || self->phase_ == Phase::Writing) {
            self->keepAlive_ = false;
            return;
        }
        self->closeNow();
    });
}

void HttpConnection::close() {
    net::post(socket_.get_executor(), [self = shared_from_this()] { self->closeNow(); });
}

// Idle: nothing is held but the socket and the timer until the client sends.
void HttpConnection::waitForRequest() {
    if (phase_ == Phase::Closed) return;
    if (context_.stopping) return closeNow();
    phase_ = Phase::Idle;
    if (begin_ < end_) return beginRequest();  // a pipelined request is already here
    // A small buffer stays for the next request (at most the keep-alive time); a grown one goes.
    if (capacity_ > kReadChunk) releaseBuffer();
    begin_ = end_ = 0;
    context_.table.waiting(this);
    setDeadline(Clock::now() + context_.limits.keepAliveIdle);
    socket_.async_wait(Socket::wait_read, [self = shared_from_this()](error_code ec) {
        if (self->phase_ != Phase::Idle) return;
        if (ec) return self->closeNow();
        self->beginRequest();
    });
}

void HttpConnection::beginRequest() {
    phase_ = Phase::Header;
    context_.table.waiting(this);
    requestStart_ = Clock::now();
    setDeadline(requestStart_ + context_.limits.headerTimeout);
    guard_.reset();
    parser_.emplace();
    // The guard enforces the header limits with their own statuses; the parser's are wider.
    const std::size_t headerLimit =
        context_.limits.maxRequestLineBytes + context_.limits.maxHeaderBytes + context_.limits.maxHeaderLineBytes + 64;
    parser_->header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(headerLimit, std::numeric_limits<std::uint32_t>::max())));
    // Bodies are checked after routing (404 and 405 come before 413). Not boost::none: this
    // Beast takes an empty limit as zero when it checks a Content-Length.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_->eager(false);
    method_.clear();
    target_.clear();
    headOnly_ = http10_ = false;
    route_ = "unmatched";
    parse();
}

void HttpConnection::reserveBuffer(std::size_t free) {
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (capacity_ - end_ >= free) return;
    const std::size_t capacity = std::max({capacity_ * 2, end_ + free, kReadChunk});
    auto grown = std::make_unique<char[]>(capacity);
    if (end_ > 0) std::memcpy(grown.get(), buffer_.get(), end_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
}

void HttpConnection::releaseBuffer() {
    buffer_.reset();
    capacity_ = begin_ = end_ = 0;
}

void HttpConnection::readMore() {
    reserveBuffer(kMinFreeToRead);
    socket_.async_read_some(net::buffer(buffer_.get() + end_, capacity_ - end_),
                            [self = shared_from_this()](error_code ec, std::size_t received) {
                                if (self->phase_ != Phase::Header && self->phase_ != Phase::Body) return;
                                // An unfinished request from a client that has gone needs no answer.
                                if (ec) return self->closeNow();
                                self->end_ += received;
                                self->parse();
                            });
}

void HttpConnection::parse() {
    if (phase_ == Phase::Header) return parseHeader();
    if (phase_ == Phase::Body) return parseBody();
}

void HttpConnection::parseHeader() {
    switch (guard_.scan(unread())) {
    case HeaderGuard::Verdict::NeedMore:
        return readMore();
    case HeaderGuard::Verdict::RequestLineTooLong:
        return refuse(414);
    case HeaderGuard::Verdict::HeaderTooLarge:
        return refuse(431);
    case HeaderGuard::Verdict::Complete:
        break;
    }
    error_code ec;
    begin_ += parser_->put(net::buffer(unread().data(), unread().size()), ec);
    if (ec == http::error::bad_version && namesAnotherVersion(unread())) return refuse(505);
    if (ec || !parser_->is_header_done()) return refuse(400);
    onHeader();
}

void HttpConnection::onHeader() {
    auto& message = parser_->get();
    requestStart_ = Clock::now();
    method_ = std::string(message.method_string());
    target_ = std::string(message.target());
    headOnly_ = message.method() == http::verb::head;
    http10_ = message.version() == 10;
    keepAlive_ = parser_->keep_alive();
    // A transfer coding other than a final chunked leaves the body's end unknown: a request
    // smuggled behind it must never be read as the next one.
    if (message.find(http::field::transfer_encoding) != message.end() && (!parser_->chunked() || http10_)) return refuse(400);
    RequestHead head{method_, target_, std::nullopt, parser_->chunked()};
    if (const auto length = parser_->content_length()) head.contentLength = *length;
    auto screening = context_.endpoint.screen(head);
    route_ = screening.route;
    // A body that is refused is never read: the connection closes after the answer, so none of
    // it can be taken for a next request.
    if (screening.refusal) return send(std::move(*screening.refusal), head.announcesBody());
    if (head.contentLength && *head.contentLength > context_.limits.maxBodyBytes) return refuse(413);
    answerOnIoThread_ = screening.answerOnIoThread;
    if (!head.announcesBody()) return dispatch();
    phase_ = Phase::Body;
    setDeadline(Clock::now() + context_.limits.requestTimeout);
    parser_->body_limit(context_.limits.maxBodyBytes);
    parser_->eager(true);
    if (!boost::beast::iequals(message[http::field::expect], "100-continue")) return parseBody();
    net::async_write(socket_, net::buffer(kContinue.data(), kContinue.size()),
                     [self = shared_from_this()](error_code ec, std::size_t) {
                         if (self->phase_ != Phase::Body) return;
                         if (ec) return self->closeNow();
                         self->parseBody();
                     });
}

void HttpConnection::parseBody() {
    while (!parser_->is_done()) {
        if (begin_ == end_) return readMore();
        error_code ec;
        begin_ += parser_->put(net::buffer(unread().data(), unread().size()), ec);
        if (ec == http::error::need_more) {
            if (end_ - begin_ > kMaxUnparsedBody) return refuse(400);
            return readMore();
        }
        if (ec == http::error::body_limit) return refuse(413);
        if (ec) return refuse(400);
    }
    dispatch();
}

void HttpConnection::dispatch() {
    phase_ = Phase::Handling;
    context_.table.busy(this);
    const Clock::time_point answerBy = Clock::now() + context_.limits.requestTimeout;
    auto request = std::make_shared<HttpRequest>(HttpRequest{parser_->release(), clientAddress_, answerBy});
    parser_.reset();
    if (answerOnIoThread_) return send(context_.endpoint.answer(*request), false);
    // What memory can answer needs no hand-off to a worker and back.
    if (auto answer = context_.endpoint.answerFromMemory(*request)) return send(std::move(*answer), false);
    const std::uint64_t sequence = ++sequence_;
    abandoned_ = std::make_shared<std::atomic<bool>>(false);
    setDeadline(answerBy);
    // Or once the database confirms what memory holds, still without a worker.
    context_.parked.park();
    const bool parked = context_.endpoint.answerFromMemoryLater(
        *request, [self = shared_from_this(), request, sequence](HttpEndpoint::LaterAnswer later) {
            net::post(self->socket_.get_executor(), [self, request, sequence, later = std::move(later)] {
                if (self->phase_ != Phase::Handling || sequence != self->sequence_) return;  // answered 503 at the deadline
                if (auto answer = later(*request)) return self->send(std::move(*answer), false);
                self->handOff(request, sequence);
            });
            self->context_.parked.resumed();
        });
    if (parked) return;
    context_.parked.resumed();
    handOff(request, sequence);
}

void HttpConnection::handOff(std::shared_ptr<HttpRequest> request, std::uint64_t sequence) {
    auto job = [self = shared_from_this(), request, sequence, abandoned = abandoned_, started = requestStart_,
                route = route_] {
        // Its client had its answer (503 at the deadline) or is gone: a late start would only
        // apply a change nobody waits for.
        if (abandoned->load()) return;
        HttpAnswer answer;
        try {
            answer = self->context_.endpoint.answer(*request);
        } catch (const std::exception&) {
            answer = self->context_.endpoint.failure(500);
        }
        if (answer.route == "unmatched") answer.route = route;
        // Reported here, off the I/O threads; an answer the deadline overtook is not reported.
        if (!abandoned->load())
            self->context_.endpoint.answered(request->message.method_string(), request->message.target(), answer,
                                             Clock::now() - started);
        net::post(self->socket_.get_executor(), [self, sequence, answer = std::move(answer)]() mutable {
            self->onAnswer(sequence, std::move(answer));
        });
    };
    if (!context_.workers.tryRun(std::move(job))) send(context_.endpoint.failure(503), false);
}

void HttpConnection::onAnswer(std::uint64_t sequence, HttpAnswer answer) {
    if (phase_ != Phase::Handling || sequence != sequence_) return;  // answered 503 at the deadline
    write(std::move(answer), false);
}

void HttpConnection::refuse(int status) { send(context_.endpoint.failure(status), true); }

void HttpConnection::send(HttpAnswer answer, bool closeAfter) {
    if (answer.route == "unmatched") answer.route = route_;
    context_.endpoint.answered(method_, target_, answer, Clock::now() - requestStart_);
    write(std::move(answer), closeAfter);
}

void HttpConnection::write(HttpAnswer answer, bool closeAfter) {
    phase_ = Phase::Writing;
    context_.table.busy(this);
    auto job = std::make_shared<Job>();
    job->close = closeAfter || answer.close || !keepAlive_ || context_.stopping;
    job->answer = std::move(answer);
    const std::string& body = job->answer.sharedBody ? *job->answer.sharedBody : job->answer.body;
    job->head = answerHead(job->answer, job->answer.contentLength.value_or(body.size()), job->close, !job->close && http10_);
    job->body = std::string_view(body.data(), headOnly_ ? 0 : body.size());
    const auto sizeAllowance = std::chrono::milliseconds(
        (job->head.size() + job->body.size()) * 1000 / std::max<std::size_t>(context_.limits.minSendBytesPerSecond, 1));
    sendBy_ = Clock::now() + context_.limits.requestTimeout + sizeAllowance;
    writeSome(std::move(job));
}

// Each step the client takes gives it another send time-out, up to the answer's own bound.
void HttpConnection::writeSome(std::shared_ptr<Job> job) {
    setDeadline(std::min(sendBy_, Clock::now() + context_.limits.sendTimeout));
    const std::size_t headSent = std::min(job->sent, job->head.size());
    const std::size_t bodySent = job->sent - headSent;
    std::array<net::const_buffer, 2> buffers{net::buffer(job->head.data() + headSent, job->head.size() - headSent),
                                             net::buffer(job->body.data() + bodySent, job->body.size() - bodySent)};
    socket_.async_write_some(buffers, [self = shared_from_this(), job](error_code ec, std::size_t written) {
        if (self->phase_ != Phase::Writing) return;
        if (ec) return self->closeNow();
        job->sent += written;
        if (job->sent < job->head.size() + job->body.size()) return self->writeSome(job);
        if (job->close) return self->linger();
        self->waitForRequest();
    });
}

// Closing with unread bytes would reset the connection and could destroy the answer before
// the client reads it: stop sending, then read and drop what still comes for a moment.
void HttpConnection::linger() {
    phase_ = Phase::Lingering;
    context_.table.waiting(this, true);
    error_code ec;
    socket_.shutdown(Socket::shutdown_send, ec);
    if (ec) return closeNow();
    begin_ = end_ = 0;
    drained_ = 0;
    setDeadline(Clock::now() + context_.limits.lingerTime);
    drain();
}

void HttpConnection::drain() {
    reserveBuffer(kMinFreeToRead);
    socket_.async_read_some(net::buffer(buffer_.get(), capacity_), [self = shared_from_this()](error_code ec, std::size_t n) {
        if (self->phase_ != Phase::Lingering) return;
        self->drained_ += n;
        if (ec || self->drained_ > kMaxDrainedBytes) return self->closeNow();
        self->drain();
    });
}

void HttpConnection::closeNow() {
    if (phase_ == Phase::Closed) return;
    phase_ = Phase::Closed;
    if (abandoned_) abandoned_->store(true);
    error_code ec;
    timer_.cancel();
    socket_.close(ec);
    parser_.reset();
    releaseBuffer();
    context_.table.remove(this);
}

// One timer per connection, armed at most one step ahead: deadlines that move later (every
// request) need no re-arming, and an idle connection wakes at most once per step.
void HttpConnection::setDeadline(Clock::time_point deadline) {
    deadline_ = deadline;
    if (!timerArmed_ || deadline < timerExpiry_) armTimer(deadline);
}

void HttpConnection::armTimer(Clock::time_point expiry) {
    const auto step = std::min({context_.limits.keepAliveIdle, context_.limits.headerTimeout, context_.limits.requestTimeout,
                                context_.limits.sendTimeout});
    expiry = std::min(expiry, Clock::now() + step);
    timerArmed_ = true;
    timerExpiry_ = expiry;
    timer_.expires_at(expiry);
    timer_.async_wait([self = shared_from_this(), expiry](error_code ec) {
        if (ec || self->phase_ == Phase::Closed || expiry != self->timerExpiry_) return;
        self->timerArmed_ = false;
        if (Clock::now() < self->deadline_) return self->armTimer(self->deadline_);
        self->onDeadline();
    });
}

void HttpConnection::onDeadline() {
    switch (phase_) {
    case Phase::Idle:
        context_.metrics.closed(CloseReason::IdleTimeout);
        return closeNow();
    case Phase::Header:
        context_.metrics.closed(CloseReason::HeaderTimeout);
        return refuse(408);
    case Phase::Body:
        context_.metrics.closed(CloseReason::BodyTimeout);
        return refuse(408);
    case Phase::Handling:
        // The handler goes on (a database call cannot be taken back); its answer is dropped.
        abandoned_->store(true);
        ++sequence_;
        return send(context_.endpoint.failure(503), false);
    case Phase::Writing:
        context_.metrics.closed(CloseReason::WriteTimeout);
        return closeNow();
    case Phase::Lingering:
    case Phase::Closed:
        return closeNow();
    }
}

}  // namespace bp::server
