// The synth and terrain panels of a hand-written project in the running
// window: each track's header clicked, the Rack tab shown, and the panel's
// controls read or clicked as a user meets them.

#include "arrangement/headers/TrackInfoComponent.h"
#include "shell/ShellTabStrip.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/beats/BeatsGridGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Track ids unlike the program's own (the terrain track first, the synth second).
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Panels", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 90,
  "tracks": [
    {"trackId": 73, "index": 0, "type": 0, "name": "Ground", "internalInstrumentId": "terrain",
     "internalInstrumentState": {"presetName": "Mine", "filterCutoff": 112.4682, "filterResonance": 0.2},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 58, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
     "internalInstrumentState": {"presetName": "Mine", "oscMorphOn": true, "oscMorph": 0.5,
       "oscillators": [{"waveform": 1, "volume": 0.8}, {"waveform": 1, "volume": 0.0},
                       {"waveform": 1, "volume": 0.6, "octave": 1.0}]},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Each test opens the project and then asks for a panel by its type and row. What comes back is
// the live panel inside the rack, so clicks on it go through the same controls, engine and store
// as in use.
class SynthTerrainPanels : public VirodadTest::ProjectWindowFixture
{
protected:
    // Clicks the header of the track at the given row, brings the Rack tab forward and searches
    // the rack's hosts for a showing panel of the wanted type. It returns nullptr when the header
    // or the panel doesn't appear in time, so callers must check the result before using it.
    template <typename Panel>
    Panel* showPanelOfTrack (int row)
    {
        auto& arrangement = shell->getArrangementPanel();
        if (!pumpMessagesUntil ([&] { return arrangement.getHeader (row) != nullptr; }))
            return nullptr;
        clickAt (*arrangement.getHeader (row), {8.0f, 8.0f});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        Panel* found = nullptr;
        // The wait's own result isn't needed, as found stays null on a timeout. The isShowing test
        // passes over a panel that exists but isn't on screen.
        pumpMessagesUntil ([&] {
            auto& chain = shell->getRackTab().getChain();
            for (int i = 0; i < chain.getHostCount(); ++i)
                if (auto* p = dynamic_cast<Panel*> (chain.getHost (i)->getInstrumentPanel()); p != nullptr && p->isShowing())
                    found = p;
            return found != nullptr;
        });
        // Lets pending layout and state updates run before a test reads bounds, alpha or text.
        pumpMessages (40);
        return found;
    }
};

// With the morph on, every oscillator but the first sounding one follows its
// pitch, a silent one too: octave and detune are off and dimmed. The settings
// button shows its menu icon.
TEST_F (SynthTerrainPanels, TheSynthsMorphDisablesThePitchOfEveryFollowingOscillator)
{
    ASSERT_TRUE (openWindow (project));
    auto* synth = showPanelOfTrack<SynthPanel> (1);
    ASSERT_NE (synth, nullptr);
    // The project gives the second oscillator volume 0.0, so the morph runs between the first and
    // third. The read-out counts from one, while the cases below count from zero.
    EXPECT_EQ (synth->morphReadout.getText(), "1>3");

    struct Case
    {
        int oscillator;
        bool follows;
    };
    for (const auto c : {Case{0, false}, Case{1, true}, Case{2, true}})
    {
        const auto& o = synth->osc[(size_t) c.oscillator];
        EXPECT_EQ (o.octave.isEnabled(), !c.follows) << "OSC " << c.oscillator + 1;
        EXPECT_EQ (o.detune.isEnabled(), !c.follows) << "OSC " << c.oscillator + 1;
        EXPECT_NEAR (o.octave.getAlpha(), c.follows ? 0.3f : 1.0f, 0.01f) << "OSC " << c.oscillator + 1;
    }
    // The title of a following oscillator is dimmed less than its pitch knobs, 0.45 against 0.3.
    EXPECT_NEAR (synth->osc[1].title.getAlpha(), 0.45f, 0.01f);

    // Switching the morph off gives every oscillator its own pitch back.
    clickAt (synth->morphSwitch, synth->morphSwitch.getLocalBounds().getCentre().toFloat());
    pumpMessages (5);
    EXPECT_FALSE (synth->morphSwitch.getToggleState());
    // The silent second oscillator is included, which shows that a volume of zero doesn't disable
    // the pitch by itself.
    for (const auto& o : synth->osc)
        EXPECT_TRUE (o.octave.isEnabled());

    EXPECT_TRUE (synth->settingsButton.getNormalImage().isValid());
    EXPECT_EQ (synth->settingsButton.getTooltip(), "Settings");
}

// The cutoff knob's travel is logarithmic (a quarter turn is 20 * 1000^0.25
// Hz), and switching a section out dims the captions of what it owns.
TEST_F (SynthTerrainPanels, TheTerrainCutoffIsLogarithmicAndASectionSwitchDimsItsCaptions)
{
    ASSERT_TRUE (openWindow (project));
    auto* terrain = showPanelOfTrack<TerrainInstrumentPanel> (0);
    ASSERT_NE (terrain, nullptr);
    auto& cutoff = terrain->cutoff;
    // The project stores 112.4682, which is 20 * 1000^0.25. The tolerance of 1 Hz leaves room for
    // a knob that rounds its value: 112 still lies at about 0.2494 of the travel, inside the 0.002
    // allowed on the next line.
    EXPECT_NEAR (cutoff.getValue(), 112.0, 1.0);
    EXPECT_NEAR (cutoff.valueToProportionOfLength (cutoff.getValue()), 0.25, 0.002);
    // Half the travel is about 632 Hz and three quarters about 3557 Hz. A linear knob from 20 to
    // 20000 Hz would give 10010 Hz at the half.
    EXPECT_NEAR (cutoff.proportionOfLengthToValue (0.5), 20.0 * std::sqrt (1000.0), 1.0);
    EXPECT_NEAR (cutoff.proportionOfLengthToValue (0.75), 20.0 * std::pow (1000.0, 0.75), 1.0);

    auto* cut = terrain->findCaption (terrain->cutoff);
    // The envelope arrays run attack, decay, sustain, release, so index 0 is the attack and index
    // 3 the release.
    auto* attack = terrain->findCaption (terrain->filterEnv[0]);
    auto* ampRelease = terrain->findCaption (terrain->ampEnv[3]);
    ASSERT_TRUE (cut != nullptr && attack != nullptr && ampRelease != nullptr);
    EXPECT_EQ (cut->getText(), "Cut");
    EXPECT_NEAR (cut->getAlpha(), 1.0f, 0.01f);

    // The title's hit area is empty at first, so the click waits until it has been set. The ASSERT
    // returns from this lambda alone; the test itself goes on after a failure.
    auto clickTitle = [&] (juce::Component& display, const Virodad::SectionTitleLabel::Style& title) {
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !title.hitRect.isEmpty(); }));
        clickAt (display, title.hitRect.getCentre());
        pumpMessages (5);
    };
    auto& store = shell->getStore();
    clickTitle (terrain->filterDisplay, terrain->filterDisplay.title);
    auto* engine = terrain->liveEngine();
    ASSERT_NE (engine, nullptr);
    // The switch has to arrive in three places: the engine that sounds, the stored state of the
    // terrain track, which is first in the project, and the captions.
    EXPECT_EQ (engine->filterBypass, 1);
    EXPECT_TRUE ((bool) store.getState().tracks.front().internalInstrumentState["filterBypass"]);
    // The section's own caption goes to 0.45 and that of its envelope to 0.3, while the amp
    // release keeps its full alpha because it belongs to another section.
    EXPECT_NEAR (cut->getAlpha(), 0.45f, 0.01f);
    EXPECT_NEAR (attack->getAlpha(), 0.3f, 0.01f);
    EXPECT_NEAR (ampRelease->getAlpha(), 1.0f, 0.01f);

    // The filter is still switched out here, so this also shows that a second section can be
    // switched independently of the first.
    clickTitle (terrain->ampEnvDisplay, terrain->ampEnvDisplay.title);
    EXPECT_EQ (engine->ampEnvBypass, 1);
    EXPECT_NEAR (ampRelease->getAlpha(), 0.45f, 0.01f);
}
// Under the pointer, each of the terrain's eight envelope knobs tells what it does.
TEST_F (SynthTerrainPanels, TheTerrainsEnvelopeKnobsSayWhatTheyDo)
{
    ASSERT_TRUE (openWindow (project));
    auto* terrain = showPanelOfTrack<TerrainInstrumentPanel> (0);
    ASSERT_NE (terrain, nullptr);
    struct Case
    {
        MappedKnob& knob;
        // Only the beginning of the tooltip is compared, so more text may follow it.
        const char* starts;
    };
    const Case cases[] = {
        {terrain->filterEnv[0], "Filter envelope attack - how quickly the filter opens when a key is pressed."},
        {terrain->filterEnv[1], "Filter envelope decay - how quickly the filter settles after attack."},
        {terrain->filterEnv[2], "Filter envelope sustain - filter level while holding a key."},
        {terrain->filterEnv[3], "Filter envelope release - how quickly the filter closes after release."},
        {terrain->ampEnv[0], "Amp attack - how quickly sound reaches full volume."},
        {terrain->ampEnv[1], "Amp decay - how quickly volume drops after attack."},
        {terrain->ampEnv[2], "Amp sustain - volume level while holding a key."},
        {terrain->ampEnv[3], "Amp release - how quickly sound fades after releasing a key."},
    };
    for (const auto& c : cases)
    {
        // getComponentAt takes a point in the panel's own coordinates, so the knob's centre is
        // converted first.
        const auto centre = terrain->getLocalPoint (&c.knob, c.knob.getLocalBounds().getCentre());
        auto* under = terrain->getComponentAt (centre);
        ASSERT_NE (under, nullptr) << c.starts;
        auto* client = dynamic_cast<juce::TooltipClient*> (under);
        // The component under the pointer may be a child without a tooltip, so the search climbs
        // its parents. It stops at the panel, so that a tooltip on the panel can't stand in for
        // the knob's. Something covering the knob would be found first and fail the text check.
        for (auto* p = under; client == nullptr && p != nullptr && p != terrain; p = p->getParentComponent())
            client = dynamic_cast<juce::TooltipClient*> (p);
        ASSERT_NE (client, nullptr) << c.starts;
        EXPECT_TRUE (client->getTooltip().startsWith (c.starts)) << client->getTooltip();
    }
}

