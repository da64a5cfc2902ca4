/*
 * Drives the sampled-instrument panel through its own child controls and checks what reaches its
 * owner, its processor and the screen. Most tests go through a fixture that binds a panel to a
 * processor and counts change reports: a user edit reports once and waits for the owner to read it
 * with captureState, while refreshFromProcessor pulls the processor's state in without a report.
 * Periodic work is run by calling tickNow by hand, so no test waits for the 30 Hz timer. Tests
 * that need a panel on screen put it on the desktop and are skipped where there is no display.
 */
#include "instrumentpanels/sfz/SfzInstrumentPanel.h"

#include "PanelTestSupport.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "support/TemporaryHome.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// Setting elementOutputs is what makes the panel build channel strips instead of group knobs, one
// for each of the seven groups. The file lookup returns an empty juce::File, so no sample set is
// ever found, and the single variant keeps the type box hidden.
SfzInstrumentConfig stripsConfig()
{
    SfzInstrumentConfig c;
    c.id = "drums_test";
    c.displayName = "Drums";
    c.variants = {{"Default", "kit.sfz"}};
    c.groups = {{"Kick", "Kick", 1.0f}, {"Snare", "Snare", 0.8f}, {"HiHat", "HiHat", 1.0f}, {"Toms", "Toms", 1.0f},
                {"Ride", "Ride", 1.0f},  {"Crash", "Crash", 1.0f},  {"Perc", "Perc", 1.0f}};
    c.elementOutputs = true;
    c.findSfzFile = [] (const juce::String&) { return juce::File(); };
    return c;
}

// The knob counterpart: elementOutputs stays at its default, so the two groups get knobs. Two
// variants make the type box visible, and the 0.5 of Resonance differs from unity so that a test
// can tell the configured gain from the starting one.
SfzInstrumentConfig knobsConfig()
{
    SfzInstrumentConfig c;
    c.id = "piano_test";
    c.displayName = "Piano";
    c.variants = {{"Original", "a.sfz"}, {"Bright", "b.sfz"}};
    c.groups = {{"Notes", "Notes", 1.0f}, {"Resonance", "Resonance", 0.5f}};
    c.findSfzFile = [] (const juce::String&) { return juce::File(); };
    return c;
}

// The processor is declared ahead of the panel and therefore outlives it. Keep that order, since
// the panel works on a processor it does not own.
struct Bound
{
    explicit Bound (const SfzInstrumentConfig& c) : processor (c)
    {
        // The palette is one shared instance, so a change made by an earlier test would otherwise
        // show up in the colours and golden images here.
        ThemePalette::resetToDefaultsForTesting();
        panel.setSize (560, 300);
        // Hooked up before binding, so a report sent by the binding itself would be counted too
        // and upset the tests that expect zero.
        panel.onParametersChanged = [this] { ++reports; };
        panel.bindProcessor (&processor);
    }
    // Runs before any member is destroyed, so the panel lets go of the processor while both still
    // exist.
    ~Bound() { panel.bindProcessor (nullptr); }
    SfzInstrumentProcessor processor;
    SfzInstrumentPanel panel;
    int reports = 0;
};
} // namespace

TEST (SfzInstrumentPanel, PolyphonyShowsTheNearestEntry)
{
    struct Case
    {
        int voices, shown;
    };
    // 40 is 8 away from 32 but 24 away from 64, and 56 is the mirror case. Counts outside the list
    // land on its ends: 1000 on 192 and 1 on 8.
    for (const auto& c : {Case{100, 96}, Case{40, 32}, Case{56, 64}, Case{16, 16}, Case{1000, 192}, Case{1, 8}})
        EXPECT_EQ (SfzInstrumentPanel::nearestPolyphony (c.voices), c.shown) << c.voices;
}

