/*
 * Drives one Engine the way a host and its user would: SysEx files go in through import, blocks
 * are rendered through play, and patch names, snapshots, levels, saved state and text reports are
 * read back. The patches come from the generators in D50TestFiles.h, whose byte offsets reappear
 * here as raw indices. Control calls publish a new snapshot while the renderer may still hold an
 * older one, so several checks follow the snapshot generation and count. Test order does not
 * matter, since the fixture builds a fresh engine each time.
 */
#include "D50TestFiles.h"
#include "EngineRenderHelpers.h"

#include "instruments/durediv/DuRedivEngine.h"
#include "instruments/durediv/PatchSummary.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using namespace Virodad::DURediv;

namespace
{
struct DuRediv : ::testing::Test
{
    juce::TemporaryFile sysex {".syx"};
    Engine engine;

    // Uses the same block size of 128 that renderBlocks uses by default, so rendered blocks never
    // exceed the prepared size.
    void SetUp() override { engine.prepare (48000.0, 128); }

    // Goes through a real file because the engine loads by path. On failure the engine's message
    // is left in error.
    bool import (const Bytes& file, juce::String& error)
    {
        writeBytes (sysex.getFile(), file);
        return engine.loadSysExFile (sysex.getFile(), error);
    }

    // Event positions count from the start of this call, but the engine keeps its state between
    // calls, so a note without a note-off is still held in the next one. The real-time checker in
    // renderBlocks also fails the test if rendering allocates or locks.
    juce::AudioBuffer<float> play (int total, const std::vector<TimedEvent>& events)
    {
        return renderBlocks (engine, total, events);
    }
};

// A patch whose tones cover the summary's cases: upper named "Bright", structure 5 (S + P, ring),
// chorus Flanger 1; lower unnamed, structure 1, chorus off, P2 switched off.
Bytes summaryPatch()
{
    // The upper tone's partials start at 0 and 64 and its common block at 128; the lower tone's
    // common block is at 320 and the patch-wide block at 384. Structure codes count from 0, so 4
    // is shown as structure 5.
    auto p = makePatch ({16, 1, 4}, 4, 0); // "PAD"
    const std::uint8_t upperName[] = {2, 44, 35, 33, 34, 46}; // "Bright"
    std::copy (std::begin (upperName), std::end (upperName), p.begin() + 128);
    p[384 + 18] = 2; // split
    p[384 + 19] = 24;
    p[6] = 1;          // upper P1 saw
    p[64 + 7] = 4;     // upper P2 PCM 5
    p[128 + 42] = 2;   // Flanger 1
    p[128 + 43] = 10;
    p[128 + 44] = 20;
    p[128 + 45] = 30;
    p[320 + 42] = 5;
    p[320 + 43] = 7;
    // Byte 45 alone decides whether the chorus counts as off; the type and rate set above must not
    // bring it back.
    p[320 + 45] = 0;   // off even with a rate
    // Bit 0 switches P1 and bit 1 switches P2, so 1 leaves only P1 on, where makePatch had set 3
    // for both.
    p[320 + 46] = 1;   // lower P2 off
    return p;
}
} // namespace

