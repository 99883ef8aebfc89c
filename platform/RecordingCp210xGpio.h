#pragma once
// A CP210x GPIO that only records what it is asked, for tests of the code above it.
#include "platform/Cp210xGpio.h"

#include <QList>

class RecordingCp210xGpio : public Cp210xGpio {
public:
    struct Call {
        enum Kind { ReadPartNumber, WriteLatch } What;
        QString Device;
        uint16_t Mask = 0;
        uint16_t Latch = 0;
        bool operator==(const Call&) const = default;
    };

    // What the chip reports; GetPartNumber fails when Present is false.
    bool Present = true;
    uint8_t Part = 3;
    QList<Call> Calls;

    bool GetPartNumber(const QString& ttyDevice, uint8_t& partNumber) override;
    bool WriteLatch(const QString& ttyDevice, uint16_t mask, uint16_t latch) override;
};
