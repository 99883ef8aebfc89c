/*
 * Implements a blocking TCP client on a nonblocking socket with a time limit per call. Connect
 * resolves the host and tries each address until one connects; a name lookup still running at the
 * deadline is handed to a background thread. Send and Receive wait with poll until their own
 * deadline. Failures set FError and FErrorText through fail or failErrno. Send failures and
 * Receive errors close the socket, while a Receive timeout keeps it open.
 */
#include "platform/TcpLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// It is positive, so it cannot equal a getaddrinfo result, and Connect tests for it first.
constexpr int LookupTimedOut = 1; // beside getaddrinfo's own codes, which are 0 or negative

QString TimedOutText() {
    return QStringLiteral("Network operation timed out");
}

QString RemoteClosedText() {
    return QStringLiteral("The remote host closed the connection");
}

Clock::time_point DeadlineIn(int limitMs) {
    // Negative limits count as zero: the deadline is now, and waits return at once.
    return Clock::now() + std::chrono::milliseconds(std::max(limitMs, 0));
}

int MsLeft(Clock::time_point deadline) {
    // Rounding up keeps 0.4 ms left from becoming a zero-length poll before the deadline; past
    // deadlines give 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, INT_MAX));
}

// 1 when the socket is ready, 0 at the deadline, -1 on an error (in errno).
int WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, MsLeft(deadline));
        // poll gives 0 at the timeout and 1 for the single descriptor; on EINTR the wait repeats
        // with the time recomputed from the deadline.
        if (r >= 0) return r;
        if (errno != EINTR) return -1;
    }
}

// A name lookup in the resolver's own thread; what it writes into stays here.
struct PendingLookup {
    std::string Name;
    std::string Service;
    // Name, service and hints live in this heap object because the resolver reads them through
    // pointers from its own thread.
    addrinfo Hints{};
    gaicb Request{};
};

// The addresses of host: a numeric one at once, a name through a lookup that is given
// up at the deadline, so that a name server that never answers cannot hold the caller.
int Resolve(const QByteArray& host, quint16 port, Clock::time_point deadline, addrinfo** result) {
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // A numeric-only parse comes first and needs no name server; EAI_NONAME means the host is a
    // name, and the asynchronous lookup follows.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    int rc = ::getaddrinfo(host.constData(), service.c_str(), &hints, result);
    if (rc != EAI_NONAME) return rc;

    auto lookup = std::make_unique<PendingLookup>();
    lookup->Name = host.toStdString();
    lookup->Service = service;
    lookup->Hints = hints;
    lookup->Hints.ai_flags = AI_NUMERICSERV;
    lookup->Request.ar_name = lookup->Name.c_str();
    lookup->Request.ar_service = lookup->Service.c_str();
    lookup->Request.ar_request = &lookup->Hints;
    gaicb* list[] = {&lookup->Request};
    rc = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
    if (rc != 0) return rc;
    while ((rc = ::gai_error(&lookup->Request)) == EAI_INPROGRESS) {
        const int left = MsLeft(deadline);
        if (left == 0) break;
        // Waits at most the time left: 1500 ms becomes 1 s plus 500000000 ns. gai_suspend may
        // return early, and the loop checks again.
        const timespec wait{left / 1000, (left % 1000) * 1000000L};
        ::gai_suspend(list, 1, &wait);
    }
    if (rc == 0) {
        *result = lookup->Request.ar_result;
        return 0;
    }
    // A resolver failure is passed on; only a lookup still running at the deadline counts as timed
    // out.
    if (rc != EAI_INPROGRESS) return rc;
    if (::gai_cancel(&lookup->Request) == EAI_NOTCANCELED) {
        // The resolver still writes into the request: it is freed once it is done.
        std::thread([pending = lookup.release()] {
            const gaicb* const waited[] = {&pending->Request};
            while (::gai_error(&pending->Request) == EAI_INPROGRESS)
                ::gai_suspend(waited, 1, nullptr);
            if (pending->Request.ar_result) ::freeaddrinfo(pending->Request.ar_result);
            delete pending;
        }).detach();
    } else if (::gai_error(&lookup->Request) == 0 && lookup->Request.ar_result) {
        // Done just at the deadline: too late all the same.
        ::freeaddrinfo(lookup->Request.ar_result);
    }
    return LookupTimedOut;
}

} // namespace

TcpLine::~TcpLine() {
    close();
}

void TcpLine::close() {
    // Setting -1 makes a second close, or the destructor, do nothing.
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
}

void TcpLine::Abort() {
    close();
    // Unlike close, Abort also forgets the last error.
    FError = Error::None;
    FErrorText.clear();
}

QString TcpLine::ErrorString() const {
    // With no error recorded, a generic text is returned instead of the empty FErrorText.
    return FError == Error::None ? QStringLiteral("Unknown error") : FErrorText;
}

bool TcpLine::fail(Error error, const QString& text) {
    FError = error;
    FErrorText = text;
    return false;
}