TEST_F (DuRediv, ImportsSelectsAndReportsFailuresWithoutChange)
{
    EXPECT_EQ (engine.getPatchNames().size(), 1); // the engine's own patch
    EXPECT_EQ (engine.getStatusText(), "DU Rediv synth-only mode");
    const auto firstGeneration = engine.getCurrentSnapshot()->generation;

    juce::String error;
    // 32768 is 2 << 14, the address 02 00 00 in seven-bit bytes. Messages of 200 bytes do not line
    // up with the 448-byte patches, so patches have to be joined across message borders.
    ASSERT_TRUE (import (patchFile (bankImage(), 200, 32768), error)) << error;
    EXPECT_EQ (engine.getPatchNames().size(), 64);
    EXPECT_EQ (engine.getPatchNames()[1], "B");
    EXPECT_TRUE (engine.isBankLoaded());
    EXPECT_EQ (engine.getSelectedPatchIndex(), 0);
    EXPECT_EQ (engine.getCurrentSnapshot()->generation, firstGeneration + 1);
    EXPECT_FALSE (engine.getCurrentSnapshot()->isEdit);

    ASSERT_TRUE (engine.selectPatch (5, error));
    // The two values just outside the valid range 0..63. A refused selection must leave patch 5
    // selected.
    for (int bad : {-1, 64})
    {
        EXPECT_FALSE (engine.selectPatch (bad, error));
        EXPECT_EQ (error, "The selected DU Rediv patch is unavailable.");
    }
    EXPECT_EQ (engine.getSelectedPatchIndex(), 5);

    // The checksum is shifted by 3, so the message is well formed but must be refused without
    // touching the loaded bank.
    EXPECT_FALSE (import (dt1 (0, {1}, 0, 3), error));
    EXPECT_EQ (error, "D-50 DT1 checksum mismatch");
    EXPECT_FALSE (engine.loadSysExFile (juce::File ("/nonexistent/x.syx"), error));
    EXPECT_EQ (error, "Could not read the selected SysEx file.");
    EXPECT_EQ (engine.getPatchNames().size(), 64);
    EXPECT_EQ (engine.getSelectedPatchIndex(), 5);

    // Address 0 holds the temporary patch, so this import replaces the 64 patches with a single
    // one and the bank flag is cleared.
    ASSERT_TRUE (import (patchFile (makePatch()), error));
    EXPECT_EQ (engine.getPatchNames().size(), 1);
    EXPECT_FALSE (engine.isBankLoaded());
}

TEST_F (DuRediv, EditsPublishWithTheSameGenerationAndRetireTheRest)
{
    const auto g = engine.getCurrentSnapshot()->generation;
    // Balances are limited to 0..100, so 120 becomes 100 and -5 becomes 0.
    engine.setBalances (120, -5, 50);
    EXPECT_EQ (engine.getBalances(), (std::array<int, 3> {100, 0, 50}));
    engine.setPartialsOn (false, true, false, false);
    const auto p = engine.getSelectedPatch();
    // Byte 174 is 128 + 46 and byte 366 is 320 + 46, the partial switches of the upper and lower
    // tone. The raw bytes and the decoded common block must agree after an edit.
    EXPECT_EQ (p.raw[174], 2);
    EXPECT_EQ (p.raw[366], 0);
    EXPECT_EQ (p.upper.common[46], 2);
    // An edit keeps the generation and is marked by isEdit instead, which tells it apart from a
    // newly selected patch.
    EXPECT_EQ (engine.getCurrentSnapshot()->generation, g);
    EXPECT_TRUE (engine.getCurrentSnapshot()->isEdit);
    EXPECT_LE (engine.getSnapshotCount(), 2u);

    play (256, {}); // the renderer holds the current snapshot
    // Kept only to compare addresses later; the engine owns the snapshot and may retire it.
    const auto* held = engine.getCurrentSnapshot();
    juce::String error;
    // Selecting the patch that is already selected still raises the generation by one. The two
    // edits after it do not, hence g + 1 below.
    engine.selectPatch (0, error);
    engine.setBalances (10, 10, 10);
    engine.setBalances (20, 20, 20);
    // Three snapshots were published since the last render, yet only the last of them remains
    // beside the one the renderer holds.
    EXPECT_EQ (engine.getSnapshotCount(), 2u); // the newest and the renderer's
    EXPECT_NE (engine.getCurrentSnapshot(), held);
    EXPECT_EQ (engine.getCurrentSnapshot()->generation, g + 1);

    engine.setDiagnosticGainDb (2, 45.0f);
    EXPECT_EQ (engine.getDiagnosticGainDb (2), 30.0f);
    // Only indices 0 to 3 name a partial. A write to 7 must be harmless, and a read of -1 gives 0
    // dB.
    engine.setDiagnosticGainDb (7, 3.0f);
    EXPECT_EQ (engine.getDiagnosticGainDb (-1), 0.0f);

    auto library = std::make_shared<PcmLibrary>();
    library->samples.assign (PcmLibrary::sampleCount, 0.0f);
    engine.setPcmLibrary (library, juce::File ("/roms"));
    EXPECT_EQ (engine.getStatusText(), "Development ROMs loaded");
    // Installing a library raises the generation just as a selection does.
    EXPECT_EQ (engine.getCurrentSnapshot()->generation, g + 2);
    EXPECT_EQ (engine.getRomDirectory(), juce::File ("/roms"));
}

