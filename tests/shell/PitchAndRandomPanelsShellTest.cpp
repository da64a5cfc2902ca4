// The Pitch and Random MIDI-effect panels in the running window's rack, over
// a project written here: their controls stack from the top and the preview
// sits in its band at the bottom of the full-height slot, nothing overlapping.

#include "effecteditors/PitchMidiEffect.h"
#include "effecteditors/RandomMidiEffect.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// One track carries both effects, Random before Pitch in the chain, and has no clips. Semitones 7
// in mode 0 is what the readout check below expects as "+7 st", so the two must change together.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Moves", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 90,
  "tracks": [
    {"trackId": 83, "trackUid": "u-keys", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "rnd-2", "internalPluginId": "midi_random", "name": "Random",
                      "state": {"probability": 60.0, "interval": 5, "scaleMode": false}},
                     {"uid": "pit-7", "internalPluginId": "midi_pitch", "name": "Pitch",
                      "state": {"mode": 0, "semitones": 7, "scaleDegrees": 0}}],
     "contentIds": []}],
  "contents": []
})";

class PitchAndRandomPanels : public VirodadTest::ProjectWindowFixture
{
protected:
    // Empty on purpose: it replaces the base fixture's set-up, and each test opens the window
    // itself with this project.
    void SetUp() override {}

    // Bounds are relative to a component's direct parent, so parts nested at different depths
    // can't be compared until mapped into the panel. A part at y 10 in a parent placed at y 30 of
    // the panel comes out at y 40.
    static juce::Rectangle<int> in (const juce::Component& panel, const juce::Component& c)
    {
        return panel.getLocalArea (c.getParentComponent(), c.getBounds());
    }
    // Each box starts at or below the previous one's bottom, and all lie inside the panel.
    static void expectStacked (const juce::Component& panel, std::initializer_list<const juce::Component*> parts,
                               const char* name)
    {
        // Starting from 0 also holds the first part to the panel's top edge. Touching is allowed:
        // after a part ending at 40, the next may start at 40 but not at 39. Only vertical order
        // is judged, so parts sharing a row can't both be listed.
        int bottom = 0;
        int i = 0;
        for (const auto* c : parts)
        {
            const auto b = in (panel, *c);
            EXPECT_TRUE (c->isVisible()) << name << " part " << i;
            // A box with no height would pass the overlap check while showing nothing.
            EXPECT_GT (b.getHeight(), 0) << name << " part " << i;
            EXPECT_GE (b.getY(), bottom) << name << " part " << i << " overlaps the one above";
            EXPECT_TRUE (panel.getLocalBounds().contains (b)) << name << " part " << i << " " << b.toString();
            bottom = b.getBottom();
            ++i;
        }
    }
};