// A strip never ends up without a target: an empty list becomes {-1}, the instrument output.
// Repeats are dropped and the first occurrence keeps its place, so {3, 3, -1, 3} becomes {3, -1},
// while {0} stays as it is because -1 is only a fallback.
TEST (SfzInstrumentPanel, StripTargetsAreNormalisedAndToggled)
{
    using V = std::vector<juce::int64>;
    struct Case
    {
        V in, out;
    };
    for (const auto& c : {Case{{}, {-1}}, Case{{3, 3, -1, 3}, {3, -1}}, Case{{0}, {0}}})
        EXPECT_EQ (SfzInstrumentPanel::normaliseOutputTargets (c.in), c.out);

    Bound b (stripsConfig());
    ASSERT_EQ (b.panel.getStrips().size(), 7u);
    EXPECT_TRUE (b.panel.getGroupKnobs().empty());
    auto& kick = *b.panel.getStrips()[0];
    EXPECT_EQ (kick.name.getTooltip(), "Click arrow to route output: Instrument Output");
    // Menu results are not target ids: 101 stands for target 0, which joins the -1 already there
    // instead of replacing it.
    b.panel.handleOutputMenuResult (0, 101); // "Master"
    EXPECT_EQ (kick.targets, (V{-1, 0}));
    EXPECT_EQ (kick.name.getTooltip(), "Click arrow to route output: Instrument Output, Master");
    // Two steps: {-1, 0} loses -1 and becomes {0}, then loses 0 and would be empty, which
    // normalising turns back into {-1}.
    b.panel.toggleStripTarget (0, -1);
    b.panel.toggleStripTarget (0, 0);
    EXPECT_EQ (kick.targets, (V{-1})); // its only target removed: back to the instrument
    b.panel.handleOutputMenuResult (0, 205); // a bus that is not there
    b.panel.handleOutputMenuResult (42, 100); // a strip that is not there
    EXPECT_EQ (kick.targets, (V{-1}));

    // Routes reach the state the owner reads back, and it hears each change once.
    const int before = b.reports;
    // The count was taken before this call, so the single report expected below also proves that
    // handing over new routes is not an edit. Result 200 then picks the first entry of the first
    // list, whose id 77 is what gets stored.
    b.panel.setRouteTargets ({{77, "Drum Bus"}}, {{900, "Out 3/4"}});
    b.panel.handleOutputMenuResult (0, 200);
    EXPECT_EQ (b.reports, before + 1);
    const auto captured = b.panel.captureState();
    ASSERT_FALSE (captured.groupOutputTargets.empty());
    EXPECT_EQ (captured.groupOutputTargets[0].first, "Kick");
    EXPECT_EQ (captured.groupOutputTargets[0].second, (V{-1, 77}));
    EXPECT_EQ (b.panel.targetName (900), "Out 3/4");
    // An id found in no route list still gets a readable name, made from the number itself.
    EXPECT_EQ (b.panel.targetName (5), "Target 5");
}

TEST (SfzInstrumentPanel, TheRoutingMenuHoldsSectionsOnlyForRoutesThatExist)
{
    Bound b (stripsConfig());
    // Returns items and section headers as a pair. A separator adds 0 to whichever counter is
    // picked, so it is counted as neither.
    auto count = [] (const juce::PopupMenu& m) {
        int items = 0, headers = 0;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            (it.getItem().isSectionHeader ? headers : items) += it.getItem().isSeparator ? 0 : 1;
        return std::pair{items, headers};
    };
    // With no routes there are just the two fixed entries, the instrument output and Master,
    // without a header. One route in the first list adds its entry and one header, giving 3 and 1;
    // the empty second list adds nothing.
    EXPECT_EQ (count (b.panel.buildOutputMenu (0)), std::make_pair (2, 0));
    b.panel.setRouteTargets ({{77, "Drum Bus"}}, {});
    EXPECT_EQ (count (b.panel.buildOutputMenu (0)), std::make_pair (3, 1));
}

