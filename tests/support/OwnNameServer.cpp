#include "tests/support/OwnNameServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <QCoreApplication>
#include <QProcess>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testutil {

namespace {

const char* const ChildVariable = "KOVIN_OWN_NAME_SERVER";

int BoundSocket(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 53 is below 1024; binding it works because unshare -r makes this process root in its
    // user namespace.
    a.sin_port = htons(53);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 ||
        (type == SOCK_STREAM && ::listen(fd, 8) < 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool InOwnNameServerNamespace() {
    return qEnvironmentVariableIsSet(ChildVariable);
}

void RerunWithOwnNameServer() {
    QProcess probe;
    // A trial run of `true` checks that unshare may make the namespaces before the real child is
    // started.
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rmn"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "not run: this system gives no user, mount and network namespaces";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rmn"), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
    const bool ended = child.waitForFinished(120000);
    const QByteArray out = child.readAll();
    ASSERT_TRUE(ended) << "the test in its namespaces did not end\n" << out.toStdString();
    // The child's merged output is searched for gtest's summary lines, so a skip inside the child
    // skips here too.
    if (out.contains("[  SKIPPED ] 1 test")) GTEST_SKIP() << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

OwnNameServer::OwnNameServer(Mode mode) : FMode(mode) {
    // The loopback of a new network namespace starts down.
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    if (s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0) {
        ifr.ifr_flags |= IFF_UP;
        ::ioctl(s, SIOCSIFFLAGS, &ifr);
    }
    if (s >= 0) ::close(s);

    // A long resolver time-out: a lookup that waits for it shows at once.
    char path[] = "/tmp/kovin-resolv-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return;
    const std::string conf = "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
    const bool written = ::write(fd, conf.data(), conf.size()) == ssize_t(conf.size());
    ::close(fd);
    // The bind mount exists only in this mount namespace, and it keeps the file reachable after
    // the unlink below.
    const bool mounted = written && ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path);
    if (!mounted) return;

    FTcp = BoundSocket(SOCK_STREAM);
    FUdp = BoundSocket(SOCK_DGRAM);
    if (FUdp >= 0) FThread = std::thread([this] { serve(); });
}

OwnNameServer::~OwnNameServer() {
    // serve polls with a 50 ms limit, so it sees the flag and ends within about that time; the
    // sockets close only after the join.
    FStop = true;
    if (FThread.joinable()) FThread.join();
    if (FUdp >= 0) ::close(FUdp);
    if (FTcp >= 0) ::close(FTcp);
}

void OwnNameServer::serve() {
    while (!FStop) {
        pollfd p{FUdp, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        unsigned char q[512];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(FUdp, q, sizeof q, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // Fewer than 12 bytes cannot hold a header; in Silent mode every question is read and
        // dropped.
        if (n < 12 || FMode == Mode::Silent) continue;
        // The question goes back as it came, behind a header that says "no such name".
        size_t end = 12;
        // Walks the question name's length-prefixed labels: for a.b the bytes 1 'a' 1 'b' 0 start
        // at 12, end goes 12, 14, 16 and stops on the zero, then 21 after the type and class,
        // which equals n for that query.
        while (end < size_t(n) && q[end] != 0)
            end += q[end] + 1;
        end += 5; // the name's end, type and class
        // A name running past the received bytes gets no answer; the reply is cut at `end`, so
        // anything after the first question is dropped.
        if (end > size_t(n)) continue;
        q[2] = 0x80 | (q[2] & 0x79); // an answer; opcode and "recursion desired" kept
        q[3] = 0x80 | 3;             // recursion available; no such name
        std::memset(q + 6, 0, 6);    // no answer, authority or additional records
        ::sendto(FUdp, q, end, 0, reinterpret_cast<sockaddr*>(&from), len);
    }
}

} // namespace testutil
