// The arpeggiator's and the Aero reverb's editors in the rack of the running
// window: the arpeggiator's captioned boxes, knob pair, switch and preview in
// their places, a pattern picked in its box bringing its own synced division,
// the Aero's output fader reached by a stored modulator of "boost", and the
// EQ's width grip drawn only under the pointer.

#include "effecteditors/ArpeggiatorMidiEffect.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/Reverb2InternalEffect.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/ThemePalette.h"
#include "widgets/EditorControls.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// One octave, no pattern, a free rate: every preview note is C4 on one line.
constexpr const char* arpProject = R"({
  "version": 1, "projectTitle": "Steps", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 60,
  "tracks": [
    {"trackId": 57, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "arp-9", "internalPluginId": "midi_arpeggiator", "name": "Arpeggiator",
                      "state": {"mode": 0, "rateMs": 150.0, "tempoSync": false, "syncDivision": 3, "octaveRange": 1, "groove": 0}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Searches depth first and tests a child before that child's own descendants, so the first showing
// match in child order wins; the root itself is not tested. Because isShowing also needs the
// parents to be visible and on screen, an editor that is built but not yet shown gives null, which
// is why the tests poll this. The pointer is borrowed from the component tree and lasts only as
// long as the rack keeps that editor.
template <typename T> T* findShowing (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child); t != nullptr && t->isShowing())
            return t;
        if (auto* found = findShowing<T> (*child))
            return found;
    }
    return nullptr;
}

// A strong colour of the accent's hue (the preview's panel is not opaque, so no exact value).
bool inAccent (juce::Colour pixel, juce::Colour accent)
{
    // JUCE hues run from 0 to 1, so 0.05 allows about 18 degrees either side of the accent. The
    // saturation floor keeps greys out: the grid colour 0xff252528 has a saturation of about 0.08,
    // and its hue would say nothing.
    return pixel.getSaturation() > 0.6f && std::abs (pixel.getHue() - accent.getHue()) < 0.05f;
}

class RackEditorLayouts : public VirodadTest::ProjectWindowFixture
{
protected:
    // Goes through the popup menu as a user does instead of setting the box's value. The menu
    // opens through the message loop, hence the poll of up to 3 s. A failed ASSERT leaves just
    // this function and not the calling test, so a caller still has to wait for the stored state
    // it expects.
    void pick (juce::ComboBox& box, const juce::String& item)
    {
        click (box);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
            << openMenuTexts().joinIntoString ("|");
        ASSERT_TRUE (chooseOpenMenuItem (item));
        // A combo box tells its listeners about a pick through the message queue, so some messages
        // must run before the change can reach the effect.
        pumpMessages (10);
    }
};