TEST (SfzInstrumentPanel, CaptureRefreshAndAPresetApply)
{
    Bound b (knobsConfig());
    ASSERT_EQ (b.panel.getGroupKnobs().size(), 2u);
    EXPECT_TRUE (b.panel.variantBox.isVisible());
    EXPECT_EQ (b.panel.getTimerHz(), 30);

    // An edit: one report; the owner reads the panel back and stores it, the
    // panel leaves the processor alone.
    b.panel.reverbKnob.setValue (0.7, juce::sendNotificationSync);
    EXPECT_EQ (b.reports, 1);
    // 0.3 is the reverb the processor had before the edit. The new 0.7 gets there only when the
    // owner stores the captured state.
    EXPECT_NEAR ((double) b.processor.getState()["reverb"], 0.3, 1e-6);
    auto captured = b.panel.captureState();
    EXPECT_FLOAT_EQ (captured.reverb, 0.7f);
    ASSERT_EQ (captured.groupGains.size(), 2u);
    // No state applied yet: every group starts at unity (the configured 0.5 comes with a state).
    EXPECT_FLOAT_EQ (captured.groupGains[1].second, 1.0f);

    // An outside change shows without a report.
    b.processor.setState (instrumentFxStateToVar ([] {
        InstrumentFxState s;
        s.reverb = 0.1f;
        s.masterGainDb = -12.0f;
        s.groupGains = {{"Notes", 0.25f}};
        return s;
    }()));
    b.panel.refreshFromProcessor();
    EXPECT_NEAR (b.panel.reverbKnob.getValue(), 0.1, 1e-6);
    EXPECT_NEAR (b.panel.masterLevelSlider.getSlider().getValue(), -12.0, 1e-6);
    EXPECT_NEAR (b.panel.getGroupKnobs()[0]->knob.getValue(), 0.25, 1e-6);
    EXPECT_EQ (b.reports, 1);

    // A preset: its voice count is not taken, its EQ is; no "sfzFile" keeps the variant.
    b.panel.polyBox.setSelectedId (32, juce::dontSendNotification);
    b.panel.variantBox.setSelectedItemIndex (1, juce::dontSendNotification);
    InstrumentFxState preset;
    preset.reverb = 0.9f;
    preset.numVoices = 8;
    preset.eq[5] = 4.5f;
    auto presetVar = instrumentFxStateToVar (preset);
    // The var shares its reference-counted object, so removing the property through this pointer
    // changes presetVar itself.
    presetVar.getDynamicObject()->removeProperty ("sfzFile");
    int applied = 0;
    // The checks inside run only if the callback does, which is why the calls are counted and
    // compared with 1 afterwards.
    b.panel.onPresetStateApplied = [&] (const InstrumentFxState& s) {
        ++applied;
        EXPECT_EQ (s.numVoices, 32);
        EXPECT_FLOAT_EQ (s.eq[5], 4.5f);
    };
    b.panel.applyPresetState (presetVar);
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (b.panel.polyBox.getSelectedId(), 32);
    EXPECT_EQ (b.panel.variantBox.getSelectedItemIndex(), 1);
    EXPECT_NEAR (b.panel.reverbKnob.getValue(), 0.9, 1e-6);
}

