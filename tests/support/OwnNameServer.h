#pragma once
// Name lookups against a name server the test controls. The system's resolver reads its
// server from /etc/resolv.conf, so such a test runs again in a child process with
// network and mount namespaces of its own (unshare), where that file names a server
// this helper runs on 127.0.0.1:
//
//     if (!testutil::InOwnNameServerNamespace()) return testutil::RerunWithOwnNameServer();
//     testutil::OwnNameServer server(testutil::OwnNameServer::Mode::Silent);
#include <atomic>
#include <thread>

namespace testutil {

// True in the child, where the server may be started.
bool InOwnNameServerNamespace();
// Runs the current test in the child and fails when the child fails; the test is skipped
// ("not run") on a system that gives no namespaces.
void RerunWithOwnNameServer();

class OwnNameServer {
public:
    // Silent takes every question and never answers; NoSuchName answers each with
    // "no such name".
    enum class Mode { Silent, NoSuchName };
    explicit OwnNameServer(Mode mode);
    ~OwnNameServer();
    OwnNameServer(const OwnNameServer&) = delete;
    OwnNameServer& operator=(const OwnNameServer&) = delete;
    // The server listens; false when the namespace could not be set up.
    bool Ready() const { return FUdp >= 0; }

private:
    void serve();

    Mode FMode;
    int FUdp = -1;
    int FTcp = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

} // namespace testutil