TEST_F (DuRediv, PlaysNotesAndShowsPartialLevels)
{
    // The note is released at 6000, and the last 2400 of the 38400 samples must have faded to near
    // silence.
    auto out = play (38400, {{0, on (60)}, {6000, off (60)}});
    EXPECT_GT (out.getMagnitude (0, 0, 4800), 0.01f);
    EXPECT_LT (out.getMagnitude (0, 36000, 2400), 1e-4f);
    for (int i = 0; i < 38400; ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
    // A single block with the note still held, so the levels read next belong to a sounding note.
    play (128, {{0, on (64)}});
    const auto levels = engine.getPartialLevels();
    EXPECT_GT (levels[0], 0.0f); // whole mode: upper partials
    EXPECT_EQ (levels[2], 0.0f);

    engine.masterLevelDb = -60.0f;
    // -60 dB is a factor of 0.001. The peak covers the call from its first sample, so a slow slide
    // down from 0 dB could fail the limit.
    EXPECT_LT (play (1280, {{0, on (67)}}).getMagnitude (0, 0, 1280), 0.01f);
}

TEST_F (DuRediv, PcmPartialsPlayFromTheLibrary)
{
    juce::String error;
    auto patch = makePatch ({1}, 5, 0); // upper P + P
    ASSERT_TRUE (import (patchFile (patch), error)) << error;
    EXPECT_LT (play (2400, {{0, on (60)}}).getMagnitude (0, 0, 2400), 1e-6f); // no ROMs: silent
    auto library = std::make_shared<PcmLibrary>();
    library->samples.resize (PcmLibrary::sampleCount);
    // A sine with a period of about 126 samples. The 2048-sample loop does not hold a whole number
    // of periods, which is fine because only loudness is checked.
    for (size_t i = 0; i < library->samples.size(); ++i)
        library->samples[i] = (float)std::sin ((double)i * 0.05);
    for (int i = 0; i < 100; ++i)
        library->waveforms[(size_t)i] = {i + 1, true, 0, 2048};
    engine.setPcmLibrary (library, {});
    EXPECT_GT (play (2400, {{0, on (60)}}).getMagnitude (0, 0, 2400), 0.01f);
}

TEST_F (DuRediv, StateRestoresBankEditsAndMix)
{
    juce::String error;
    ASSERT_TRUE (import (patchFile (bankImage(), 448, 32768), error));
    engine.selectPatch (3, error);
    engine.setBalances (70, 20, 80);
    engine.setPartialsOn (true, false, true, true);
    engine.ringModMode = 3;
    engine.masterLevelDb = -6.0f;
    engine.setDiagnosticGainDb (1, -12.0f);
    engine.reverbBypassed = true;
    // The round trip through JSON text shows that the state survives being saved, not just being
    // handed over in memory.
    const auto state = juce::JSON::parse (juce::JSON::toString (engine.getState()));

    Engine restored;
    // This engine was never prepared, so restoring must not depend on prepare having run.
    restored.setState (state);
    EXPECT_EQ (restored.getPatchNames().size(), 64);
    EXPECT_EQ (restored.getSelectedPatchIndex(), 3);
    EXPECT_EQ (restored.getBalances(), (std::array<int, 3> {70, 20, 80}));
    EXPECT_EQ (restored.getPartialsOn(), (std::array<bool, 4> {true, false, true, true}));
    EXPECT_EQ (restored.ringModMode.load(), 3);
    EXPECT_EQ (restored.masterLevelDb.load(), -6.0f);
    EXPECT_EQ (restored.getDiagnosticGainDb (1), -12.0f);
    EXPECT_TRUE (restored.reverbBypassed.load());
    EXPECT_TRUE (restored.isBankLoaded());

    // An unreadable bank, a bank of the wrong type with a selection beyond the single patch, a
    // root that is not an object, and a level above the 6 dB limit. Each must leave a usable
    // engine with its one own patch selected.
    for (const char* damaged : {"{\"bank\": \"!!!\"}", "{\"bank\": 5, \"selectedPatch\": 9}", "[1,2]", "{\"masterLevelDb\": 99}"})
    {
        Engine e;
        e.setState (juce::JSON::parse (damaged));
        EXPECT_EQ (e.getPatchNames().size(), 1) << damaged;
        EXPECT_EQ (e.getSelectedPatchIndex(), 0);
        EXPECT_LE (e.masterLevelDb.load(), 6.0f);
    }
}

TEST_F (DuRediv, SummaryAndDebugReportOfAGeneratedPatch)
{
    juce::String error;
    ASSERT_TRUE (import (patchFile (summaryPatch()), error)) << error;
    auto lines = buildSummary (&engine);
    ASSERT_EQ (lines.size(), 11u);
    const char* expected[] = {"Key mode: Split C3 (2)",
                              "Upper - Bright",
                              "Structure 5 - Ring",
                              "Chorus: Flanger 1  10/20/30",
                              "P1  Saw",
                              "P2  PCM 5 - ROMs required",
                              "Lower",
                              "Structure 1 - Mix",
                              "Chorus: Off",
                              "P1  Square",
                              "P2  Square (Muted)"};
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ (lines[i].text, expected[i]) << i;
    EXPECT_TRUE (lines[1].isHeader && lines[6].isHeader);
    // Muted has three separate causes here: a PCM partial without ROMs, a chorus that is off and a
    // partial that is switched off.
    EXPECT_TRUE (lines[5].isMuted && lines[8].isMuted && lines[10].isMuted);
    EXPECT_FALSE (lines[4].isMuted || lines[3].isMuted);
    EXPECT_EQ (lines[2].indent, 1);

    // -3.25 is exact in binary and lies halfway between two one-decimal values; the report is
    // expected to show -3.2.
    engine.setDiagnosticGainDb (1, -3.25f);
    engine.chorusBypassed = true;
    const auto report = buildDebugReport (&engine, partialGeneratorName (engine.partialGenerator),
                                          ringModModeName (engine.ringModMode), lines);
    // The partial switches and the summary's muted marks are independent: upper P2 reads on
    // although its summary line is muted for lack of ROMs. Each indent level adds two spaces.
    EXPECT_EQ (report, "DU Rediv debug\n"
                       "patch: PAD (slot 1)\n"
                       "osc: Classic   ring: Clean   master: 0.0 dB\n"
                       "gain knobs:  upper P1 0.0 dB  upper P2 -3.2 dB  lower P1 0.0 dB  lower P2 0.0 dB\n"
                       "partials on:  upper P1 on  upper P2 on  lower P1 on  lower P2 OFF\n"
                       "bypass: chorus BYPASSED   reverb active\n"
                       "--- patch summary ---\n"
                       "Key mode: Split C3 (2)\n"
                       "Upper - Bright\n"
                       "  Structure 5 - Ring\n"
                       "  Chorus: Flanger 1  10/20/30\n"
                       "  P1  Saw\n"
                       "  P2  PCM 5 - ROMs required   [muted]\n"
                       "Lower\n"
                       "  Structure 1 - Mix\n"
                       "  Chorus: Off   [muted]\n"
                       "  P1  Square\n"
                       "  P2  Square (Muted)   [muted]\n");
    EXPECT_EQ (buildDebugReport (nullptr, {}, {}, {}), "DU Rediv debug\n(no engine)\n");
    EXPECT_TRUE (buildSummary (nullptr).empty());

    // The library holds no samples, so the summary depends on a library being installed, not on
    // its content.
    auto library = std::make_shared<PcmLibrary>();
    engine.setPcmLibrary (library, {});
    // The lines are plain copies of text and flags, so they have to be built again to show the
    // change.
    lines = buildSummary (&engine);
    EXPECT_EQ (lines[5].text, "P2  PCM 5");
    EXPECT_FALSE (lines[5].isMuted);

    Patch p;
    // Type code 12 must still get a name, and a balance of 1 is enough to count as on even with
    // rate and depth at 0.
    p.upper.common[42] = 12;
    p.upper.common[45] = 1;
    EXPECT_EQ (describeChorus (p.upper), "Chorus: Dimension  0/0/1");
    p.keyMode = 4;
    EXPECT_EQ (describeKeyMode (p), "Key mode: Dual (4)");
}
