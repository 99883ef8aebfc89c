// The input pump's bridge states, one step at a time, against a client that answers
// from the test's table instead of a running bridge.
#include "acquisition/core/Settings.h"
#include "acquisition/link/BridgeConnection.h"
#include "acquisition/link/InputPump.h"
#include "acquisition/link/InputState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// These texts are compared with what pump.Inform passes on.
const QString NoDevice = QString::fromUtf8("Kann kein Gerät über den Bluetooth Server verbinden");
const QString Choose = QString::fromUtf8("Bitte Gerät auswählen.");
// TableBridge throws exactly this text, so messages equal to {Lost} marks a step in which a
// request failed.
const QString Lost = QStringLiteral("Bluetooth Server: Verbindung beendet");

// What each request does: answers as told, or raises BridgeError when its name is in Fail.
class TableBridge : public BridgeConnection {
public:
    // Connected is set by a successful ConnectBridge and cleared by DisconnectBridge, StopBridge
    // and any failing request.
    bool Connected = false;
    bool StartOk = true;
    bool ConnectOk = true;
    QStringList Devices;
    bool Selected = false;
    bool DataOk = true;
    QString Data;
    QStringList Fail;
    QStringList Calls;

    bool IsConnected() const override { return Connected; }
    // ConnectOk false returns false without connecting. The "already connected" row shows that the
    // pump then ends bridge mode quietly.
    bool ConnectBridge(const QString&, int) override {
        call("ConnectBridge");
        if (ConnectOk) Connected = true;
        return ConnectOk;
    }
    bool StartScan() override { return call("StartScan"); }
    // The devices are appended, and the result is true only when there is at least one device.
    bool QueryDevices(QStringList& devices) override {
        call("QueryDevices");
        devices += Devices;
        return !Devices.isEmpty();
    }
    bool GetData(QString& line) override {
        call("GetData");
        if (DataOk) line = Data;
        return DataOk;
    }
    // The label is recorded with the request, and Fail matches on the text before '|', so Fail
    // {"SetDevice"} catches any label.
    bool SetDevice(QString& label) override { return call("SetDevice|" + label); }
    bool GetSelection() override {
        call("GetSelection");
        return Selected;
    }
    // Connected is cleared before call, so even a failing disconnect leaves the bridge counted as
    // down.
    bool DisconnectBridge() override {
        Connected = false;
        return call("DisconnectBridge");
    }
    bool StartBridge() override {
        call("StartBridge");
        return StartOk;
    }
    bool StopBridge() override {
        call("StopBridge");
        Connected = false;
        return false;
    }

private:
    // A failing request is still recorded in Calls before it throws.
    bool call(const QString& what) {
        Calls << what;
        if (Fail.contains(what.section('|', 0, 0))) {
            Connected = false;
            throw BridgeError(Lost);
        }
        return true;
    }
};

struct Row {
    const char* What;
    int From;                              // the state the step starts in
    std::function<void(TableBridge&)> Set; // the answers of this step
    int TicksBefore;                       // BridgeTicks before the step
    qint64 MsSinceConnect;                 // for the connect's retries
    bool Choice;                           // the user's choice instead of a tick
    // Zero is never a bridge state, so it marks that the step ended bridge mode.
    int Next;                              // the state after the step, 0: bridge mode ended
    QStringList Calls;                     // what the step asked the bridge
    QStringList Messages;                  // what the user is told
};

// The pump reads clock through Clock, so the connect retries see whatever time the row sets. ended
// counts BridgeEnded calls.
struct BridgeStates : ::testing::Test {
    TableBridge bridge;
    TInputPump pump;
    QStringList messages;
    QList<QStringList> listed;
    int ended = 0;
    qint64 clock = 0;

    // The rows write the shared globals DeviceType, MeasuredValues and TicksSinceData, so input
    // state is reset before each test.
    void SetUp() override {
        ResetInputState();
        pump.SetBridge(&bridge);
        pump.Clock = [this] { return clock; };
        pump.Inform = [this](const QString& t) { messages << t; };
        pump.BridgeDevicesListed = [this](const QStringList& d) { listed << d; };
        pump.BridgeEnded = [this] { ++ended; };
    }
    // Walks the usual way to `state`: start, connect, scan, and one device (8) or two (4, 5).
    void Reach(int state) {
        pump.StartBridgeMode();
        const int route[] = {TInputPump::BridgeRestart, TInputPump::BridgeStart, TInputPump::BridgeConnect,
                             TInputPump::BridgeScan, TInputPump::BridgeQuery};
        for (int s : route) {
            ASSERT_EQ(pump.BridgeState(), s);
            if (s == state) return;
            pump.Tick();
        }
        if (state == TInputPump::BridgeQuery) return;
        bridge.Devices = state == TInputPump::BridgeData ? QStringList{"KRVX-2400"}
                                                         : QStringList{"KRVX-2400", "KRVX-2401"};
        pump.Tick();
        // Clearing the devices keeps later ticks from finding them again.
        bridge.Devices.clear();
        if (state == TInputPump::BridgeAwaitSelection) pump.ChooseBridgeDevice("KRVX-2401");
        ASSERT_EQ(pump.BridgeState(), state);
        ASSERT_TRUE(pump.BridgeActive());
    }
};

