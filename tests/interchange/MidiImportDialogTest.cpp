/*
 * Drives MidiImportDialog through its rows and controls, first as a bare component and then in a
 * real window. The constructor turns track summaries, instrument options and a tempo into rows
 * with a suggested instrument. Picks and clicks change those rows, and the Import button collects
 * the selected ones into a Result for onImport. In a window the message loop has to run between a
 * click and its effect.
 */
#include "interchange/midi/MidiImportDialog.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialog.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Channel 0 ties the track to no single channel and program -1 means none. Channel 10 sets the
// drum flag, as General MIDI reserves it for percussion.
Virodad::MidiTrackInfo track (int index, int notes, const juce::String& name = {}, int channel = 0, int program = -1)
{
    Virodad::MidiTrackInfo t;
    t.trackIndex = index;
    t.noteCount = notes;
    t.name = name;
    t.channel = channel;
    t.program = program;
    t.dominantChannel = channel;
    t.isDrum = channel == 10;
    return t;
}

// Kind 2 is a built-in instrument known by its id, kind 1 a plugin known by path and index. The
// plugin's index 4 differs from its place in this list, so mixing up the two would show.
std::vector<MidiImportDialog::InstrumentOption> options()
{
    return { { 2, "Synth", {}, "synth", 0 }, { 2, "Drums", {}, "drums", 0 }, { 2, "Sub", {}, "sub", 0 },
             { 1, "Test Synth", "/plugins/TestSynth.vst3", {}, 4 } };
}

// Resets the shared palette before each test and closes leftover dialogs after it, so that
// lastOpened cannot find a window from an earlier test.
class MidiImportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
    }
    void TearDown() override { DialogTest::closeAll(); }
};
} // namespace

TEST_F (MidiImportDialogTest, SizesLabelsTempoAndSuggestions)
{
    {
        MidiImportDialog d ({ track (1, 8) }, options(), 120.0);
        EXPECT_EQ (d.getWidth(), 480);
        EXPECT_EQ (d.getHeight(), 306);
        EXPECT_EQ (d.listHeight, 80);
        ASSERT_EQ (d.rows.size(), 1u);
        // Unnamed tracks are numbered from 1, so trackIndex 1 reads Track 2.
        EXPECT_EQ (d.rows[0].label, "Track 2 (8 notes)");
        EXPECT_EQ (d.tempoBox.getButtonText(), "Use MIDI tempo (120 BPM)");
        EXPECT_TRUE (d.tempoBox.getToggleState());
        EXPECT_TRUE (d.newProjectBox.getToggleState());
        EXPECT_FALSE (d.singleTrackBox.getToggleState());
        EXPECT_EQ (d.rows[0].builtInId, "synth") << "the fallback";
    }
    {
        MidiImportDialog d ({ track (0, 3) }, options(), 98.5);
        EXPECT_EQ (d.tempoBox.getButtonText(), "Use MIDI tempo (98.5 BPM)");
    }
    {
        MidiImportDialog d ({ track (0, 3) }, options(), 0.0);
        EXPECT_EQ (d.tempoBox.getButtonText(), "Use MIDI tempo");
        // Tempo 0 means there is none to use: the label loses its number and the box is off and
        // disabled.
        EXPECT_FALSE (d.tempoBox.getToggleState());
        EXPECT_FALSE (d.tempoBox.isEnabled());
    }
    {
        std::vector<Virodad::MidiTrackInfo> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.push_back (track (i, i + 1, "Bass " + juce::String (i)));
        twelve.push_back (track (12, 0, "Silent"));
        // Shares trackIndex 0 with the first bass entry, as two channels of one split track do;
        // each entry still gets its own row.
        twelve.push_back (track (0, 5, {}, 10));
        MidiImportDialog d (twelve, options(), 120.0);
        EXPECT_EQ (d.rows.size(), 13u) << "the silent track is not offered";
        // Thirteen rows of 26 pixels need 338, but the dialog grows by just 182, from 306 to 488,
        // so the list has to scroll.
        EXPECT_EQ (d.getHeight(), 488);
        EXPECT_EQ (d.rows[0].builtInId, "sub");
        const auto& drums = d.rows.back();
        EXPECT_EQ (drums.label, "Drums (5 notes)");
        EXPECT_EQ (drums.builtInId, "drums");
        EXPECT_EQ (d.instrumentButtons.back()->getTooltip(), "Percussion (MIDI channel 10)");
        EXPECT_TRUE (d.viewport.isVerticalScrollBarShown());
    }
    {
        // Program 0 is a real program, unlike -1, so the tooltip names it even with no instrument
        // to suggest.
        MidiImportDialog d ({ track (0, 3, {}, 0, 0) }, {}, 120.0);
        EXPECT_EQ (d.instrumentButtons[0]->getButtonText(), "(None)") << "no built-in options";
        EXPECT_EQ (d.instrumentButtons[0]->getTooltip(), "MIDI program: Acoustic Grand Piano");
    }
}