// The terrain panel's columns as the rack lays them out: the header's toggle,
// the middle column's 22-pixel rows with their gaps, and the right column's
// displays over 41-pixel knob rows.
TEST_F (SynthTerrainPanels, TheTerrainPanelStacksItsColumnsRowByRow)
{
    ASSERT_TRUE (openWindow (project));
    auto* t = showPanelOfTrack<TerrainInstrumentPanel> (0);
    ASSERT_NE (t, nullptr);
    // The fixed heights below are expected of a panel with at least this much room.
    ASSERT_GE (t->getHeight(), 300);
    EXPECT_EQ (t->hqButton.getWidth(), 30);
    EXPECT_EQ (t->hqButton.getRight(), t->getWidth() - 8);
    EXPECT_EQ (t->presetBar.getX(), 8);
    // The bar fills the space up to 6 pixels before the button, but is never wider than 500. A
    // panel 400 wide puts the button at 362 and leaves 348 for the bar; the cap takes over from a
    // width of 552.
    EXPECT_EQ (t->presetBar.getWidth(), juce::jmin (500, t->hqButton.getX() - 6 - 8));

    struct Step
    {
        const char* what;
        juce::Component* upper;
        juce::Component* lower;
        int height, gap;
    };
    // Each entry checks the upper row's height and the distance to the row below. With algorithm A
    // at y 100, its 22 pixels end at 122 and algorithm B must start at 124. The heading and the
    // height row have no gap, so the next row starts exactly at their bottom.
    const Step middle[] = {{"algorithm A", &t->algorithmA, &t->algorithmB, 22, 2},
                           {"algorithm B", &t->algorithmB, &t->morph, 22, 2},
                           {"morph", &t->morph, &t->motionMode, 22, 2},
                           {"movement", &t->motionMode, &t->wavetableHeading, 22, 2},
                           {"heading", &t->wavetableHeading, &t->height, 18, 0},
                           {"height", &t->height, &t->speed, 22, 0},
                           {"radius", &t->radius, &t->unisonHeading, 22, 2},
                           {"voices", &t->voices, &t->detune, 22, 0}};
    for (const auto& s : middle)
    {
        EXPECT_EQ (s.upper->getHeight(), s.height) << s.what;
        EXPECT_EQ (s.lower->getY(), s.upper->getBottom() + s.gap) << s.what;
    }
    EXPECT_EQ (t->rowLabels[0].getWidth(), 50);
    EXPECT_EQ (t->movementLabel.getWidth(), 70);

    auto* cut = t->findCaption (t->cutoff);
    EXPECT_EQ (t->filterDisplay.getHeight(), 50);
    EXPECT_EQ (cut->getY(), t->filterDisplay.getBottom() + 2);
    // 2 pixels of gap, the 41-pixel knob row and 3 more pixels make 46 between displays. Counted
    // from the top of the filter display, it ends at 50, the filter envelope runs from 96 to 133
    // and the amp envelope starts at 179.
    EXPECT_EQ (t->filterEnvDisplay.getY(), t->filterDisplay.getBottom() + 2 + 41 + 3);
    EXPECT_EQ (t->filterEnvDisplay.getHeight(), 37);
    EXPECT_EQ (t->ampEnvDisplay.getY(), t->filterEnvDisplay.getBottom() + 2 + 41 + 3);
    EXPECT_EQ (t->filterDisplay.getWidth(), 212);
    EXPECT_EQ (t->cutoff.getWidth(), 30);
}
// The synth's left area: titles 3 pixels above their rows and the bars below
// the titles' first 8 pixels, rows 5 pixels apart; the voices caption and combo
// with the unison spread beside them above the bottom row, which holds
// Vintage, Stereo and Glide level with the amp knobs.
TEST_F (SynthTerrainPanels, TheSynthsLeftAreaStacksOscillatorsAndTheUnisonBlock)
{
    ASSERT_TRUE (openWindow (project));
    auto* p = showPanelOfTrack<SynthPanel> (1);
    ASSERT_NE (p, nullptr);
    // A bar starts 5 pixels below its row's top, so the row is the bar's height plus 5. A bar of
    // 20 makes a row of 25, and with the spacing of 5 the tops lie 30 apart.
    const int rowHeight = p->osc[0].bar.getHeight() + 5;
    ASSERT_GE (rowHeight, 20);
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& o = p->osc[i];
        // The second caption's top serves as the top of the row, and the other positions are
        // measured from it.
        const int top = o.captions[1].getY();
        EXPECT_EQ (o.title.getY(), top - 3) << i;
        EXPECT_EQ (o.title.getHeight(), 11) << i;
        // The title is 11 pixels high, so its last 3 pixels overlap the bar.
        EXPECT_EQ (o.bar.getY(), o.title.getY() + 8) << i;
        if (i > 0)
        {
            EXPECT_EQ (top, p->osc[i - 1].captions[1].getY() + rowHeight + 5) << i;
        }
    }
    // The expected rectangle takes its y from the caption itself, so this line tests only x, width
    // and height. The comparisons with the morph slider and the vintage caption below fix the
    // vertical order.
    EXPECT_EQ (p->voicesCaption.getBounds(), juce::Rectangle<int> (4 + 7, p->voicesCaption.getY(), 49, 11));
    // 13 pixels down is the caption's height of 11 plus a gap of 2.
    EXPECT_EQ (p->voices.getBounds(), juce::Rectangle<int> (4 + 7, p->voicesCaption.getY() + 13, 49, 20));
    EXPECT_EQ (p->spreadCaption.getX(), p->voices.getRight() + 3);
    EXPECT_GT (p->voicesCaption.getY(), p->morphSlider.getBottom());
    EXPECT_LT (p->voices.getBottom(), p->vintageCaption.getY());
    EXPECT_EQ (p->vintageCaption.getY(), p->ampEnvCaptions[0].getY());
    EXPECT_EQ (p->vintageCaption.getWidth(), 44);
    EXPECT_EQ (p->widthCaption.getX(), p->vintageCaption.getRight() + 6);
    EXPECT_EQ (p->glideCaption.getX(), p->widthCaption.getRight() + 6);
    EXPECT_EQ (p->morphSwitch.getRight(), p->osc[0].captions[0].getX() - 3);
}
} // namespace