TEST_F (RackEditorLayouts, TheArpeggiatorsControlsStackAboveItsPreviewAndAPatternBringsItsDivision)
{
    ASSERT_TRUE (openWindow (arpProject));
    // The argument is the track's position in the project, not its trackId, which is 57 here. The
    // rack shows the selected track's chain, so the selection comes first.
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    ArpeggiatorMidiEffect* arp = nullptr;
    // The predicate assigns the pointer as it tests it, so when the wait succeeds arp is the
    // editor found in the last round.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (arp = findShowing<ArpeggiatorMidiEffect> (shell->getRackTab())) != nullptr; }, 5000))
        << "no arpeggiator in the rack";
    auto& c = arp->getControls();
    // Controls are looked up by parameter name, which can differ from the caption: "Arp Rate" is
    // captioned "Rate" and "Arp Range" is captioned "Range", as checked below.
    auto* mode = c.find ("Mode");
    auto* pattern = c.find ("Pattern");
    auto* rate = c.find ("Arp Rate");
    auto* sync = c.find ("Sync");
    auto* range = c.find ("Arp Range");
    ASSERT_TRUE (mode && pattern && rate && sync && range);

    // Captions above full-width boxes, the knob pair, the switch, then the preview down to the bottom.
    const auto box = mode->combo->getBounds();
    // The mode box is the one reference; every other place is worked out from it, so the checks
    // hold for whatever width the rack gives the editor.
    const int left = box.getX(), width = box.getWidth();
    EXPECT_EQ (mode->label->getBounds(), juce::Rectangle<int> (left, box.getY() - 16, width, 14));
    EXPECT_EQ (box.getHeight(), 22);
    EXPECT_EQ (pattern->label->getBounds(), juce::Rectangle<int> (left, box.getBottom() + 8, width, 14));
    const auto patternBox = pattern->combo->getBounds();
    // With the mode box at y 30 its bottom is 52; the pattern's caption then covers 60 to 74 and
    // its box 76 to 98, which leaves 8 px between the groups and 2 px between a caption and its
    // box.
    EXPECT_EQ (patternBox, juce::Rectangle<int> (left, box.getBottom() + 24, width, 22));
    EXPECT_EQ (mode->label->getText(), "Mode");
    EXPECT_EQ (rate->label->getText(), "Rate");
    EXPECT_EQ (range->label->getText(), "Range");
    EXPECT_TRUE (rate->label->getFont().isBold());
    // Carrying on from a pattern box that ends at 98: knob captions at 106, knobs from 122 to 182,
    // the switch from 190 to 212 and the preview from 220.
    const int knobTop = patternBox.getBottom() + 8;
    EXPECT_EQ (rate->label->getY(), knobTop);
    EXPECT_EQ (rate->knob->getY(), knobTop + 16);
    EXPECT_EQ (rate->knob->getHeight(), 60);
    EXPECT_EQ (range->knob->getY(), rate->knob->getY());
    // Two equal columns with an 8 px gap. For a width of 200 a column is 96, so the knobs are
    // centred at left + 48 and left + 152. The integer halving has to match the layout's own
    // rounding for odd widths.
    const int column = (width - 8) / 2;
    EXPECT_EQ (rate->knob->getBounds().getCentreX(), left + column / 2);
    EXPECT_EQ (range->knob->getBounds().getCentreX(), left + column + 8 + column / 2);
    // The 76 is the knob block, 16 px of caption row and 60 px of knob, and the 8 is the gap below
    // it. The switch is inset by 10 px on both sides.
    EXPECT_EQ (sync->toggle->getBounds(), juce::Rectangle<int> (left + 10, knobTop + 76 + 8, width - 20, 22));
    const auto preview = arp->pattern.getBounds();
    EXPECT_EQ (preview.getY(), sync->toggle->getBottom() + 8);
    EXPECT_EQ (preview.getX(), left);
    EXPECT_EQ (preview.getWidth(), width);
    // The pixel checks below need this room: above 40 px the plot is more than 30 px high, which
    // puts the 30 % probe row over 16 px away from the note line at 85 %.
    EXPECT_GT (preview.getHeight(), 40);
    screenshotOf (*arp, "rack_arpeggiator_layout", 2.0f);

    // The preview: one note line 15 % above the plot's floor, the beat grid above it,
    // the bar line at beat 4 a little brighter.
    const auto image = arp->pattern.createComponentSnapshot (arp->pattern.getLocalBounds(), true, 1.0f);
    // The plot is inset by 7 px left and right and 5 px top and bottom, hence the 14 and 10 taken
    // off. A preview of 214 x 110 has a plot of 200 x 100, with the probe row at y 35 and the note
    // line at y 90.
    const float plotLeft = 7.0f, plotTop = 5.0f;
    const float plotW = (float) preview.getWidth() - 14.0f, plotH = (float) preview.getHeight() - 10.0f;
    const int probeY = juce::roundToInt (plotTop + 0.3f * plotH);
    const juce::Colour grid (0xff252528);
    // The bar line of beat 4 lies at half the width, so the plot spans 8 beats and 0.125 is beat
    // 1. In a 200 px plot the two probes fall at x 32 and x 107.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (plotLeft + 0.125f * plotW), probeY), grid);
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (plotLeft + 0.5f * plotW), probeY), grid.brighter (0.07f));
    const auto accent = ThemePalette::instance().accent.primary;
    const int noteY = juce::roundToInt (plotTop + 0.85f * plotH);
    // The first step starts at the plot's left edge, so its dot is probed one pixel inside it, at
    // x 8.
    EXPECT_TRUE (inAccent (image.getPixelAt ((int) plotLeft + 1, noteY), accent))
        << "the first step's dot: " << image.getPixelAt ((int) plotLeft + 1, noteY).toDisplayString (true);
    // Same column as the dot but on the probe row, which shows that the accent found there belongs
    // to a note and not to something running the full height.
    EXPECT_FALSE (inAccent (image.getPixelAt ((int) plotLeft + 1, probeY), accent)) << "nothing above the single note line";

    // A pattern picked in its box syncs the rate to its own division.
    const auto stored = [&] { return shell->getStore().getState().tracks[0].midiEffects[0].state; };
    pick (*pattern->combo, "Trance Gate");
    // stored() reads the store afresh on each call. The wait is on "groove" alone, so the checks
    // that follow rely on the sync flag and the division being stored no later than the pattern.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["groove"] == 1; }, 3000)) << juce::JSON::toString (stored(), true);
    EXPECT_TRUE ((bool) stored()["tempoSync"]);
    // The stored division is an index: 4 reads "1/16" on the knob here, and 3 reads "1/8" further
    // down.
    EXPECT_EQ ((int) stored()["syncDivision"], 4);
    EXPECT_EQ (rate->knob->getTextFromValue (rate->knob->getValue()), "1/16");
    EXPECT_TRUE (sync->toggle->getToggleState());
    EXPECT_FALSE (mode->combo->isEnabled()) << "a chord pattern leaves the order no say";
    screenshotOf (*arp, "rack_arpeggiator_trance_gate", 2.0f);

    // The project started at division 3 but the pattern before this one moved it to 4, so reading
    // "1/8" again has to come from this pattern. The mode box must also come back to life after
    // the chord pattern disabled it.
    pick (*pattern->combo, "Synthwave Pulse");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["groove"] == 4; }, 3000));
    EXPECT_EQ (rate->knob->getTextFromValue (rate->knob->getValue()), "1/8");
    EXPECT_TRUE (mode->combo->isEnabled());

    // Off clears the groove alone. The project was stored with tempoSync false, so finding it true
    // afterwards shows that the earlier free rate is not restored; the division stays at the last
    // pattern's 3.
    pick (*pattern->combo, "Off");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) stored()["groove"] == 0; }, 3000));
    EXPECT_TRUE ((bool) stored()["tempoSync"]) << "Off keeps the sync";
    EXPECT_EQ ((int) stored()["syncDivision"], 3);
}