bool TcpLine::failErrno(int err) {
    switch (err) {
    case ECONNREFUSED:
        return fail(Error::Refused, QStringLiteral("Connection refused"));
    case ECONNRESET:
    case EPIPE:
        return fail(Error::Closed, RemoteClosedText());
    case ENETUNREACH:
        return fail(Error::Other, QStringLiteral("Network unreachable"));
    case EHOSTUNREACH:
        return fail(Error::Other, QStringLiteral("Host unreachable"));
    default:
        return fail(Error::Other, qt_error_string(err));
    }
}

bool TcpLine::notConnected() {
    // A connection ended by a failure keeps telling that failure.
    if (FError == Error::None) fail(Error::Other, QStringLiteral("Socket is not connected"));
    return false;
}

bool TcpLine::Connect(const QString& host, quint16 port, int limitMs) {
    Abort();
    const Clock::time_point deadline = DeadlineIn(limitMs);
    addrinfo* addresses = nullptr;
    const int rc = Resolve(host.toUtf8(), port, deadline, &addresses);
    // A name lookup that outlasts the deadline reports TimedOut, just like a slow connect.
    if (rc == LookupTimedOut) return fail(Error::TimedOut, TimedOutText());
    if (rc == EAI_SYSTEM) return failErrno(errno);
    if (rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_FAIL || rc == EAI_ADDRFAMILY ||
        (rc == 0 && !addresses))
        return fail(Error::HostNotFound, QStringLiteral("Host not found"));
    if (rc != 0) return fail(Error::Other, QString::fromLocal8Bit(::gai_strerror(rc)));
    // The address list is freed on every return below.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(addresses, &::freeaddrinfo);

    // Each address in turn, as long as time is left.
    for (const addrinfo* a = addresses; a; a = a->ai_next) {
        // Nonblocking so that poll can bound the connect; CLOEXEC keeps the descriptor out of
        // started programs.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            failErrno(errno);
            continue;
        }
        int err = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) < 0) {
            err = errno;
            // A connect in progress is awaited for writability, and its outcome is read from
            // SO_ERROR.
            if (err == EINPROGRESS || err == EINTR) {
                const int ready = WaitFor(fd, POLLOUT, deadline);
                if (ready == 0) {
                    ::close(fd);
                    // One deadline covers the whole Connect, so a timeout ends all attempts rather
                    // than moving on to the next address.
                    return fail(Error::TimedOut, TimedOutText());
                }
                socklen_t len = sizeof err;
                if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
            }
        }
        if (err == 0) {
            FFd = fd;
            FError = Error::None;
            FErrorText.clear();
            return true;
        }
        ::close(fd);
        // The error is recorded and the next address is tried; after the last address, the latest
        // error remains.
        failErrno(err);
    }
    return false;
}

bool TcpLine::Send(const QByteArray& bytes, int limitMs) {
    if (FFd < 0) return notConnected();
    const Clock::time_point deadline = DeadlineIn(limitMs);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a closed peer is an error here, not SIGPIPE for the program.
        const ssize_t n = ::send(FFd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        // A partial send advances the offset, and the loop sends the rest.
        if (n >= 0) {
            sent += n;
            continue;
        }
        int err = errno;
        if (err == EINTR) continue;
        // A full send buffer is waited out against the same deadline, so all waits in one call
        // share limitMs.
        if (err == EAGAIN || err == EWOULDBLOCK) {
            const int ready = WaitFor(FFd, POLLOUT, deadline);
            if (ready > 0) continue;
            if (ready == 0) {
                close();
                return fail(Error::TimedOut, TimedOutText());
            }
            // A poll error replaces EAGAIN as the reported cause.
            err = errno;
        }
        close();
        return failErrno(err);
    }
    return true;
}

bool TcpLine::Receive(QByteArray& into, int limitMs) {
    if (FFd < 0) return notConnected();
    const int ready = WaitFor(FFd, POLLIN, DeadlineIn(limitMs));
    // The connection stays open after a receive timeout; only the error is set.
    if (ready == 0) return fail(Error::TimedOut, TimedOutText());
    if (ready < 0) {
        const int err = errno;
        close();
        return failErrno(err);
    }
    char buffer[16384];
    qsizetype got = 0;
    // Reading goes on until the socket is drained or ReceiveChunkBytes is reached, so one call may
    // append several buffers.
    while (got < ReceiveChunkBytes) {
        const ssize_t n = ::recv(FFd, buffer, sizeof buffer, 0);
        if (n > 0) {
            into.append(buffer, n);
            got += n;
            continue;
        }
        const int err = n == 0 ? 0 : errno;
        if (err == EINTR) continue;
        // Nothing more to read for now ends the call successfully with whatever was appended.
        if (err == EAGAIN || err == EWOULDBLOCK) break;
        close();
        if (err == 0)
            fail(Error::Closed, RemoteClosedText());
        else
            failErrno(err);
        // A close or error after some bytes still returns true, so data read before it is
        // delivered; the socket is closed and the error stays recorded.
        return got > 0;
    }
    return true;
}
