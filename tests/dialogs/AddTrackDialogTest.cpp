/*
 * Drives an AddTrackDialog through its accessors and simulated clicks, then checks its widgets and
 * the record it hands over. Each test builds a Fixture, which owns the preset files, the dialog
 * and the slot that onOk fills; finish (true) or finish (false) ends a dialog the way its buttons
 * would. Clicks and setMode show their effect at once, but typed text reaches the dialog only
 * through the message queue, so those tests pump messages before they look. Many expectations are
 * exact pixels or item ids, so a change of layout or numbering has to be made here too.
 */
#include "dialogs/AddTrackDialog.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
// Twelve evenly spaced hues, all different, so a colour found in the dialog points to exactly one
// palette index.
std::vector<juce::Colour> palette()
{
    std::vector<juce::Colour> p;
    for (int i = 0; i < 12; ++i)
        p.push_back (juce::Colour::fromHSV ((float) i / 12.0f, 0.6f, 0.8f, 1.0f));
    return p;
}

// Ids of three sorts: 0 for the master, a positive one for a bus and a negative one for a hardware
// output. Only the master starts ticked.
std::vector<OutputSelectorList::Option> outputs()
{
    return {{0, "Master", true}, {77, "Drum Bus", false}, {-1000000, "Out 1/2", false}};
}

// Channel indices count from 0 while the names count from 1, so index 0 is "Mic 1".
std::vector<AddTrackDialog::InputOption> inputs (int count)
{
    std::vector<AddTrackDialog::InputOption> list;
    for (int i = 0; i < count; ++i)
        list.push_back ({i, "Mic " + juce::String (i + 1)});
    return list;
}

// The dialog is declared last and so destroyed first, while the preset files and the result slot
// that its callback writes to still exist.
struct Fixture
{
    juce::TemporaryFile presetA{".json"}, presetB{".json"};
    std::optional<AddTrackDialog::TrackConfig> result;
    std::unique_ptr<AddTrackDialog> dialog;

    explicit Fixture (int trackCount = 5, int inputCount = 4)
    {
        // A TemporaryFile only reserves a name; writing to it creates the file, which the dialog
        // needs before it accepts the preset.
        presetA.getFile().replaceWithText ("{}");
        presetB.getFile().replaceWithText ("{}");
        // One preset with every field filled, one with no name, and one of an unknown type whose
        // file is never created. The last is listed but cannot be confirmed.
        std::vector<AddTrackDialog::PresetEntry> presets{
            {"Warm Pad", "Synths", "soft evening pad", "instrument", {"ambient"}, presetA.getFile()},
            {"", "", "", "sample", {}, presetB.getFile()},
            {"Anything", "", "", "weird", {"pad"}, presetA.getFile().getSiblingFile ("missing.json")}};
        dialog = std::make_unique<AddTrackDialog> (palette(), trackCount, outputs(), inputs (inputCount), nullptr,
                                                   std::move (presets));
        dialog->onOk = [this] (const AddTrackDialog::TrackConfig& c) { result = c; };
    }

    // Calls mouseDown directly instead of going through JUCE's hit testing, so a test can also
    // pass a point outside the dialog.
    void click (int x, int y) { dialog->mouseDown (VirodadTest::mouseEventOn (*dialog, {(float) x, (float) y})); }
    juce::StringArray inputItems()
    {
        // Joins id and text, as in "2:In 1/2 (Mic 1 / Mic 2)", so that one comparison covers the
        // numbering, the labels and the order.
        juce::StringArray items;
        for (int i = 0; i < dialog->inputBox().getNumItems(); ++i)
            items.add (juce::String (dialog->inputBox().getItemId (i)) + ":" + dialog->inputBox().getItemText (i));
        return items;
    }
};

TEST (AddTrackDialog, AFreshDialogShowsManualInstrumentWithThePaletteColour)
{
    Fixture f (17);
    auto& d = *f.dialog;
    EXPECT_EQ (d.getWidth(), 400);
    EXPECT_EQ (d.getHeight(), 498);
    EXPECT_EQ (d.getMode(), 0);
    EXPECT_EQ (d.getTrackType(), 0);
    EXPECT_EQ (d.nameField().getText(), "New Instrument");
    EXPECT_FALSE (d.isNameEdited());
    EXPECT_TRUE (d.autoColourBox().getToggleState());
    // The track count wraps round the palette: 17 % 12 picks entry 5.
    EXPECT_EQ (d.getCurrentColour(), palette()[17 % 12]);
    EXPECT_EQ (d.instrumentButtonRef().getButtonText(), "(None)");
    EXPECT_EQ (d.midiButtonRef().getButtonText(), "Any device");
    ASSERT_EQ (d.outputList().getOptions().size(), 3u);
    EXPECT_TRUE (d.outputList().getOptions()[0].selected);
    EXPECT_TRUE (d.instrumentButtonRef().isVisible());
    EXPECT_FALSE (d.inputBox().isVisible());
    EXPECT_FALSE (d.presetBox().isVisible());
    EXPECT_EQ (d.okButtonRef().getComponentID(), "AddTrackOkButton");
    // Cancel at the right edge, OK 8 pixels to its left.
    EXPECT_EQ (d.cancelButtonRef().getRight(), 388);
    EXPECT_EQ (d.okButtonRef().getRight() + 8, d.cancelButtonRef().getX());
}

