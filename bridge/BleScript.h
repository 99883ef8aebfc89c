#pragma once
// The script of the scripted MLDP peripheral, one directive a line ("#" starts a
// comment). Read afresh whenever the peripheral looks at it, so a test can append
// events while the bridge runs.
//
//   radio off                   no radio: the manager is not connected
//   discovery fail              a scan cannot start
//   device <name> <kind>        a device that every scan finds, in script order;
//                               kind: mldp (offers the MLDP service), plain (another
//                               service only), unreachable (never connects), gated
//                               (MLDP, its open completes at the event "complete")
//   complete                    event: the pending gated open completes
//   notify <text>               event: one notification of the open device
//   readerror <status>          event: a failed notification with that status
//   disconnect                  event: the open device disconnects
//
// Names and texts take the escapes \r \n \t \\ \s (blank) and \xHH (one byte).
// Events are carried out once each, in order, while they apply: "complete" while a
// gated open is pending, the others while a device is open.
#include <QByteArray>
#include <QList>
#include <QString>

class BleScript {
public:
    enum class Kind { Mldp, Plain, Unreachable, Gated };
    struct Device {
        QString Name;
        Kind DeviceKind = Kind::Mldp;
    };
    enum class EventType { Complete, Notify, ReadError, Disconnect };
    struct Event {
        EventType Type = EventType::Notify;
        QByteArray Data;
        int Status = 0;
    };

    static BleScript Load(const QString& path);
    static QByteArray Unescape(const QString& text);

    bool RadioOff = false;
    bool DiscoveryFails = false;
    QList<Device> Devices;
    QList<Event> Events;
};