// The panel's own preset bar lists the bound instrument's presets: the
// stored preset name shows without loading, a chosen preset is applied once
// and the processor keeps the bar's name for it.
TEST (SfzInstrumentPanel, ItsPresetBarListsTheInstrumentsPresetsAndAChoiceIsOneEdit)
{
    VirodadTest::TemporaryHome home;
    const auto installed = home.folder().getChildFile ("installed");
    // Presets are looked up by the configuration's id, here in the folder "internal-" followed by
    // "piano_test". A changed id needs a changed folder name, or the bar comes up empty.
    const auto device = installed.getChildFile ("internal-piano_test");
    ASSERT_TRUE (device.createDirectory());
    InstrumentFxState hall;
    hall.reverb = 0.85f;
    hall.groupGains = {{"Resonance", 0.2f}};
    device.getChildFile ("Bright Hall.json").replaceWithText (juce::JSON::toString (instrumentFxStateToVar (hall)));
    device.getChildFile ("Dry Room.json").replaceWithText (juce::JSON::toString (instrumentFxStateToVar ({})));
    // Has to be in place before the panel is bound, because the bar already lists its two entries
    // right after that. Being declared first, it also lasts until the panel is gone.
    const Virodad::ScopedInstalledPresetsRoot root (installed);

    Bound b (knobsConfig());
    auto* bar = b.panel.getOwnPresetBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getParentComponent(), &b.panel);
    EXPECT_FALSE (bar->getBounds().isEmpty());
    ASSERT_EQ (bar->getEntries().size(), 2u);

    // A stored name is shown, nothing is loaded.
    InstrumentFxState stored;
    stored.presetName = "Dry Room";
    // This value is set only in the stored state and not in Dry Room.json, so the knob at 0.33
    // shows that the name was displayed without applying the preset behind it.
    stored.reverb = 0.33f;
    b.processor.setState (instrumentFxStateToVar (stored));
    b.panel.refreshFromProcessor();
    EXPECT_EQ (bar->getSelectedPresetName(), "Dry Room");
    EXPECT_NEAR (b.panel.reverbKnob.getValue(), 0.33, 1e-6);
    EXPECT_EQ (b.reports, 0);

    ASSERT_TRUE (bar->selectPresetByName ("Bright Hall"));
    // The choice moves the reverb and a group knob together, yet the owner hears of one edit, not
    // one for each control.
    EXPECT_EQ (b.reports, 1);
    EXPECT_NEAR (b.panel.reverbKnob.getValue(), 0.85, 1e-6);
    EXPECT_NEAR (b.panel.getGroupKnobs()[1]->knob.getValue(), 0.2, 1e-6);
    EXPECT_EQ (b.processor.getState()["presetName"].toString(), "Bright Hall");
    EXPECT_EQ (b.panel.captureState().presetName, "Bright Hall");

    // Another instrument class bound: a bar of its own presets (none here).
    SfzInstrumentProcessor other (stripsConfig());
    b.panel.bindProcessor (&other);
    // Asked for again instead of using the earlier pointer, since binding another instrument
    // brings a different bar.
    ASSERT_NE (b.panel.getOwnPresetBar(), nullptr);
    EXPECT_TRUE (b.panel.getOwnPresetBar()->getEntries().empty());
    // "other" is destroyed before the fixture, so the panel goes back to the fixture's processor
    // first and is not left bound to an object that has ended.
    b.panel.bindProcessor (&b.processor);
}

// A preset's group channel strips (their EQs) are merged only into an
// instrument that shows strips; a knob instrument keeps no strips of its own.
TEST (SfzInstrumentPanel, APresetsGroupStripsReachOnlyAStripInstrument)
{
    struct Case
    {
        SfzInstrumentConfig config;
        bool merged;
    };
    for (const auto& c : {Case{stripsConfig(), true}, Case{knobsConfig(), false}})
    {
        Bound b (c.config);
        InstrumentFxState preset;
        // Starts from the default element and changes two of its values, so that index 4 can be
        // recognised after the merge.
        auto element = InstrumentFxState::defaultElement();
        element[0] = 0.4f;
        element[4] = 5000.0f; // the low-pass
        preset.groupElements = {{c.config.groups[0].name, element}};
        InstrumentFxState applied;
        b.panel.onPresetStateApplied = [&] (const InstrumentFxState& s) { applied = s; };
        b.panel.applyPresetState (instrumentFxStateToVar (preset));
        const auto* e = findByName (applied.groupElements, c.config.groups[0].name);
        // One comparison covers both cases: the strip instrument must have an entry for its first
        // group and the knob instrument must have none. The null check that follows is needed for
        // the second case, which passes with a null pointer.
        ASSERT_EQ (e != nullptr, c.merged) << c.config.id;
        if (e != nullptr)
        {
            EXPECT_FLOAT_EQ ((*e)[4], 5000.0f);
        }
    }
}

TEST (SfzInstrumentPanel, ASingleVariantHidesTheTypeBoxAndAGoneProcessorStopsTheClock)
{
    auto config = stripsConfig();
    // Held by pointer so that it can be destroyed while the panel is still bound to it. The next
    // tick has to cope with that and stop the timer, leaving a rate of 0.
    auto processor = std::make_unique<SfzInstrumentProcessor> (config);
    SfzInstrumentPanel panel;
    panel.bindProcessor (processor.get());
    EXPECT_FALSE (panel.variantBox.isVisible());
    EXPECT_FALSE (panel.typeLabel.isVisible());
    processor.reset();
    panel.tickNow();
    EXPECT_EQ (panel.getTimerHz(), 0);
    EXPECT_FALSE (panel.isTimerRunning());
}