TEST (AddTrackDialog, TilesChangeTheTypeAndTheUntouchedName)
{
    Fixture f;
    // Four tiles share the 400 pixels, so x = 150 falls in the second one, type 1.
    f.click (150, 40); // Audio
    EXPECT_EQ (f.dialog->getTrackType(), 1);
    EXPECT_EQ (f.dialog->nameField().getText(), "New Audio");
    EXPECT_TRUE (f.dialog->inputBox().isVisible());
    f.click (150, 84); // on the line: no tile
    EXPECT_EQ (f.dialog->getTrackType(), 1);
    f.click (5000, 10); // beyond the width: the last tile
    EXPECT_EQ (f.dialog->getTrackType(), 3);
    EXPECT_EQ (f.dialog->nameField().getText(), "New Bus");
    f.dialog->nameField().setText ("Vox", true);
    // TextEditor posts its change notice instead of calling back at once, so the edited flag is
    // set only after messages have run.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return f.dialog->isNameEdited(); }, 2000));
    // Back to the Instrument tile: once the user has typed a name, a change of type no longer
    // replaces it.
    f.click (10, 10);
    EXPECT_EQ (f.dialog->nameField().getText(), "Vox");
}

// The source rows of each type: the MIDI row sits one row under the
// instrument row's place, also where that row is hidden (Drums).
TEST (AddTrackDialog, TheSourceRowsKeepTheirPlacesPerType)
{
    struct Case
    {
        int tileX;
        bool instrument, midi;
        int instrumentY, midiY;
    };
    // Rows are 32 pixels apart. Drums hides the instrument row but leaves its gap, so MIDI stays
    // at 266; for Audio both are hidden and their places lie 64 pixels lower.
    for (const auto& c : {Case{10, true, true, 234, 266}, Case{250, false, true, 234, 266}, Case{150, false, false, 298, 330}})
    {
        SCOPED_TRACE (c.tileX);
        Fixture f;
        f.click (c.tileX, 40);
        auto& d = *f.dialog;
        EXPECT_EQ (d.instrumentButtonRef().isVisible(), c.instrument);
        EXPECT_EQ (d.midiButtonRef().isVisible(), c.midi);
        EXPECT_EQ (d.instrumentButtonRef().getBounds(), juce::Rectangle<int> (86, c.instrumentY, 400 - 98, 24));
        EXPECT_EQ (d.midiButtonRef().getBounds(), juce::Rectangle<int> (86, c.midiY, 400 - 98, 24));
    }
}

TEST (AddTrackDialog, InputChoicesPairInStereoAndKeepASurvivingSelection)
{
    Fixture f (0, 4);
    f.click (150, 40);
    EXPECT_EQ (f.inputItems(), juce::StringArray ({"1:Auto", "2:In 1/2 (Mic 1 / Mic 2)", "4:In 3/4 (Mic 3 / Mic 4)"}));
    f.dialog->setStereo (false);
    // Id 1 is Auto and channel n has id n + 2, so 3 is the second input. Stereo items take the id
    // of their first channel, which leaves 3 without a match and falls back to Auto.
    f.dialog->inputBox().setSelectedId (3);
    f.dialog->setStereo (true);
    EXPECT_EQ (f.dialog->inputBox().getSelectedId(), 1); // In 2 has no stereo item
    // Id 4 is In 3/4 in stereo and In 3 in mono, so it exists in both lists and the choice
    // survives the round trip.
    f.dialog->inputBox().setSelectedId (4);
    f.dialog->setStereo (false);
    f.dialog->setStereo (true);
    EXPECT_EQ (f.dialog->inputBox().getSelectedId(), 4);

    // With an odd number of inputs the last one has no partner and is offered alone, still under
    // the id of its channel.
    Fixture three (0, 3);
    three.click (150, 40);
    EXPECT_EQ (three.inputItems(), juce::StringArray ({"1:Auto", "2:In 1/2 (Mic 1 / Mic 2)", "4:In 3 (Mic 3)"}));
}