// A controller link switches the synth's morph as it switches any mapped
// control, and the change reaches the track's stored instrument state.
TEST_F (SynthTerrainPanels, AControllerLinkSwitchesTheSynthsMorph)
{
    ASSERT_TRUE (openWindow (project));
    auto* synth = showPanelOfTrack<SynthPanel> (1);
    ASSERT_NE (synth, nullptr);
    ASSERT_TRUE (synth->morphSwitch.getToggleState());
    // The cast reaches the switch through the interface for mapped controls, without the mouse,
    // and fails if the switch doesn't implement it.
    auto* mapped = dynamic_cast<MappedControlHelpers::KeyboardMappedControl*> (&synth->morphSwitch);
    ASSERT_NE (mapped, nullptr);
    // Reads the store afresh on each call, so the waits below see later changes. A missing
    // property counts as on, so a false result can only come from a value that was written.
    const auto storedMorphOn = [this] {
        return (bool) shell->getStore().getState().tracks[1].internalInstrumentState.getProperty ("oscMorphOn", true);
    };
    mapped->setValueFromMapping (0.0, 0.0, true);
    // A timeout isn't handled here, since the checks after it then report the failure.
    pumpMessagesUntil ([&] { return !storedMorphOn(); });
    EXPECT_FALSE (synth->morphSwitch.getToggleState());
    EXPECT_FALSE (storedMorphOn());
    // The stored value has just been false, so reading true afterwards shows that this second
    // change reached the store too.
    mapped->setValueFromMapping (1.0, 1.0, true);
    pumpMessagesUntil ([&] { return storedMorphOn(); });
    EXPECT_TRUE (storedMorphOn());
}