TEST (SfzInstrumentPanel, GainTaperOfTheStripLevels)
{
    Bound b (stripsConfig());
    auto& level = b.panel.getStrips()[0]->level;
    // Unity gain sits at 0.8 of the travel and 2.0 at the top. A gain of 4.0 is beyond the range
    // and is held at 1.0.
    struct Case
    {
        double gain, position;
    };
    for (const auto& c : {Case{1.0, 0.8}, Case{2.0, 1.0}, Case{0.0, 0.0}, Case{4.0, 1.0}})
        EXPECT_NEAR (level.valueToProportionOfLength (c.gain), c.position, 1e-3) << c.gain;
    EXPECT_NEAR (level.proportionOfLengthToValue (0.0), 0.0, 1e-9);
    // Shows that the taper is not linear: a straight line through unity at 0.8 would give 0.52 /
    // 0.8 = 0.65, about -3.7 dB, while the strip gives about -9.1 dB, a gain near 0.35.
    EXPECT_NEAR (20.0 * std::log10 (level.proportionOfLengthToValue (0.52)), -9.1, 0.2);
}

TEST (SfzInstrumentPanel, GoldenImagesWithStripsAndWithKnobs)
{
    CustomLookAndFeel look;
    // The pair deduces const char* for both literals, so the two elements have one type although
    // the names differ in length.
    for (auto [config, name] : {std::pair{stripsConfig(), "sfzPanelStrips.png"}, std::pair{knobsConfig(), "sfzPanelKnobs.png"}})
    {
        Bound b (config);
        b.panel.setLookAndFeel (&look);
        // The strips keep the fixture's 560 pixels; the knob layout is narrower and is laid out
        // again at 330.
        b.panel.setSize (config.elementOutputs ? 560 : 330, 300);
        EXPECT_TRUE (VirodadTest::matchesGolden (PanelTest::paint (b.panel), PanelTest::goldenFile (name))) << name;
        b.panel.setLookAndFeel (nullptr);
    }
}

// The fixture never puts its panel on the desktop, so it counts as not showing and a tick must
// neither write a status nor cause a repaint.
TEST (SfzInstrumentPanel, AHiddenOrMutedPanelLeavesItsMetersAndStatusAlone)
{
    Bound b (stripsConfig());
    b.panel.tickNow(); // not on screen
    EXPECT_EQ (b.panel.statusLabel.getText(), "");
    EXPECT_EQ (b.panel.getTickRepaints(), 0);
    b.panel.setMuted (true);
    b.panel.tickNow();
    EXPECT_EQ (b.panel.statusLabel.getText(), "");
}

// An unbound panel still keeps its own knob values, so reverb reads 0.6, but the edit is not
// reported. What depends on an instrument stays empty, and the EQ is the default one.
TEST (SfzInstrumentPanel, WithoutAProcessorTheCaptureHasNoFileGroupsOrEdits)
{
    SfzInstrumentPanel panel;
    int reports = 0;
    panel.onParametersChanged = [&] { ++reports; };
    panel.reverbKnob.setValue (0.6, juce::sendNotificationSync);
    const auto s = panel.captureState();
    EXPECT_TRUE (s.sfzFile.isEmpty());
    EXPECT_TRUE (s.groupGains.empty());
    EXPECT_EQ (s.eq, InstrumentFxState::defaultEq());
    EXPECT_FLOAT_EQ (s.reverb, 0.6f);
    EXPECT_EQ (reports, 0);
}

TEST (SfzInstrumentPanel, AShownPanelSaysWhenItsSampleSetIsMissing)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    auto config = stripsConfig(); // its file is found nowhere
    SfzInstrumentProcessor processor (config);
    processor.setState (instrumentFxStateToVar (InstrumentFxState{}));
    SfzInstrumentPanel panel;
    panel.setSize (560, 300);
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.bindProcessor (&processor);
    // Waits for the status to arrive, giving the message loop 10 ms per round and about a second
    // in all. It leaves early once the text is there, and the check after the loop decides.
    for (int i = 0; i < 100 && panel.statusLabel.getText() != "not found"; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        panel.tickNow();
    }
    EXPECT_EQ (panel.statusLabel.getText(), "not found");
    EXPECT_EQ (panel.statusLabel.findColour (juce::Label::textColourId), juce::Colour (0xffee6666));
    panel.bindProcessor (nullptr);
    panel.removeFromDesktop();
}