TEST (AddTrackDialog, PresetModeFiltersAndNamesFromThePreset)
{
    Fixture f;
    f.dialog->setMode (1);
    // Instrument type: the instrument preset and the one of unknown type.
    EXPECT_EQ (f.dialog->presetBox().getNumItems(), 2);
    EXPECT_EQ (f.dialog->presetBox().getItemText (0), "Warm Pad  [Synths]");
    EXPECT_EQ (f.dialog->nameField().getText(), "Warm Pad");
    EXPECT_TRUE (f.dialog->presetInfo().getText().contains ("Tags: ambient"));
    // Filtering follows the posted text change, so the helper pumps messages until the expected
    // number of items is there and returns false if that never happens.
    const auto search = [&] (const char* text, int expected)
    {
        f.dialog->searchField().setText (text, true);
        return VirodadTest::pumpMessagesUntil ([&] { return f.dialog->presetBox().getNumItems() == expected; }, 2000);
    };
    EXPECT_TRUE (search ("  PAD ", 2));
    EXPECT_EQ (f.dialog->presetBox().getNumItems(), 2); // name and tag both match
    // Only the description of "Warm Pad" holds this word, so descriptions are searched as well as
    // names and tags.
    EXPECT_TRUE (search ("evening", 1));

    // A preset with an empty name gives its type's default name.
    EXPECT_TRUE (search ("", 2));
    f.dialog->pickTile (1);
    EXPECT_FALSE (f.dialog->isNameEdited()) << "after tile";
    EXPECT_EQ (f.dialog->presetBox().getSelectedId(), 0);
    // The synchronous notification makes the dialog take over the preset before the next line; the
    // default one would arrive later. Under Audio, item 1 is the "sample" preset, shown by its
    // file name because it has no name.
    f.dialog->presetBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (f.dialog->presetBox().getText(), f.presetB.getFile().getFileNameWithoutExtension());
    EXPECT_EQ (f.dialog->getTrackType(), 1);
    EXPECT_EQ (f.dialog->nameField().getText(), "New Audio");

    // OK without an existing file keeps the dialog open and reports nothing.
    f.dialog->pickTile (0);
    // Item 2 is the preset of unknown type, whose file does not exist, so the dialog treats it as
    // no selection.
    f.dialog->presetBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (f.dialog->presetInfo().getText().startsWith ("No preset selected for"));
    f.dialog->finish (true);
    EXPECT_FALSE (f.result.has_value());
}

TEST (AddTrackDialog, OkFillsTheRecord)
{
    Fixture f;
    // Blanks count as an edit, yet the record carries the type's default name: nameEdited is true
    // and the name is "New Instrument".
    f.dialog->nameField().setText ("   ", true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return f.dialog->isNameEdited(); }, 2000));
    InstrumentSelectorSelection synth;
    // The selector and the record number their kinds differently: kind 2 here comes out as
    // instrumentKind 1.
    synth.kind = 2;
    synth.id = "sub";
    synth.name = "Sub";
    f.dialog->setInstrumentSelection (synth);
    f.dialog->setMidiInputs ({{"Keys", 2}});
    EXPECT_EQ (f.dialog->midiButtonRef().getButtonText(), "Keys Ch2");
    f.dialog->chooseColour (juce::Colour (0xff123456));
    f.dialog->outputList().toggleRowAt (0);   // Master off
    // Rows are 22 pixels high, so y = 50 lies in the third row (44 to 65); 66 is just below the
    // last one and toggles nothing.
    f.dialog->outputList().toggleRowAt (50);  // Out 1/2 on
    EXPECT_FALSE (f.dialog->outputList().toggleRowAt (22 * 3));
    f.dialog->finish (true);
    ASSERT_TRUE (f.result.has_value());
    const auto& c = *f.result;
    EXPECT_EQ (c.mode, 0);
    EXPECT_EQ (c.trackType, 0);
    EXPECT_EQ (c.name, "New Instrument");
    EXPECT_TRUE (c.nameEdited);
    EXPECT_TRUE (c.customColour);
    EXPECT_EQ (c.colour.getARGB(), 0xff123456u);
    EXPECT_EQ (c.instrumentKind, 1);
    EXPECT_EQ (c.internalInstrumentId, "sub");
    ASSERT_EQ (c.midiInputs.size(), 1u);
    EXPECT_EQ (c.outputTargets, std::vector<juce::int64> ({-1000000}));
    EXPECT_TRUE (c.outputsEdited);
    // No input was chosen, which the record reports as -1.
    EXPECT_EQ (c.inputChannel, -1);

    Fixture cancelled;
    cancelled.dialog->finish (false);
    EXPECT_FALSE (cancelled.result.has_value());
}

TEST (AddTrackDialog, TutorialAnchorsAndSwatches)
{
    Fixture f;
    juce::Component* c = nullptr;
    juce::Rectangle<int> r;
    // A tile is painted by the dialog and is no component of its own, so its anchor is the dialog
    // plus a rectangle: third tile, x = 200, 100 wide, ending above the line at y = 84.
    ASSERT_TRUE (f.dialog->findTutorialAnchor ("type/drums", c, r));
    EXPECT_EQ (c, f.dialog.get());
    EXPECT_EQ (r, juce::Rectangle<int> (200, 0, 100, 84));
    ASSERT_TRUE (f.dialog->findTutorialAnchor ("ok", c, r));
    EXPECT_EQ (c, &f.dialog->okButtonRef());
    EXPECT_FALSE (f.dialog->findTutorialAnchor ("type/none", c, r));
    EXPECT_FALSE (f.dialog->findTutorialAnchor ("other", c, r));

    // Pins the total for this palette and that its last colour closes the list.
    const auto swatches = Virodad::buildTrackColourSwatches ({juce::Colour (0xffd94f4f), juce::Colour (0xff010203)});
    ASSERT_EQ (swatches.size(), 25u);
    EXPECT_EQ (swatches.back().getARGB(), 0xff010203u);
}
} // namespace