// An Aero whose stored modulator drives "boost".
constexpr const char* aeroProject = R"json({
  "version": 1, "projectTitle": "Hall", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 83, "index": 0, "type": 1, "name": "Room",
     "effects": [{"uid": "fx-aero", "isInternal": true, "internalPluginId": "reverb2", "name": "Aero",
                  "internalState": {"stateVersion": 1, "enabled": true, "mode": 0, "boost": 0.5},
                  "modulatorsPanelOpen": true,
                  "modulatorSlots": [{"slot": 2, "type": 1, "rateHz": 1.5,
                                      "connections": [{"paramId": "boost", "depth": 0.3}]}]}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})json";

TEST_F (RackEditorLayouts, TheAerosOutputFaderKeepsTheModulationOfBoost)
{
    ASSERT_TRUE (openWindow (aeroProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    using Virodad::Rack::RackSlotKind;
    Virodad::Rack::RackSlotHost* host = nullptr;
    Reverb2InternalEffect* aero = nullptr;
    // The slot, its panel and its modulator strip may not be there in the same round, so all three
    // are looked up again on each poll. The host is tested for null before its panel is asked for.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        host = shell->getRackTab().getChain().findSlotHost (RackSlotKind::AudioEffect, 0);
        aero = host != nullptr ? dynamic_cast<Reverb2InternalEffect*> (host->getPanel()) : nullptr;
        return aero != nullptr && aero->isShowing() && host->getModulatorStrip() != nullptr;
    }, 5000)) << "no Aero editor with its modulators in the rack";
    auto& fader = aero->getOutputFader();
    auto& slider = fader.getSlider();
    EXPECT_TRUE (fader.isShowing());
    EXPECT_EQ (slider.parameterId, "boost");
    EXPECT_EQ (aero->getControls().find ("Vol"), nullptr) << "the output is no longer a knob";
    // The fader maps 0..1 in a straight line onto -60..+6 dB, a span of 66 dB, so the stored 0.5
    // reads -27 dB.
    EXPECT_NEAR (slider.getValue(), 0.5 * 66.0 - 60.0, 1e-6) << "the stored boost on the fader";
    EXPECT_EQ (fader.getTooltip(), "Output level of the whole effect, dry signal included.");
    EXPECT_EQ (fader.getWidth(), 14);
    const auto panelRight = aero->getLocalBounds().getRight();
    EXPECT_LE (fader.getRight(), panelRight);
    // Checks the visible knobs that are direct children of the panel. With the fader at x 300 none
    // may reach past x 294, which keeps a 6 px gap.
    for (auto* c : aero->getChildren())
    {
        if (dynamic_cast<MappedKnob*> (c) != nullptr && c->isVisible())
        {
            EXPECT_LE (c->getRight(), fader.getX() - 6) << c->getName() << " overlaps the fader's column";
        }
    }
    screenshotOf (*aero, "rack_aero_output_fader", 2.0f);
    // The rack offers the panel the twelve slot colours.
    ASSERT_EQ (aero->colourSwatches.size(), 12u);
    EXPECT_EQ (aero->colourSwatches.front(), juce::Colour (0xffd94f4f));
    EXPECT_EQ (aero->colourSwatches[6], juce::Colour (0xff4c86d8));
    EXPECT_EQ (aero->colourSwatches.back(), juce::Colour (0xff4e9c8c));

    // The stored connection names the fader's knob.
    auto* strip = host->getModulatorStrip();
    // The 2 is the slot number stored in the project, not a place in the list, where that slot is
    // the sole entry; the 0 is its first connection. Comparing addresses proves that the fader's
    // own slider is the target.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return strip->getConnectionTarget (2, 0) == &slider; }, 3000))
        << "the modulator's connection has no control";
    EXPECT_TRUE (slider.hasOwnedModulator);

    // A drag of the fader writes "boost" by its dB law: +6 dB at the top is 1, -60 dB at the bottom 0.
    const auto stored = [&] { return (double) shell->getStore().getState().tracks[0].effects[0].internalState["boost"]; };
    // The drag ends 40 px above the slider, beyond its travel, so the value must stop at the
    // maximum: +6 dB, stored as (6 + 60) / 66 = 1.
    const float x = (float) slider.getWidth() * 0.5f;
    press (slider, {x, (float) slider.getHeight() * 0.5f});
    dragTo (slider, {x, -40.0f});
    release (slider, {x, -40.0f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (stored() - 1.0) < 1e-4; }, 3000)) << stored();
    EXPECT_NEAR (slider.getValue(), 6.0, 1e-6);
    // The same overshoot past the lower end: -60 dB is stored as (-60 + 60) / 66 = 0.
    press (slider, {x, (float) slider.getHeight() * 0.5f});
    dragTo (slider, {x, (float) slider.getHeight() + 40.0f});
    release (slider, {x, (float) slider.getHeight() + 40.0f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (stored()) < 1e-6; }, 3000)) << stored();
}

