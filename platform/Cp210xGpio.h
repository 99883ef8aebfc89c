#pragma once
// The GPIO latch of a Silicon Labs CP210x USB serial chip, addressed by the serial
// device (tty) the chip provides. Every call either does what it says and returns
// true, or returns false (no such chip, no access, a failed transfer).
#include <cstdint>
#include <QString>

class Cp210xGpio {
public:
    virtual ~Cp210xGpio() = default;
    // The chip's part number (3 is a CP2103).
    virtual bool GetPartNumber(const QString& ttyDevice, uint8_t& partNumber) = 0;
    // Sets the GPIO lines selected by `mask` to the bits of `latch`.
    virtual bool WriteLatch(const QString& ttyDevice, uint16_t mask, uint16_t latch) = 0;
};
