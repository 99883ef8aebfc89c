// RN4020 scan replies of any content: the device list holds one name for each MAC, and
// a list the module could have sent reads back device for device.
#include "acquisition/link/BleAdapter.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = QString::fromLatin1(fuzz::Bytes(data, size));
    QStringList names, macs;
    const int count = TFormDongle::ParseScanList(reply + QStringLiteral("E,"), names, macs);
    fuzz::Check(count == names.size() && count == macs.size(), "one name for each MAC");
    for (const QString& mac : macs)
        fuzz::Check(mac.size() > 3 && !mac.contains(u','), "a MAC is one whole field", mac);

    // The same bytes read as the names of devices in a reply the module could send.
    const QStringList parts = reply.split(u'\n');
    QString wellFormed = QStringLiteral("AOK\r\n"); // the module confirms the scan first
    QStringList expected;
    for (int i = 0; i < parts.size() && i < 16; ++i) {
        QString name;
        for (const QChar c : parts[i])
            if (c.isLetterOrNumber()) name.append(c);
        if (name.isEmpty()) name = QStringLiteral("X");
        const QString mac = QStringLiteral("00195D2B%1").arg(i, 4, 10, QChar(u'0'));
        wellFormed += mac + QStringLiteral(",0,") + name + QStringLiteral(",FFEE,-4A\r\n");
        expected << name;
    }
    names.clear();
    macs.clear();
    fuzz::Check(TFormDongle::ParseScanList(wellFormed + QStringLiteral("E,"), names, macs) ==
                        expected.size() &&
                    names == expected,
                "a well-formed list reads back", wellFormed);
    return 0;
}
