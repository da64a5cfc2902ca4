/*
 * Checks small shared pieces that keep state or values for the rest of the program: the MIDI
 * traffic log, the remembered file paths and a set of constants. The log is one shared object, so
 * its test clears it before recording and again at the end. The path setters write stored values
 * too, and are all called before the first getter, so that one path overwriting another would
 * show.
 */
#include "Common/BrowserClock.h"
#include "Common/CrashReporterStrings.h"
#include "Common/EffectTypeIds.h"
#include "Common/MidiTrafficLog.h"
#include "Common/RememberedPaths.h"
#include "Common/SharedConstants.h"

#include <gtest/gtest.h>

namespace
{
TEST (MidiTrafficLog, DropsTheOldestQuarterWhenFull)
{
    auto& log = Virodad::TestHostIo::midiTrafficLog();
    log.clear();
    // One event more than 2048: the overflow drops 512 entries, a quarter of 2048, and 2049 - 512
    // leaves 1537.
    for (int i = 0; i < 2049; ++i)
        log.recordInput (juce::MidiMessage::noteOn (2, i % 128, (juce::uint8)100), "Keys", 0);
    const auto entries = log.snapshot();
    ASSERT_EQ (entries.size(), 1537u);
    EXPECT_EQ (entries.front().data1, 512 % 128); // entries 0..511 went
    // The status byte counts channels from 0, so a note-on for channel 2 is 0x90 + 1.
    EXPECT_EQ (entries.front().status, 0x91);
    EXPECT_EQ (entries.front().channel, 2);
    EXPECT_EQ (entries.front().data2, 100);
    EXPECT_EQ (entries.front().port, 1); // at least 1
    log.clear();
    EXPECT_TRUE (log.snapshot().empty());
}

TEST (RememberedPaths, EachPathKeepsItsOwnValue)
{
    Virodad::DURediv::setLastRomDirectory ("/roms");
    Virodad::DURediv::setLastSysExFile ("/a.syx");
    Virodad::ZezarEzozo::setLastProfileFile ("/p.json");
    Virodad::ZezarEzozo::setLastSysExFile ("");
    EXPECT_EQ (Virodad::DURediv::getLastRomDirectory(), "/roms");
    EXPECT_EQ (Virodad::DURediv::getLastSysExFile(), "/a.syx");
    EXPECT_EQ (Virodad::ZezarEzozo::getLastProfileFile(), "/p.json");
    EXPECT_TRUE (Virodad::ZezarEzozo::getLastSysExFile().isEmpty());
}

TEST (SharedConstants, Values)
{
    EXPECT_NEAR (TanhCurveNorm, 1.013567f, 1e-5f);
    EXPECT_NEAR (GateReleaseCurve::log2Floor, -2.643856f, 1e-5f);
    EXPECT_EQ (NordicKeyLabels::aRing, juce::String::fromUTF8 ("\xc3\x85"));
    EXPECT_EQ (chordChipSeparator.length(), 2);
    EXPECT_EQ (EffectTypeIds::AudioRouter, "audio_router");
    EXPECT_EQ (MidiEffectTypeIds::VelocityCurve, "midi_velocity_curve");
    EXPECT_EQ (ClipAutomationTargetIds::MidiCcAdd, "@midi:cc:add");
    EXPECT_EQ (CrashReporter::appName, "Virodad");
    EXPECT_TRUE (CrashReporter::appVersion.isEmpty());
}
} // namespace