TEST_F (PitchAndRandomPanels, ControlsFromTheTopAndThePreviewBandAtTheBottomOfTheSlot)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    PitchMidiEffect* pitch = nullptr;
    RandomMidiEffect* random = nullptr;
    // Both pointers are looked up afresh on each pass, so the ones used afterwards come from the
    // pass that found both panels showing.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        pitch = find<PitchMidiEffect>();
        random = find<RandomMidiEffect>();
        return pitch != nullptr && random != nullptr && pitch->isShowing() && random->isShowing();
    }, 5000)) << "the two panels are not in the rack";
    pumpMessages (5);
    // The stacking below is measured for a slot with room for the preview; a shorter one ends the
    // test here.
    ASSERT_GE (pitch->getHeight(), PitchMidiEffect::previewRoomHeight) << "the rack's full-height slot";

    auto& pc = pitch->getControls();
    const auto* mode = pc.find ("Mode");
    const auto* amount = pc.find ("Transpose");
    ASSERT_TRUE (mode != nullptr && amount != nullptr);
    // Only the octave-down button is listed, since octave-up shares its row and would count as an
    // overlap; the pair is compared separately below.
    expectStacked (*pitch, {&pitch->getReadout(), mode->label.get(), mode->combo.get(), amount->label.get(),
                            amount->knob.get(), &pitch->getOctaveDown(), &pitch->getPreview()}, "pitch");
    EXPECT_EQ (pitch->getReadout().getText(), "+7 st");
    EXPECT_EQ (in (*pitch, pitch->getOctaveDown()).getY(), in (*pitch, pitch->getOctaveUp()).getY());
    // The right edge is exclusive, so the strict comparison asks for at least one free pixel
    // between the buttons.
    EXPECT_LT (in (*pitch, pitch->getOctaveDown()).getRight(), in (*pitch, pitch->getOctaveUp()).getX())
        << "the two step buttons side by side";
    EXPECT_EQ (pitch->getPreview().getHeight(), 82);
    EXPECT_EQ (in (*pitch, *mode->combo).getHeight(), 24);
    EXPECT_EQ (in (*pitch, pitch->getOctaveDown()).getHeight(), 20);

    auto& rc = random->getControls();
    const auto* probability = rc.find ("Probability");
    const auto* interval = rc.find ("Interval");
    const auto* scale = rc.find ("Scale");
    ASSERT_TRUE (probability != nullptr && interval != nullptr && scale != nullptr);
    expectStacked (*random, {probability->label.get(), probability->knob.get(), interval->label.get(),
                             interval->knob.get(), scale->toggle.get(), &random->getPreview()}, "random");
    EXPECT_EQ (random->getPreview().getHeight(), 56);
    EXPECT_GE (in (*random, *scale->toggle).getHeight(), 20) << "the switch is whole";
    // This checks the order of the control list itself, where the stacking check above covers only
    // positions on screen.
    EXPECT_EQ (rc.all().back()->name, "Scale") << "the switch comes after the knobs";

    const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
    const auto shot = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getChildFile ("screenshots/pitch_random_rack.png");
    shot.getParentDirectory().createDirectory();
    juce::PNGImageFormat png;
    juce::FileOutputStream out (shot);
    // The picture is only a by-product: if the file can't be opened it is skipped and the test
    // still passes.
    if (out.openedOk())
    {
        // A JUCE file stream opens an existing file at its end, so without the rewind and truncate
        // a second run would append its PNG to the old one.
        out.setPosition (0);
        out.truncate();
        // Both panels are mapped into the shell's coordinates, the space of the snapshot, then
        // joined and widened by 8 pixels on each side.
        png.writeImageToStream (image.getClippedImage (shell->getLocalArea (pitch, pitch->getLocalBounds())
                                                           .getUnion (shell->getLocalArea (random, random->getLocalBounds()))
                                                           .expanded (8)),
                                out);
    }
}
// A click on the Pitch panel's background selects its slot, and the panel's
// frame shows it: the light outline of a selected slot, the dark one before.
TEST_F (PitchAndRandomPanels, ASelectedPanelDrawsTheSelectedFrame)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    PitchMidiEffect* pitch = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        pitch = find<PitchMidiEffect>();
        return pitch != nullptr && pitch->isShowing();
    }, 5000));
    pumpMessages (5);
    // Paints the panel anew on each call and samples the middle pixel of its top row, which lies
    // on the frame.
    const auto outline = [&] {
        const auto image = pitch->createComponentSnapshot (pitch->getLocalBounds(), false);
        return image.getPixelAt (pitch->getWidth() / 2, 0);
    };
    const auto before = outline();
    // The limits, below 0.4 before and above 0.8 after, leave room for theme colours to shift
    // while still telling the two outlines apart.
    EXPECT_LT (before.getBrightness(), 0.4f) << before.toDisplayString (true);
    // The spot is 6 pixels in from the right edge and 12 down; it must stay clear of the panel's
    // controls to count as a background click.
    clickAt (*pitch, {(float) pitch->getWidth() - 6.0f, 12.0f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pitch->selected; }, 2000)) << "the click selects the slot";
    pumpMessages (3);
    const auto after = outline();
    EXPECT_GT (after.getBrightness(), 0.8f) << after.toDisplayString (true);
}
} // namespace