TEST_F(BridgeStates, EveryStateRepliesAndTimeOuts) {
    using P = TInputPump;
    const auto none = [](TableBridge&) {};
    // Every ending of bridge mode disconnects first and then stops the bridge.
    const QStringList ending{"DisconnectBridge", "StopBridge"};
    const Row rows[] = {
        {"restart ends a bridge that still runs",
         P::BridgeRestart,
         none,
         0,
         0,
         false,
         P::BridgeStart,
         ending,
         {}},
        {"the bridge starts", P::BridgeStart, none, 0, 0, false, P::BridgeConnect, {"StartBridge"}, {}},
        // The start itself has shown why.
        {"the bridge does not start",
         P::BridgeStart,
         [](TableBridge& b) { b.StartOk = false; },
         0,
         0,
         false,
         0,
         {"StartBridge"},
         {}},
        {"connected", P::BridgeConnect, none, 0, 0, false, P::BridgeScan, {"ConnectBridge"}, {}},
        {"already connected",
         P::BridgeConnect,
         [](TableBridge& b) { b.ConnectOk = false; },
         0,
         0,
         false,
         0,
         {"ConnectBridge"},
         {}},
        {"refused while the bridge comes up",
         P::BridgeConnect,
         [](TableBridge& b) { b.Fail = {"ConnectBridge"}; },
         0,
         P::BridgeConnectLimitMs - 100,
         false,
         P::BridgeConnect,
         {"ConnectBridge"},
         {}},
        {"refused for too long",
         P::BridgeConnect,
         [](TableBridge& b) { b.Fail = {"ConnectBridge"}; },
         0,
         P::BridgeConnectLimitMs,
         false,
         0,
         QStringList{"ConnectBridge"} + ending,
         {Lost}},
        {"scan asked", P::BridgeScan, none, 30, 0, false, P::BridgeQuery, {"StartScan"}, {}},
        {"scan fails",
         P::BridgeScan,
         [](TableBridge& b) { b.Fail = {"StartScan"}; },
         0,
         0,
         false,
         0,
         QStringList{"StartScan"} + ending,
         {Lost}},
        {"one device",
         P::BridgeQuery,
         [](TableBridge& b) { b.Devices = {"KRVX-2400"}; },
         0,
         0,
         false,
         P::BridgeData,
         {"QueryDevices"},
         {}},
        {"several devices",
         P::BridgeQuery,
         [](TableBridge& b) {
             // Two devices leave the choice to the user, who is told Choose and gets the whole
             // list through BridgeDevicesListed.
             b.Devices = {"KRVX-2400", "KRVX-2401"};
         },
         0,
         0,
         false,
         P::BridgeChoose,
         {"QueryDevices"},
         {Choose}},
        {"no device yet",
         P::BridgeQuery,
         none,
         P::BridgeTimeoutTicks - 1,
         0,
         false,
         P::BridgeQuery,
         {"QueryDevices"},
         {}},
        {"no device in time",
         P::BridgeQuery,
         none,
         P::BridgeTimeoutTicks,
         0,
         false,
         0,
         QStringList{"QueryDevices"} + ending,
         {NoDevice}},
        {"a broken device list",
         P::BridgeQuery,
         [](TableBridge& b) { b.Fail = {"QueryDevices"}; },
         0,
         0,
         false,
         0,
         QStringList{"QueryDevices"} + ending,
         {Lost}},
        {"waiting for the choice, without a time-out",
         P::BridgeChoose,
         none,
         500,
         0,
         false,
         P::BridgeChoose,
         {},
         {}},
        {"the user's choice",
         P::BridgeChoose,
         none,
         500,
         0,
         true,
         P::BridgeAwaitSelection,
         {"SetDevice|KRVX-2401"},
         {}},
        {"the choice fails",
         P::BridgeChoose,
         [](TableBridge& b) { b.Fail = {"SetDevice"}; },
         0,
         0,
         true,
         0,
         QStringList{"SetDevice|KRVX-2401"} + ending,
         {Lost}},
        {"a choice outside the wait",
         P::BridgeAwaitSelection,
         none,
         0,
         0,
         true,
         P::BridgeAwaitSelection,
         {},
         {}},
        {"selection ready",
         P::BridgeAwaitSelection,
         [](TableBridge& b) { b.Selected = true; },
         0,
         0,
         false,
         P::BridgeData,
         {"GetSelection"},
         {}},
        {"selection not yet",
         P::BridgeAwaitSelection,
         none,
         P::BridgeTimeoutTicks - 1,
         0,
         false,
         P::BridgeAwaitSelection,
         {"GetSelection"},
         {}},
        {"selection not in time",
         P::BridgeAwaitSelection,
         none,
         P::BridgeTimeoutTicks,
         0,
         false,
         0,
         QStringList{"GetSelection"} + ending,
         {NoDevice}},
        {"selection fails",
         P::BridgeAwaitSelection,
         [](TableBridge& b) { b.Fail = {"GetSelection"}; },
         0,
         0,
         false,
         0,
         QStringList{"GetSelection"} + ending,
         {Lost}},
        {"a data line",
         P::BridgeData,
         [](TableBridge& b) { b.Data = "051G 20.9 "; },
         0,
         0,
         false,
         P::BridgeData,
         {"GetData"},
         {}},
        {"the bridge goes away",
         P::BridgeData,
         [](TableBridge& b) { b.Fail = {"GetData"}; },
         0,
         0,
         false,
         0,
         QStringList{"GetData"} + ending,
         {Lost}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.What);
        // The pump keeps a pointer to bridge, so resetting the object in place gives the next row
        // a fresh table without calling SetBridge again.
        bridge = TableBridge();
        pump.StopBridgeMode();
        ResetInputState();
        messages.clear();
        listed.clear();
        ended = 0;
        clock = 0;
        Reach(r.From);
        if (HasFatalFailure()) return;
        // Reach itself may have told the user something (Choose) or listed devices, and that must
        // not count for this step.
        messages.clear();
        listed.clear();
        // Values the analyser sent before this step.
        DeviceType = TDeviceType::VX2400;
        MeasuredValues.Values[chO2] = 18.5;
        MeasuredValues.Present[chO2] = true;
        TicksSinceData = 3;
        r.Set(bridge);
        // Set only changes fields, so clearing here drops only the calls made by Reach.
        bridge.Calls.clear();
        pump.SetBridgeTicks(r.TicksBefore);
        // Reach ran at clock 0, so this value is the time elapsed since the connect began,
        // compared with BridgeConnectLimitMs.
        clock = r.MsSinceConnect;
        if (r.Choice)
            pump.ChooseBridgeDevice("KRVX-2401");
        else
            pump.Tick();
        EXPECT_EQ(bridge.Calls, r.Calls);
        EXPECT_EQ(messages, r.Messages);
        if (r.Next == 0) {
            EXPECT_FALSE(pump.BridgeActive());
            EXPECT_EQ(pump.Mode(), TInputMode::Serial);
            // BridgeEnded fires only for endings the user is told about. A failed start or an
            // "already connected" result ends bridge mode without it.
            EXPECT_EQ(ended, r.Messages.isEmpty() ? 0 : 1);
        } else {
            EXPECT_TRUE(pump.BridgeActive());
            EXPECT_EQ(pump.BridgeState(), r.Next);
            EXPECT_EQ(ended, 0);
        }
        // A lost bridge leaves no value behind that it did not measure; the rest keep theirs.
        const bool lost = r.Messages == QStringList{Lost};
        EXPECT_EQ(MeasuredValues.Present[chO2], !lost);
        if (lost) {
            EXPECT_EQ(TicksSinceData, DataTimeoutTicks);
        }
        // Only the "a data line" row gets here: "051G 20.9 " must set O2 to 20.9 and restart the
        // data count.
        if (r.From == P::BridgeData && !lost) {
            EXPECT_DOUBLE_EQ(MeasuredValues.Values[chO2], 20.9);
            EXPECT_EQ(TicksSinceData, 0);
        }
        // A single device is listed once and used directly, with DeviceType VX2400 after the step.
        if (r.Next == P::BridgeData && r.From == P::BridgeQuery) {
            EXPECT_EQ(listed, QList<QStringList>{{"KRVX-2400"}});
            EXPECT_EQ(DeviceType, TDeviceType::VX2400);
        }
        if (r.Next == P::BridgeChoose && r.From == P::BridgeQuery) {
            EXPECT_EQ(listed, (QList<QStringList>{{"KRVX-2400", "KRVX-2401"}}));
        }
    }
}

// Twenty ticks after the first failure still produce one message and one ending, and the link
// counts as down.
TEST_F(BridgeStates, AFailureIsSaidOnceAndThePumpGoesOn) {
    Reach(TInputPump::BridgeData);
    bridge.Fail = {"GetData"};
    for (int i = 0; i < 20; ++i)
        pump.Tick();
    EXPECT_EQ(messages, QStringList{Lost});
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(pump.LinkUp());
    // Bridge mode on again starts over at state 1.
    bridge.Fail.clear();
    // Reach calls StartBridgeMode again. This call checks first that a new start returns to
    // BridgeRestart and not to where the failure left off.
    pump.StartBridgeMode();
    EXPECT_EQ(pump.BridgeState(), TInputPump::BridgeRestart);
    Reach(TInputPump::BridgeData);
    EXPECT_TRUE(pump.LinkUp());
}

} // namespace
