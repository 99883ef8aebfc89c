// Round trip of one "TCP_CMD_GET_DATA" request to the real pontoon program on
// loopback, against a raw TCP echo of the same bytes on the same machine.
#include "tests/support/Loopback.h"
#include "tests/support/Pontoon.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The request ends in CR LF, while RoundTrip counts a reply as complete at its first LF, so it
// never waits for a CR.
const std::string Request = "TCP_CMD_GET_DATA\r\n";

int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    // Both benchmarks reach their server only through the loopback address, so network hardware
    // plays no part in the times.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // TCP_NODELAY makes each small request go out at once instead of waiting to be merged with
    // later data. The echo side sets it too, so both round trips are measured alike.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Sends the request and reads up to the reply's LF.
bool RoundTrip(int fd) {
    if (::send(fd, Request.data(), Request.size(), 0) != ssize_t(Request.size())) return false;
    char buf[256];
    // A reply that arrives in pieces is read until a chunk holds the LF. A closed connection or a
    // read error (n <= 0) ends the round trip as failed.
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        if (std::memchr(buf, '\n', size_t(n))) return true;
    }
}

// Total elapsed time divided by the iteration count. For example, 2 ms over 100 iterations gives
// 20 000 ns per trip.
double NsPerTrip(const benchmark::State& state, std::chrono::steady_clock::duration d) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) /
           double(state.iterations());
}

// Filled by the two benchmarks and read by main. A value stays 0 when its benchmark stops before
// timing, and then main prints no ratio.
double PontoonNs = 0;
double EchoNs = 0;

void BM_PontoonGetData(benchmark::State& state) {
    testutil::PontoonProcess pontoon;
    // A failed start and a failed connect both give -1, so both are reported by the one skip
    // below.
    const int fd = pontoon.Start() ? ConnectTo(pontoon.Port()) : -1;
    if (fd < 0) {
        state.SkipWithError("pontoon did not start");
        return;
    }
    // The clock spans the whole loop, so the per-trip time also includes the loop's own overhead.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!RoundTrip(fd)) {
            state.SkipWithError("connection lost");
            break;
        }
    PontoonNs = NsPerTrip(state, std::chrono::steady_clock::now() - start);
    ::close(fd);
    pontoon.WaitForEnd();
}
BENCHMARK(BM_PontoonGetData)->UseRealTime();

void BM_RawTcpEcho(benchmark::State& state) {
    quint16 port = 0;
    const int listener = testutil::ListenOnLoopback(port, 1);
    std::thread echo([listener] {
        // The echo thread accepts exactly one connection, the benchmark's own.
        const int c = ::accept(listener, nullptr, nullptr);
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buf[256];
        ssize_t n;
        // The echo loop ends only when the client closes its end, because recv then returns 0.
        // That is why the socket is closed before join. Joining first would block forever.
        while ((n = ::recv(c, buf, sizeof buf, 0)) > 0)
            ::send(c, buf, size_t(n), 0);
        ::close(c);
    });
    const int fd = ConnectTo(port);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!RoundTrip(fd)) {
            state.SkipWithError("connection lost");
            break;
        }
    EchoNs = NsPerTrip(state, std::chrono::steady_clock::now() - start);
    ::close(fd);
    echo.join();
    ::close(listener);
}
BENCHMARK(BM_RawTcpEcho)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio is printed only when both benchmarks produced a time.
    if (PontoonNs > 0 && EchoNs > 0)
        std::printf("GET_DATA round trip %.1f us, raw TCP echo %.1f us: %.2f times (target: within 3)\n",
                    PontoonNs / 1000.0, EchoNs / 1000.0, PontoonNs / EchoNs);
    return 0;
}
