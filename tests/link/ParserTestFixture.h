#pragma once
// Shared set-up of the parser tests: every test starts from the state the input window
// has after its creation (both sets empty, no header, default settings).
#include "acquisition/core/Settings.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"
#include "platform/Codec.h"
#include "tests/support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <QByteArray>
#include <QString>

class ParserTest : public ::testing::Test {
protected:
    void SetUp() override { ResetState(); }
    void TearDown() override { ResetState(); }

    static void ResetState() {
        MeasuredValues.Clear();
        PendingValues.Clear();
        NtColumns.fill(NtUnusedColumn);
        HeaderSeen = 0;
        DeviceType = 1;
        TicksSinceData = 0;
        ResetSettingsToInitial();
    }

    static void UseSettings(bool mg, bool reference, double referenceO2 = 3.0, bool bonus = false) {
        ShowMg = mg;
        O2Reference = reference;
        O2ReferenceValue = referenceO2;
        BonusAllowed = bonus;
    }

    // What the input pump makes of the received bytes of one line: control bytes
    // dropped, the rest read as Windows-1252.
    static QString LineFromBytes(const QByteArray& bytes) {
        QByteArray kept;
        for (char b : bytes)
            if (static_cast<unsigned char>(b) >= 32) kept.append(b);
        return FromWin1252(kept);
    }

    static void Feed(std::initializer_list<const char*> lines) {
        for (const char* line : lines)
            ParseDeviceLine(QString::fromUtf8(line));
    }

    static void ExpectChannel(const TMeasurementSet& set, int ch, bool present, double value,
                              const char* context = "") {
        EXPECT_EQ(set.Present[ch], present) << "channel " << ch << " " << context;
        EXPECT_NEAR(set.Values[ch], value, 1e-9 * std::max(1.0, std::fabs(value)))
            << "channel " << ch << " " << context;
    }

    static bool SameChannel(const TMeasurementSet& a, const TMeasurementSet& b, int ch) {
        return a.Present[ch] == b.Present[ch] &&
               (a.Values[ch] == b.Values[ch] || (std::isnan(a.Values[ch]) && std::isnan(b.Values[ch])));
    }

    static bool SameSet(const TMeasurementSet& a, const TMeasurementSet& b) {
        for (int ch = 1; ch <= ChannelCount; ++ch)
            if (!SameChannel(a, b, ch)) return false;
        return a.SampleCount == b.SampleCount;
    }
};
