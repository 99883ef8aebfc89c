#pragma once
// Shared set-up of the parser tests: every test starts from the state the input window
// has after its creation (both sets empty, no header, default settings).
#include "acquisition/core/Settings.h"
#include "acquisition/link/InputPump.h"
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
        ResetInputState();
        ResetSettingsToInitial();
    }

    static void UseSettings(bool mg, bool reference, double referenceO2 = 3.0, bool bonus = false) {
        ShowMg = mg;
        O2Reference = reference;
        O2ReferenceValue = referenceO2;
        BonusAllowed = bonus;
    }

    // What the input pump makes of the received bytes of one line (a CR inside them is
    // dropped, so they stay one line).
    static QString LineFromBytes(QByteArray bytes) {
        bytes.replace('\r', QByteArray());
        bytes.append('\r');
        TInputPump pump;
        QString line;
        for (const char b : bytes)
            if (pump.Assemble(static_cast<unsigned char>(b), line)) return line;
        return line;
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
