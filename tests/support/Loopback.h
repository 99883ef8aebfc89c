#pragma once
// A TCP socket listening on 127.0.0.1 at a port the system picks, for the tests and
// benchmarks that play a peer of the bridge client.
#include <QtGlobal>

namespace testutil {

// The listening socket (close-on-exec), or -1 when it cannot be made; `port` receives
// its port.
int ListenOnLoopback(quint16& port, int backlog = 4);

} // namespace testutil