TEST_F (MidiImportDialogTest, SingleTrackEnablesOnlyTheFirstSelectedButton)
{
    MidiImportDialog d ({ track (0, 1), track (1, 1), track (2, 1), track (3, 1), track (4, 1) }, options(), 0.0);
    d.setAllSelected (false);
    d.rows[1].selected = d.rows[3].selected = true;
    // dontSendNotification keeps the box's listeners from running, and the rows were set directly,
    // so the buttons must be refreshed by hand.
    d.singleTrackBox.setToggleState (true, juce::dontSendNotification);
    d.refreshInstrumentButtonStates();
    std::vector<bool> enabled;
    for (auto& b : d.instrumentButtons)
        enabled.push_back (b->isEnabled());
    EXPECT_EQ (enabled, (std::vector<bool> { false, true, false, false, false }));

    // A click on row 2 clears it: row 4's button takes over.
    d.setBounds (0, 0, 480, d.getHeight());
    auto& list = d.listContent;
    // Rows are 26 pixels high, so y = 36 lies in the second row, index 1.
    list.mouseDown (VirodadTest::mouseEventOn (list, { 100.0f, 26.0f + 10.0f }));
    EXPECT_FALSE (d.rows[1].selected);
    EXPECT_FALSE (d.instrumentButtons[1]->isEnabled());
    EXPECT_TRUE (d.instrumentButtons[3]->isEnabled());
}

TEST_F (MidiImportDialogTest, PickedInstrumentsAndKindZero)
{
    MidiImportDialog d ({ track (0, 4) }, options(), 0.0);
    d.applyPickedInstrument (0, { 1, "Test Synth", "/plugins/TestSynth.vst3", {}, 4 });
    EXPECT_EQ (d.rows[0].kind, 1);
    EXPECT_EQ (d.rows[0].pluginIndex, 4);
    EXPECT_EQ (d.instrumentButtons[0]->getButtonText(), "Test Synth");
    // Kind 0 is ignored and the earlier plugin pick stays.
    d.applyPickedInstrument (0, { 0, "Nothing", {}, {}, 0 });
    EXPECT_EQ (d.rows[0].displayName, "Test Synth");
    // There is one row, so index 7 matches none; the test shows just that the call returns.
    d.applyPickedInstrument (7, { 2, "Sub", {}, "sub", 0 });
}

TEST_F (MidiImportDialogTest, ImportCancelAndEmptySelectionInAWindow)
{
    if (! VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    std::optional<MidiImportDialog::Result> got;
    const auto open = [&]
    {
        auto d = std::make_unique<MidiImportDialog> (std::vector<Virodad::MidiTrackInfo> { track (0, 12, "Bass"), track (1, 40, {}, 0, 80),
                                                                                         track (0, 5, {}, 10) },
                                                     options(), 128.0);
        // The raw pointer still works after the move, since the same object changes owner, but not
        // once the dialog has closed.
        auto* raw = d.get();
        raw->onImport = [&] (const MidiImportDialog::Result& r) { got = r; };
        Virodad::ThemedDialog::launchWindow (std::move (d), "Import MIDI", false, nullptr);
        return raw;
    };

    auto* d = open();
    DialogTest::saveScreenshot (*d->getTopLevelComponent(), "midi-import-dialog");
    // triggerClick posts the click to the message queue, so nothing happens until messages are
    // pumped.
    d->noneButton.triggerClick();
    VirodadTest::pumpMessages (30);
    d->importButton.triggerClick();
    VirodadTest::pumpMessages (30);
    EXPECT_FALSE (got.has_value());
    EXPECT_NE (DialogTest::lastOpened<MidiImportDialog>(), nullptr) << "nothing selected: the dialog stays open";

    // Results follow row order: row 1 comes first with synth, then the channel 10 row with drums.
    d->rows[1].selected = true;
    d->rows[2].selected = true;
    d->importButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([&] { return got.has_value(); }, 3000);
    ASSERT_TRUE (got.has_value());
    ASSERT_EQ (got->tracks.size(), 2u);
    EXPECT_EQ (got->tracks[0].track.trackIndex, 1);
    EXPECT_EQ (got->tracks[0].builtInId, "synth");
    EXPECT_EQ (got->tracks[1].builtInId, "drums");
    EXPECT_TRUE (got->createNewProject);
    EXPECT_TRUE (got->useMidiTempo);
    EXPECT_FALSE (got->importLyrics);
    // The window may close later than the callback runs, so closing is waited for separately.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<MidiImportDialog>() == nullptr; }, 3000));

    // Cleared so that an empty value at the end proves Cancel delivered no result.
    got.reset();
    auto* second = open();
    second->cancelButton.triggerClick();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<MidiImportDialog>() == nullptr; }, 3000));
    EXPECT_FALSE (got.has_value());
}
