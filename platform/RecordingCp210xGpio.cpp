/*
 * Appends each call with its device and arguments to Calls, then answers from Present and Part.
 */
#include "platform/RecordingCp210xGpio.h"

bool RecordingCp210xGpio::GetPartNumber(const QString& ttyDevice, uint8_t& partNumber) {
    Calls.append({Call::ReadPartNumber, ttyDevice, 0, 0});
    if (!Present) return false;
    partNumber = Part;
    return true;
}

bool RecordingCp210xGpio::WriteLatch(const QString& ttyDevice, uint16_t mask, uint16_t latch) {
    Calls.append({Call::WriteLatch, ttyDevice, mask, latch});
    return Present;
}