// A preview note the engine played is a change its panel shows: the next
// tick of a shown panel reads the engine again, once.
TEST (SfzInstrumentPanel, APlayedPreviewNoteMakesTheShownPanelReadTheEngineAgain)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    Bound b (knobsConfig());
    b.panel.addToDesktop (0);
    b.panel.setVisible (true);
    // The block size of 256 matches the buffer rendered below.
    b.processor.prepare (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;

    // Behind the panel's back: the state moves, nothing tells the panel.
    b.processor.setState (instrumentFxStateToVar ([] {
        InstrumentFxState s;
        s.reverb = 0.15f;
        return s;
    }()));
    // This tick must change nothing: the knob stays at 0.3 although the processor already holds
    // 0.15, because a tick reads again only after a reported change.
    b.panel.tickNow();
    EXPECT_NEAR (b.panel.reverbKnob.getValue(), 0.3, 1e-6) << "no change was reported yet";

    b.processor.previewNoteOn (60);
    block.clear();
    // The note has to be rendered before the tick, since it is the engine playing it that reports
    // the change.
    b.processor.render (block, midi);
    b.panel.tickNow();
    EXPECT_NEAR (b.panel.reverbKnob.getValue(), 0.15, 1e-6);
    // Asking also takes the change, so this false means the tick had already done so and a further
    // tick would find nothing new.
    EXPECT_FALSE (b.processor.consumeStateChanged()) << "the panel took the change";
    EXPECT_EQ (b.reports, 0) << "a re-read reports nothing";
    b.panel.removeFromDesktop();
}

TEST (SfzInstrumentPanel, AStripNameReleaseOpensRoutingOnTheArrowAndAuditionsElsewhere)
{
    SfzInstrumentPanel::PopupNameLabel label;
    label.setSize (60, 12); // arrow zone: x 49..58
    int arrows = 0, names = 0;
    label.onArrowClicked = [&] { ++arrows; };
    label.onNameClicked = [&] { ++names; };
    struct Case
    {
        float x;
        juce::ModifierKeys mods;
        int arrows, names;
    };
    // The expected numbers are running totals, not counts for a single row: the counters are never
    // reset, so rows cannot be moved or inserted without working out the later ones again. The two
    // right-button rows leave both totals at 1 and 2.
    const Case cases[] = {
        {52.0f, juce::ModifierKeys::leftButtonModifier, 1, 0},
        {20.0f, juce::ModifierKeys::leftButtonModifier, 1, 1},
        {48.0f, juce::ModifierKeys::leftButtonModifier, 1, 2}, // just left of the arrow
        {20.0f, juce::ModifierKeys::rightButtonModifier, 1, 2},
        {52.0f, juce::ModifierKeys::rightButtonModifier, 1, 2},
    };
    for (const auto& c : cases)
    {
        label.mouseUp (VirodadTest::mouseEventOn (label, {c.x, 6.0f}, c.mods));
        EXPECT_EQ (arrows, c.arrows) << c.x;
        EXPECT_EQ (names, c.names) << c.x;
    }
}

TEST (SfzInstrumentPanel, StripKnobSizeByAreaHeight)
{
    // Worked through: 140 gives 30 * 0.85 = 25.5, rounded to the even 26, and 180 gives 50 * 0.85
    // = 42.5, rounded to the even 42. 181 gives 50.5 * 0.85 = 42.9 and so 43, which shows that the
    // halving keeps its fraction. At 100 the 10 is raised to 28, giving 23.8 and so 24; at 400 the
    // 160 is held at 54, giving 45.9 and so 46.
    struct Case
    {
        int height, size;
    };
    // 28..54 of (h - 80) / 2, times 0.85, never under 24; halves to even.
    for (const auto& c : {Case{0, 24}, Case{100, 24}, Case{140, 26}, Case{150, 30}, Case{180, 42}, Case{181, 43},
                          Case{188, 46}, Case{400, 46}})
        EXPECT_EQ (sfzStripKnobSize (c.height), c.size) << c.height;
}