constexpr const char* eqProject = R"({
  "version": 1, "projectTitle": "Tone", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 66, "index": 0, "type": 1, "name": "Bus",
     "effects": [{"uid": "fx-eq", "isInternal": true, "internalPluginId": "eqcurve", "name": "EQ"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

TEST_F (RackEditorLayouts, TheEqsWidthGripShowsThreeDotsOnlyUnderThePointer)
{
    ASSERT_TRUE (openWindow (eqProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    EQCurveInternalEffect* eq = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (eq = findShowing<EQCurveInternalEffect> (shell->getRackTab())) != nullptr; }, 5000))
        << "no EQ in the rack";
    auto& grip = eq->getResizeHandle();
    ASSERT_TRUE (grip.isShowing());
    const auto centre = grip.getLocalBounds().getCentre();
    // The grip is drawn into an image at one image pixel per component pixel. Where its painting
    // leaves nothing the alpha stays 0, which is how the checks below tell an empty spot from a
    // dot.
    const auto drawn = [&] { return grip.createComponentSnapshot (grip.getLocalBounds(), false, 1.0f); };
    const juce::Colour dot (0xffaaaab0);
    // Away from the grip: nothing drawn.
    pointer (*eq, {2.0f, (float) eq->getHeight() * 0.5f}, {});
    // Pointer moves take effect through messages; the ASSERT after this makes sure that the first
    // image really is one without hover.
    pumpMessages (3);
    ASSERT_FALSE (grip.isMouseOverOrDragging());
    {
        const auto image = drawn();
        for (const int dy : {-7, 0, 7})
            EXPECT_EQ (image.getPixelAt (centre.x, centre.y + dy).getAlpha(), 0) << dy;
    }
    // Over it: three 3 x 3 dots 7 px apart around the centre, none between them.
    pointer (grip, centre.toFloat(), {});
    pumpMessages (3);
    ASSERT_TRUE (grip.isMouseOverOrDragging());
    const auto image = drawn();
    // With the centre at y 50 the dots cover 42 to 44, 49 to 51 and 56 to 58, so the probe at y 54
    // lies in the gap from 52 to 55.
    for (const int dy : {-7, 0, 7})
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y + dy), dot) << dy;
    EXPECT_EQ (image.getPixelAt (centre.x, centre.y + 4).getAlpha(), 0) << "a gap between two dots";
    // Leaves the grip unhovered again, as it was at the start.
    pointer (*eq, {2.0f, (float) eq->getHeight() * 0.5f}, {});
    pumpMessages (3);
}
} // namespace
