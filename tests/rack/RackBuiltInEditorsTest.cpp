#include "RackTestModels.h"
#include "editors/sample/WaveformComponent.h"

#include "effecteditors/CompressorInternalEffect.h"
#include "effecteditors/DelayInternalEffect.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effecteditors/FilterInternalEffect.h"
#include "effecteditors/LimiterInternalEffect.h"
#include "effecteditors/MidiRecorderMidiEffect.h"
#include "effecteditors/MidiRouterMidiEffect.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effecteditors/RandomMidiEffect.h"
#include "effecteditors/RecorderInternalEffect.h"
#include "effects/midirecorder/MidiRecorderMidiProcessor.h"
#include "effects/processors/ArpeggiatorMidiProcessor.h"
#include "effects/processors/CompressorEffectProcessor.h"
#include "effects/processors/DelayEffectProcessor.h"
#include "effects/processors/FilterEffectProcessor.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effects/processors/PitchMidiProcessor.h"
#include "effects/processors/Reverb2EffectProcessor.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "theme/CustomLookAndFeel.h"
#include "widgets/EditorControls.h"
#include "widgets/MappedKnob.h"
#include "widgets/MidiEffectPanels.h"

#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "widgets/RackSidebarComponent.h"

#include <gtest/gtest.h>

using namespace RackTest;

namespace
{
RackViewModel trackWithBuiltIns (const std::vector<const char*>& audio, const std::vector<const char*>& midi)
{
    auto v = instrumentTrack (0, 0);
    for (size_t i = 0; i < audio.size(); ++i)
        v.audioSlots.push_back (audioSlot (v.owner, (int)i, audio[i]));
    for (size_t i = 0; i < midi.size(); ++i)
    {
        auto s = midiSlot (v.owner, (int)i);
        s.isInternal = true;
        s.pluginPath = {};
        s.internalPluginId = midi[i];
        v.midiSlots.push_back (s);
    }
    return v;
}

// The rack asks the registries for each built-in slot's panel; once the editor
// layer has filled the factories, every slot shows its editor, restored from
// the slot's state without a report, and an edit comes back as one state intent.
TEST (RackBuiltInEditors, SlotsShowTheRegisteredPanelsAndReportEdits)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    CustomLookAndFeel look;
    RackChainComponent chain;
    chain.setLookAndFeel (&look);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    chain.setSize (2600, 260);
    auto v = trackWithBuiltIns ({"filter", "overdrive", "limiter", "reverb", "tape", "tube", "pan2d", "bitcrusher"},
                                {"midi_arpeggiator", "midi_velocity_curve", "midi_scale_chord"});
    auto* state = new juce::DynamicObject();
    state->setProperty ("cutoff", 4000.0);
    v.audioSlots[0].internalState = juce::var (state);
    chain.setViewModel (v);
    chain.resized();

    int panels = 0;
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (auto* host = chain.getHost (h); host != nullptr && host->getPanel() != nullptr)
            ++panels;
    EXPECT_EQ (panels, 11);
    EXPECT_TRUE (intentsOf<SetInternalPluginStateIntent> (sent).empty()); // restoring reports nothing

    RackSlotHost* filterHost = nullptr;
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (auto* host = chain.getHost (h);
            host->getKind() == RackSlotKind::AudioEffect && host->getSlotRef().slotIndex == 0)
            filterHost = host;
    ASSERT_NE (filterHost, nullptr);
    auto* filter = dynamic_cast<ModulatableSlotComponent*> (filterHost->getPanel());
    ASSERT_NE (filter, nullptr);
    auto* controls = filter->getEditorControls();
    ASSERT_NE (controls, nullptr);
    auto* cutoff = controls->find ("Cutoff");
    ASSERT_NE (cutoff, nullptr);
    EXPECT_DOUBLE_EQ (cutoff->knob->getValue(), 4000.0);
    cutoff->knob->setValue (500.0, juce::sendNotificationSync);
    const auto edits = intentsOf<SetInternalPluginStateIntent> (sent);
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_DOUBLE_EQ ((double)edits[0].state["cutoff"], 500.0);
    EXPECT_EQ (edits[0].slotIndex, 0);

    // A picture for the eye: the whole chain.
    juce::Image image (juce::Image::ARGB, chain.getWidth(), chain.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff101014));
        chain.paintEntireComponent (g, false);
    }
    juce::PNGImageFormat png;
    const auto out =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("rack_builtin_editors.png");
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (stream.openedOk())
        png.writeImageToStream (image, stream);
    chain.setLookAndFeel (nullptr);
}

// The scale-and-chord slot's keyboard shows what the slot's processor plays,
// as the engine's second per-note array reports it, and goes dark when bypassed.
TEST (RackBuiltInEditors, TheScaleChordSlotLightsTheNotesItsEffectPlays)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (900, 260);
    auto v = trackWithBuiltIns ({}, {"midi_scale_chord"});
    v.midiSlots[0].activity.notes[0][60] = 1.0f; // what came in is not what it plays
    v.midiSlots[0].activity.notes[1][64] = 0.8f;
    chain.setViewModel (v);
    ScaleChordMidiEffect* panel = nullptr;
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (auto* p = dynamic_cast<ScaleChordMidiEffect*> (chain.getHost (h)->getPanel()))
            panel = p;
    ASSERT_NE (panel, nullptr);
    EXPECT_FLOAT_EQ (panel->getKeyboard().levels[64], 0.8f);
    EXPECT_EQ (panel->getKeyboard().levels[60], 0.0f);
    EXPECT_TRUE (panel->getKeyboard().lit);

    v.midiSlots[0].bypassed = true;
    chain.setViewModel (v);
    EXPECT_FALSE (panel->getKeyboard().lit);
    EXPECT_EQ (panel->getKeyboard().levels[64], 0.0f);
}
} // namespace

// The recorder's slot shows its panel bound to the slot's recorder; the take
// handle's click and excerpt leave as the rack's send requests for that slot,
// and the panel names the chain's track.
TEST (RackBuiltInEditors, TheRecorderSlotSendsItsTakeThroughTheRack)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    chain.setSize (1400, 320);
    RecorderEffectProcessor recorder;
    recorder.prepareToPlay (48000.0, 480);
    auto v = audioTrack (0);
    v.audioSlots.push_back (audioSlot (v.owner, 0, "filter"));
    v.audioSlots.push_back (audioSlot (v.owner, 1, "recorder"));
    v.audioSlots[1].processor = &recorder;
    chain.setViewModel (v);
    chain.resized();

    auto* host = chain.findSlotHost (RackSlotKind::AudioEffect, 1);
    ASSERT_NE (host, nullptr);
    auto* panel = dynamic_cast<RecorderInternalEffect*> (host->getPanel());
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->getRecordButton().isEnabled()) << "bound to the slot's recorder";
    EXPECT_EQ (panel->getSampleEditor().getWaveformView().getContextText(), "Voice");
    // The rack's title is asked at each use: a renamed track names the next take.
    const auto title = v.title;
    v.title = "Lead";
    chain.setViewModel (v);
    ASSERT_TRUE (panel->trackNameProvider != nullptr);
    EXPECT_EQ (panel->trackNameProvider(), "Lead");
    v.title = title;
    chain.setViewModel (v);

    panel->getRecordButton().onClick();
    juce::AudioBuffer<float> block (2, 480);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 480; ++i)
            block.setSample (c, i, 0.5f * std::sin ((float)i * 0.1f));
    for (int b = 0; b < 100; ++b)
        recorder.processBlock (block);
    panel->getRecordButton().onClick();
    panel->timerCallback();
    ASSERT_TRUE (panel->getTakeGrip().isEnabled());
    panel->getTakeGrip().onClick();
    auto takes = intentsOf<SendRecorderTakeToTrackIntent> (sent);
    ASSERT_EQ (takes.size(), 1u);
    EXPECT_EQ (takes[0].slotIndex, 1);
    EXPECT_EQ (takes[0].owner.trackIndex, v.owner.trackIndex);

    panel->getSampleEditor().setSelectionAndNotify (0.25, 0.5);
    panel->getTakeGrip().onClick();
    ASSERT_EQ (intentsOf<SendRecorderExcerptToTrackIntent> (sent).size(), 1u);
    EXPECT_EQ (intentsOf<SendRecorderExcerptToTrackIntent> (sent)[0].slotIndex, 1);

    // The slot's recorder goes with its slot: the panel forgets it.
    v.audioSlots[1].processor = nullptr;
    chain.setViewModel (v);
    EXPECT_FALSE (panel->getRecordButton().isEnabled());
}

// The rack's rows for the sidechain panels: the slot's source state reaches
// the editor, and its window and source menus leave as the rack's intents.
TEST (RackBuiltInEditors, SidechainPanelsOpenTheirMenusAndWindowsThroughTheRack)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    chain.setSize (1800, 320);
    auto v = audioTrack (0);
    v.audioSlots.push_back (audioSlot (v.owner, 0, "multiband"));
    v.audioSlots.push_back (audioSlot (v.owner, 1, "compressor"));
    v.audioSlots.push_back (audioSlot (v.owner, 2, "eqcurve"));
    chain.setViewModel (v);
    chain.resized();

    auto* multiband =
        dynamic_cast<MultibandInternalEffect*> (chain.findSlotHost (RackSlotKind::AudioEffect, 0)->getPanel());
    auto* compressor =
        dynamic_cast<CompressorInternalEffect*> (chain.findSlotHost (RackSlotKind::AudioEffect, 1)->getPanel());
    ASSERT_NE (multiband, nullptr);
    ASSERT_NE (compressor, nullptr);
    EXPECT_FALSE (multiband->isSidechainActive());
    EXPECT_TRUE (compressor->hasSidechainSourceChooser());

    ASSERT_TRUE (multiband->onSidechainSourceMenu);
    multiband->onSidechainSourceMenu ({10, 20, 30, 18});
    const auto menus = intentsOf<ShowSidechainSourceMenuIntent> (sent);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menus[0].slotIndex, 0);
    EXPECT_EQ (menus[0].anchor, juce::Rectangle<int> (10, 20, 30, 18));

    // The EQ's external key button asks for the same menu, for its own slot.
    auto* eq = dynamic_cast<EQCurveInternalEffect*> (chain.findSlotHost (RackSlotKind::AudioEffect, 2)->getPanel());
    ASSERT_NE (eq, nullptr);
    ASSERT_TRUE (eq->getBandRow().extButton.onRightClick);
    eq->getBandRow().extButton.onRightClick();
    const auto eqMenus = intentsOf<ShowSidechainSourceMenuIntent> (sent);
    ASSERT_EQ (eqMenus.size(), 2u);
    EXPECT_EQ (eqMenus[1].slotIndex, 2);

    ASSERT_TRUE (multiband->openInWindowButton.isVisible());
    multiband->openInWindowButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const auto windows = intentsOf<ToggleEditorIntent> (sent);
    ASSERT_EQ (windows.size(), 1u);
    EXPECT_TRUE (windows[0].ensureOpen);
    EXPECT_EQ (windows[0].slotIndex, 0);

    v.audioSlots[0].hasSidechainSource = true;
    v.audioSlots[0].sidechainSourceLabel = "Kick";
    chain.setViewModel (v);
    EXPECT_TRUE (multiband->isSidechainActive());
}

// Widening a panel from its own handle (the curve EQ's graph) moves the
// slots after it at once, before the store answers; a width the view model
// brings is laid out by the chain's own update.
TEST (RackBuiltInEditors, APanelWidenedByItsHandleMovesTheNextSlotAtOnce)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    chain.setSize (2400, 320);
    auto v = audioTrack (0);
    v.audioSlots.push_back (audioSlot (v.owner, 0, "eqcurve"));
    v.audioSlots.push_back (audioSlot (v.owner, 1, "filter"));
    chain.setViewModel (v);
    chain.resized();

    auto* eqHost = chain.findSlotHost (RackSlotKind::AudioEffect, 0);
    auto* next = chain.findSlotHost (RackSlotKind::AudioEffect, 1);
    ASSERT_NE (eqHost, nullptr);
    ASSERT_NE (next, nullptr);
    auto* eq = dynamic_cast<EQCurveInternalEffect*> (eqHost->getPanel());
    ASSERT_NE (eq, nullptr);
    const int widthBefore = eqHost->getWidth();
    const int nextBefore = next->getX();

    eq->setExtraWidth (120);
    EXPECT_EQ (eqHost->getWidth(), widthBefore + 120);
    EXPECT_EQ (next->getX(), nextBefore + 120);
    EXPECT_EQ (intentsOf<SetInternalPluginStateIntent> (sent).size(), 1u);
}

// Every refresh passes the tempo the slot's processor last saw to its editor.
TEST (RackBuiltInEditors, EditorsTakeTheirProcessorsTempo)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (1400, 320);
    DelayEffectProcessor delay;
    delay.prepareToPlay (48000.0, 256);
    delay.setTempo (90.0);
    auto v = audioTrack (0);
    v.audioSlots.push_back (audioSlot (v.owner, 0, "delay"));
    v.audioSlots[0].processor = &delay;
    chain.setViewModel (v);
    auto* panel = dynamic_cast<DelayInternalEffect*> (chain.findSlotHost (RackSlotKind::AudioEffect, 0)->getPanel());
    ASSERT_NE (panel, nullptr);
    EXPECT_DOUBLE_EQ (panel->pattern.tempo, 90.0);
    delay.setTempo (140.0);
    chain.setViewModel (v);
    EXPECT_DOUBLE_EQ (panel->pattern.tempo, 140.0);
}

// The router's destinations come from the slot's view model; the MIDI
// recorder is bound to its slot's processor and asks the shell, through
// intents naming its slot, to open, save and send its take.
TEST (RackBuiltInEditors, RouterTargetsAndMidiRecorderTakesReachTheirPanels)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (1600, 260);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    auto v = trackWithBuiltIns ({}, {"midi_velocity_curve", "midi_router", "midi_recorder"});
    v.midiSlots[1].routerTrackTargets = {{"c0ffee", "Bass"}, {"beef01", "Pads"}};
    v.midiSlots[1].routerDeviceTargets = {{"hw:1", "Synth Out"}};
    auto processor = std::make_unique<MidiRecorderMidiProcessor>();
    processor->prepareToPlay (48000.0);
    v.midiSlots[2].engineHandles.processor = processor.get();
    chain.setViewModel (v);

    MidiRouterMidiEffect* router = nullptr;
    MidiRecorderMidiEffect* recorder = nullptr;
    for (int h = 0; h < chain.getHostCount(); ++h)
    {
        if (auto* p = dynamic_cast<MidiRouterMidiEffect*> (chain.getHost (h)->getPanel()))
            router = p;
        if (auto* p = dynamic_cast<MidiRecorderMidiEffect*> (chain.getHost (h)->getPanel()))
            recorder = p;
    }
    ASSERT_NE (router, nullptr);
    ASSERT_NE (recorder, nullptr);
    juce::StringArray texts;
    for (const auto& row : router->addOutputMenuRows())
        texts.add (row.text);
    EXPECT_TRUE (texts.contains ("Bass")) << texts.joinIntoString ("|");
    EXPECT_TRUE (texts.contains ("Pads"));
    EXPECT_TRUE (texts.contains ("Synth Out"));

    EXPECT_TRUE (recorder->getRecordButton().isEnabled()) << "bound to its processor";
    ASSERT_TRUE (recorder->onOpenTake && recorder->onSaveTake && recorder->onSendTakeToTrack);
    recorder->onOpenTake();
    recorder->onSaveTake();
    recorder->onSendTakeToTrack();
    const auto opens = intentsOf<OpenMidiRecorderTakeIntent> (sent);
    const auto saves = intentsOf<SaveMidiRecorderTakeIntent> (sent);
    const auto sends = intentsOf<SendMidiRecorderTakeToTrackIntent> (sent);
    ASSERT_EQ (opens.size(), 1u);
    ASSERT_EQ (saves.size(), 1u);
    ASSERT_EQ (sends.size(), 1u);
    EXPECT_EQ (opens[0].slotIndex, 2);
    EXPECT_EQ (sends[0].slotIndex, 2);

    // The slot's processor goes (the track was rebuilt): the panel lets go of it.
    v.midiSlots[2].engineHandles.processor = nullptr;
    chain.setViewModel (v);
    EXPECT_FALSE (recorder->getPlayButton().isEnabled());
}

// What one refresh carries reaches the panels: the processor's automated
// values as markers on the knobs that name them (and none where it names
// nothing or goes away), the slot's modulated mix and pan on the panel's own
// sidebar knobs, the MIDI processor's values on its panel's knobs, and the
// limiter's gain and input meter from the slot's readings, not its processor.
// "Reset to defaults" in a MIDI-effect slot's menu puts every built-in panel
// back to its default state and reports it, the router and the recorder too.
TEST (RackBuiltInEditors, ResetToDefaultsFromTheSlotMenuReachesEveryMidiPanel)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (1600, 260);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    std::function<void (int)> pick;
    chain.showMenu = [&] (juce::PopupMenu&, juce::Rectangle<int>, std::function<void (int)> done)
    { pick = std::move (done); };
    const std::vector<const char*> ids{"midi_router", "midi_recorder", "midi_humanizer", "midi_arpeggiator"};
    chain.setViewModel (trackWithBuiltIns ({}, ids));

    for (int i = 0; i < (int)ids.size(); ++i)
    {
        SCOPED_TRACE (ids[(size_t)i]);
        auto* host = chain.findSlotHost (RackSlotKind::MidiEffect, i);
        ASSERT_NE (host, nullptr);
        auto* panel = dynamic_cast<InternalMidiEffectComponent*> (host->getPanel());
        ASSERT_NE (panel, nullptr);
        sent.clear();
        pick = nullptr;
        chain.showSlotContextMenu (
            makeSlotIntent<ShowSlotContextMenuIntent> (chain.getViewModel().midiSlots[(size_t)i].ref()));
        ASSERT_TRUE (pick);
        pick (7);
        const auto states = intentsOf<SetInternalPluginStateIntent> (sent);
        ASSERT_EQ (states.size(), 1u);
        EXPECT_EQ (states[0].slotIndex, i);
        EXPECT_EQ (juce::JSON::toString (states[0].state), juce::JSON::toString (panel->getState()));
    }
}

TEST (RackBuiltInEditors, LiveReadingsReachTheKnobsMarkersAndTheLimiter)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (1600, 260);
    FilterEffectProcessor filter;
    RandomMidiProcessor random;
    auto v = trackWithBuiltIns ({"filter", "limiter"}, {"midi_random"});
    v.audioSlots[0].processor = &filter;
    v.midiSlots[0].engineHandles.processor = &random;
    chain.setViewModel (v);
    auto* filterPanel =
        dynamic_cast<FilterInternalEffect*> (chain.findSlotHost (RackSlotKind::AudioEffect, 0)->getPanel());
    auto* limiterPanel =
        dynamic_cast<LimiterInternalEffect*> (chain.findSlotHost (RackSlotKind::AudioEffect, 1)->getPanel());
    auto* randomPanel = dynamic_cast<RandomMidiEffect*> (chain.findSlotHost (RackSlotKind::MidiEffect, 0)->getPanel());
    ASSERT_NE (filterPanel, nullptr);
    ASSERT_NE (limiterPanel, nullptr);
    ASSERT_NE (randomPanel, nullptr);
    auto& cutoff = *filterPanel->getControls().find ("Cutoff")->knob;
    auto& drive = *filterPanel->getControls().find ("Drive")->knob;
    EXPECT_EQ (cutoff.parameterId, "cutoff");
    EXPECT_LT (cutoff.getPendingProportion(), 0.0f) << "nothing automated: no marker";

    // Automation holds the cutoff halfway up its logarithmic range (632 Hz).
    filter.modulationValues[0] = 0.5f;
    v.audioSlots[0].engineValueA = 0.25f; // the mix, modulated down to a quarter
    v.audioSlots[0].engineValueB = 1.0f;  // the pan, hard right
    chain.setViewModel (v);
    EXPECT_NEAR (cutoff.getPendingProportion(), (float)cutoff.valueToProportionOfLength (20.0 * std::sqrt (1000.0)),
                 1e-3f);
    EXPECT_LT (drive.getPendingProportion(), 0.0f);
    auto& sidebar = *filterPanel->getSlotSidebar();
    EXPECT_NEAR (sidebar.mixKnob.getPendingProportion(), 0.25f, 1e-4f);
    EXPECT_NEAR (sidebar.panKnob.getPendingProportion(), 1.0f, 1e-4f);

    // The same refresh again repaints nothing.
    const int renders = cutoff.getBodyRenderCount();
    chain.setViewModel (v);
    EXPECT_EQ (cutoff.getBodyRenderCount(), renders);

    // Automation lets go, and the slot's processor goes: no markers are left.
    filter.modulationValues[0] = -1.0f;
    v.audioSlots[0].engineValueA = v.audioSlots[0].engineValueB = -1.0f;
    chain.setViewModel (v);
    EXPECT_LT (cutoff.getPendingProportion(), 0.0f);
    EXPECT_LT (sidebar.mixKnob.getPendingProportion(), 0.0f);
    filter.modulationValues[0] = 0.5f;
    v.audioSlots[0].processor = nullptr;
    chain.setViewModel (v);
    EXPECT_LT (cutoff.getPendingProportion(), 0.0f);

    // The MIDI processor's table marks the random panel's knob.
    auto& probability = *randomPanel->getControls().find ("Probability")->knob;
    EXPECT_EQ (probability.parameterId, "probability");
    random.modulationValues[0] = 0.75f;
    chain.setViewModel (v);
    EXPECT_NEAR (probability.getPendingProportion(), 0.75f, 1e-4f);

    // The panel's own mix and pan knobs show the slot's values and edit them.
    v.audioSlots[0].mix = 0.6f;
    chain.setViewModel (v);
    EXPECT_TRUE (sidebar.mixKnob.isVisible());
    EXPECT_DOUBLE_EQ (sidebar.mixKnob.getValue(), 0.6);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    sidebar.panKnob.setValue (-0.5, juce::sendNotificationSync);
    const auto pans = intentsOf<SetAudioEffectPanIntent> (sent);
    ASSERT_EQ (pans.size(), 1u);
    EXPECT_FLOAT_EQ (pans[0].pan, -0.5f);
    EXPECT_EQ (pans[0].slotIndex, 0);
    EXPECT_TRUE (intentsOf<SetAudioEffectMixIntent> (sent).empty());
    // Its parameter knobs offer the slot's automation lanes.
    ASSERT_TRUE (cutoff.onAddTrackAutomation);
    cutoff.onAddTrackAutomation (cutoff.parameterId);
    const auto lanes = intentsOf<AddAutomationIntent> (sent);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].parameterId, "effect:0:cutoff");

    // The limiter's bar and dot take the slot's readings.
    v.audioSlots[1].currentGain = 0.25f;
    v.audioSlots[1].dynamicsInputDb = -9.0f;
    v.audioSlots[1].dynamicsExtra.flag = true;
    chain.setViewModel (v);
    EXPECT_NEAR (limiterPanel->curve.gainReductionDb, -12.04f, 0.01f);
    EXPECT_FLOAT_EQ (limiterPanel->curve.inputLevelDb, -9.0f);
    EXPECT_TRUE (limiterPanel->curve.inputLevelActive);
}

namespace
{
MappedKnob* firstNamedKnob (juce::Component& root, bool sidebarToo = false)
{
    if (auto* knob = dynamic_cast<MappedKnob*> (&root);
        knob != nullptr && knob->parameterId.isNotEmpty() && (sidebarToo || !knob->parameterId.startsWith ("slot_")))
        return knob;
    for (auto* child : root.getChildren())
        if (auto* found = firstNamedKnob (*child, sidebarToo))
            return found;
    return nullptr;
}

RackSlotHost* hostOf (RackChainComponent& chain, RackSlotKind kind, int slotIndex)
{
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (auto* host = chain.getHost (h); host->getKind() == kind && host->getSlotRef().slotIndex == slotIndex)
            return host;
    return nullptr;
}
} // namespace

// Built-in panels' knobs offer and record automation of their slot's
// parameters: MIDI panels under "midi_effect:" and the slot index, audio ones
// under "effect:"; a knob that a mode names (or adds) later is wired on the
// next refresh, and applying a view model records nothing.
TEST (RackBuiltInEditors, PanelKnobsOfferAndRecordTheirSlotsAutomation)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    CustomLookAndFeel look;
    RackChainComponent chain;
    chain.setLookAndFeel (&look);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    chain.setSize (2400, 260);
    const auto v = trackWithBuiltIns ({"overdrive", "tape"}, {"midi_arpeggiator", "midi_random"});
    chain.setViewModel (v);
    chain.resized();

    struct Case
    {
        RackSlotKind kind;
        int slotIndex;
        const char* prefix;
    };
    for (const auto& c :
         {Case{RackSlotKind::MidiEffect, 1, "midi_effect:1:"}, Case{RackSlotKind::AudioEffect, 1, "effect:1:"}})
    {
        SCOPED_TRACE (c.prefix);
        auto* host = hostOf (chain, c.kind, c.slotIndex);
        ASSERT_NE (host, nullptr);
        ASSERT_NE (host->getPanel(), nullptr);
        auto& panel = *host->getPanel();
        auto* knob = firstNamedKnob (panel);
        ASSERT_NE (knob, nullptr);
        sent.clear();

        ASSERT_TRUE (knob->onAddTrackAutomation);
        knob->onAddTrackAutomation (knob->parameterId);
        ASSERT_TRUE (knob->onAddClipAutomation);
        knob->onAddClipAutomation (knob->parameterId);
        auto lanes = intentsOf<AddAutomationIntent> (sent);
        ASSERT_EQ (lanes.size(), 2u);
        EXPECT_EQ (lanes[0].parameterId, c.prefix + knob->parameterId);
        EXPECT_EQ (lanes[0].slotKind, c.kind);
        EXPECT_EQ (lanes[0].slotIndex, c.slotIndex);
        EXPECT_FALSE (lanes[0].clipAutomation);
        EXPECT_TRUE (lanes[1].clipAutomation);

        const double target = knob->getValue() > knob->getMinimum() ? knob->getMinimum() : knob->getMaximum();
        knob->setValue (target, juce::sendNotificationSync);
        auto moves = intentsOf<RecordAutomationIntent> (sent);
        ASSERT_EQ (moves.size(), 1u);
        EXPECT_EQ (moves[0].parameterId, c.prefix + knob->parameterId);
        EXPECT_FLOAT_EQ (moves[0].value, (float)knob->normaliseParameterValue (knob->getValue()));

        // A control the panel shows only in another mode.
        MappedKnob later;
        later.setRange (0.0, 1.0);
        panel.addChildComponent (later);
        chain.setViewModel (v);
        EXPECT_FALSE (later.onAddTrackAutomation) << "no id yet: nothing to automate";
        later.parameterId = "later";
        chain.setViewModel (v);
        ASSERT_TRUE (later.onAddTrackAutomation);
        later.onAddTrackAutomation (later.parameterId);
        lanes = intentsOf<AddAutomationIntent> (sent);
        ASSERT_EQ (lanes.size(), 3u);
        EXPECT_EQ (lanes[2].parameterId, juce::String (c.prefix) + "later");
        panel.removeChildComponent (&later);
    }
    // The audio slot's own mix knob records under the slot's prefix too.
    auto* mix = firstNamedKnob (*hostOf (chain, RackSlotKind::AudioEffect, 1)->getPanel(), true);
    ASSERT_NE (mix, nullptr);
    ASSERT_EQ (mix->parameterId, "slot_mix");
    sent.clear();
    mix->setValue (mix->getValue() > mix->getMinimum() ? mix->getMinimum() : mix->getMaximum(),
                   juce::sendNotificationSync);
    ASSERT_EQ (intentsOf<RecordAutomationIntent> (sent).size(), 1u);
    EXPECT_EQ (intentsOf<RecordAutomationIntent> (sent)[0].parameterId, "effect:1:slot_mix");

    // Restoring a state moves knobs without recording.
    sent.clear();
    auto restored = v;
    restored.audioSlots[1].internalState = juce::JSON::parse (R"({"wow": 0.9, "drive": 0.1})");
    chain.setViewModel (restored);
    EXPECT_TRUE (intentsOf<RecordAutomationIntent> (sent).empty());
}

namespace
{
MappedKnob* knobWithId (juce::Component& root, const juce::String& id)
{
    if (auto* knob = dynamic_cast<MappedKnob*> (&root); knob != nullptr && knob->parameterId == id)
        return knob;
    for (auto* child : root.getChildren())
        if (auto* found = knobWithId (*child, id))
            return found;
    return nullptr;
}
} // namespace

// A stored state that switches a panel's mode names knobs or changes their
// ids; the knobs offer and test for the new ids on that same refresh, not
// on the one after it.
TEST (RackBuiltInEditors, AModeTheStateBringsIsWiredOnTheSameRefresh)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    CustomLookAndFeel look;
    RackChainComponent chain;
    chain.setLookAndFeel (&look);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    std::vector<juce::String> asked;
    chain.hasAutomationFor = [&] (const RackOwner&, const juce::String& id)
    {
        asked.push_back (id);
        return false;
    };
    chain.setSize (2400, 260);
    auto v = trackWithBuiltIns ({"overdrive", "reverb2"}, {"midi_arpeggiator"});
    v.audioSlots[1].internalState = juce::JSON::parse (R"({"mode": 0})");
    v.midiSlots[0].state = juce::JSON::parse (R"({"tempoSync": false})");
    chain.setViewModel (v);
    chain.resized();
    auto* reverb = hostOf (chain, RackSlotKind::AudioEffect, 1);
    auto* arp = hostOf (chain, RackSlotKind::MidiEffect, 0);
    ASSERT_TRUE (reverb != nullptr && reverb->getPanel() != nullptr && arp != nullptr && arp->getPanel() != nullptr);
    ASSERT_EQ (knobWithId (*reverb->getPanel(), "jpLow"), nullptr) << "no such slot in the first mode";
    ASSERT_NE (knobWithId (*arp->getPanel(), "rateMs"), nullptr);

    auto next = v;
    next.audioSlots[1].internalState = juce::JSON::parse (R"({"mode": 1})");
    next.midiSlots[0].state = juce::JSON::parse (R"({"tempoSync": true})");
    chain.setViewModel (next);

    auto* low = knobWithId (*reverb->getPanel(), "jpLow");
    ASSERT_NE (low, nullptr);
    ASSERT_TRUE (low->onAddTrackAutomation) << "a knob the new mode names is wired at once";
    sent.clear();
    low->onAddTrackAutomation (low->parameterId);
    auto lanes = intentsOf<AddAutomationIntent> (sent);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].parameterId, "effect:1:jpLow");

    auto* rate = knobWithId (*arp->getPanel(), "syncDivision");
    ASSERT_NE (rate, nullptr);
    ASSERT_TRUE (rate->hasAutomation);
    asked.clear();
    rate->hasAutomation();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], "midi_effect:0:syncDivision") << "the lane test names the knob's new id";
}

// The live refresh finds a panel's knobs once and again only when the panel's
// controls change: a refresh with the same controls walks nothing, a control
// added deep inside, one deleted and one given another id are
// each followed on the next refresh, with the processor's values on the knobs
// that show them then.
TEST (RackBuiltInEditors, KnobsFollowTheirParametersAcrossPanelRebuilds)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (1600, 260);
    FilterEffectProcessor filter;
    auto v = trackWithBuiltIns ({"filter"}, {});
    v.audioSlots[0].processor = &filter;
    chain.setViewModel (v);
    auto* host = hostOf (chain, RackSlotKind::AudioEffect, 0);
    ASSERT_NE (host, nullptr);
    auto& panel = *host->getPanel();
    auto& cutoff = *dynamic_cast<FilterInternalEffect&> (panel).getControls().find ("Cutoff")->knob;

    filter.modulationValues[0] = 0.5f;
    chain.setViewModel (v);
    const int walks = host->getKnobWalkCount();
    for (int i = 0; i < 5; ++i)
        chain.setViewModel (v);
    EXPECT_EQ (host->getKnobWalkCount(), walks) << "the same controls: no walk";
    const float shown = cutoff.getPendingProportion();
    EXPECT_GT (shown, 0.0f);

    // A sub-panel with its own knob for the same parameter, added two levels down.
    juce::Component group, inner;
    auto deep = std::make_unique<MappedKnob>();
    deep->setRange (20.0, 20000.0);
    deep->setSkewFactorFromMidPoint (632.0);
    deep->parameterId = "cutoff";
    inner.addAndMakeVisible (*deep);
    group.addAndMakeVisible (inner);
    panel.addAndMakeVisible (group);
    filter.modulationValues[0] = 0.25f;
    chain.setViewModel (v);
    EXPECT_GE (deep->getPendingProportion(), 0.0f) << "the added knob shows the processor's value";
    EXPECT_NE (cutoff.getPendingProportion(), shown) << "and the panel's own knob the new one";
    EXPECT_TRUE (deep->onAddTrackAutomation) << "and is wired for automation";

    // Deleted while inside the panel: the next refresh does not reach it.
    deep.reset();
    filter.modulationValues[0] = 0.75f;
    chain.setViewModel (v);
    const float afterDelete = cutoff.getPendingProportion();
    EXPECT_GT (afterDelete, 0.0f);

    // An id given later (a mode that names a knob) is followed without a tree change.
    MappedKnob unnamed;
    unnamed.setRange (0.0, 1.0);
    group.addAndMakeVisible (unnamed);
    chain.setViewModel (v);
    const int walksBeforeRename = host->getKnobWalkCount();
    unnamed.parameterId = "drive";
    chain.setViewModel (v);
    EXPECT_EQ (host->getKnobWalkCount(), walksBeforeRename);
    EXPECT_TRUE (unnamed.onAddTrackAutomation) << "the new id is wired";
    panel.removeChildComponent (&group);
}

namespace
{
// The modulation slot a processor gives a parameter id, or -1.
template <typename Processor> int modulationSlotOf (const Processor& p, const juce::String& id)
{
    const auto& table = p.getModulatableParameters();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return (int)i;
    return -1;
}
} // namespace

// Real mode switches change which knobs a panel names: on the refresh that
// brings the new mode, the knob it names shows the processor's modulation for
// its new parameter and asks about that parameter's lanes; switched back, the
// old parameter is shown again (none here, so no marker is left behind).
TEST (RackBuiltInEditors, ModeSwitchesShowModulationOnTheKnobsEachModeNames)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    Reverb2EffectProcessor reverb;
    DelayEffectProcessor delay;
    ArpeggiatorMidiProcessor arp;
    struct Case
    {
        const char* type;
        bool midi;
        const char* before;
        const char* after;
        const char* oldId; // named in the first mode only
        const char* newId; // named in the second mode only
        const char* lanePrefix;
    };
    const Case cases[] = {
        {"reverb2", false, R"({"mode": 2})", R"({"mode": 1})", "bhSpread", "jpLow", "effect:0:"},
        {"delay", false, R"({"tempoSync": false})", R"({"tempoSync": true})", "timeL", "syncDivisionL", "effect:0:"},
        {"midi_arpeggiator", true, R"({"tempoSync": false})", R"({"tempoSync": true})", "rateMs", "syncDivision",
         "midi_effect:0:"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        std::vector<juce::String> asked;
        RackChainComponent chain;
        chain.hasAutomationFor = [&] (const RackOwner&, const juce::String& id)
        {
            asked.push_back (id);
            return false;
        };
        chain.setSize (2400, 260);
        auto v = c.midi ? trackWithBuiltIns ({}, {c.type}) : trackWithBuiltIns ({c.type}, {});
        ModulationValueTable* values = nullptr;
        int newSlot = -1, oldSlot = -1;
        if (c.midi)
        {
            v.midiSlots[0].engineHandles.processor = &arp;
            v.midiSlots[0].state = juce::JSON::parse (c.before);
            values = &arp.modulationValues;
            newSlot = modulationSlotOf (arp, c.newId);
            oldSlot = modulationSlotOf (arp, c.oldId);
        }
        else
        {
            InternalEffectProcessor* processor =
                juce::String (c.type) == "delay" ? (InternalEffectProcessor*)&delay : &reverb;
            v.audioSlots[0].processor = processor;
            v.audioSlots[0].internalState = juce::JSON::parse (c.before);
            values = &processor->modulationValues;
            newSlot = modulationSlotOf (*processor, c.newId);
            oldSlot = modulationSlotOf (*processor, c.oldId);
        }
        ASSERT_GE (newSlot, 0);
        ASSERT_GE (oldSlot, 0);
        (*values)[(size_t)newSlot] = 0.5f;
        (*values)[(size_t)oldSlot] = -1.0f;
        chain.setViewModel (v);
        auto* host = hostOf (chain, c.midi ? RackSlotKind::MidiEffect : RackSlotKind::AudioEffect, 0);
        ASSERT_TRUE (host != nullptr && host->getPanel() != nullptr);
        auto& panel = *host->getPanel();
        ASSERT_EQ (knobWithId (panel, c.newId), nullptr) << "not named in the first mode";
        ASSERT_NE (knobWithId (panel, c.oldId), nullptr);

        auto next = v;
        if (c.midi)
            next.midiSlots[0].state = juce::JSON::parse (c.after);
        else
            next.audioSlots[0].internalState = juce::JSON::parse (c.after);
        chain.setViewModel (next);
        auto* named = knobWithId (panel, c.newId);
        ASSERT_NE (named, nullptr);
        EXPECT_NEAR (named->getPendingProportion(),
                     (float)named->valueToProportionOfLength (named->interpolateParameterValue (0.5)), 1e-3f)
            << "the new parameter's modulation shows at once";
        ASSERT_TRUE (named->hasAutomation);
        asked.clear();
        named->hasAutomation();
        ASSERT_EQ (asked.size(), 1u);
        EXPECT_EQ (asked[0], juce::String (c.lanePrefix) + c.newId);

        chain.setViewModel (v);
        auto* back = knobWithId (panel, c.oldId);
        ASSERT_NE (back, nullptr);
        EXPECT_EQ (knobWithId (panel, c.newId), nullptr);
        if (back == named)
        {
            EXPECT_LT (back->getPendingProportion(), 0.0f) << "the old parameter has no modulation: no marker";
        }
        (*values)[(size_t)newSlot] = -1.0f;
    }
}

// Each refresh of a compressor or limiter slot lets the processor capture every
// channel its input uses, so the level match can copy a wide input's last second.
TEST (RackBuiltInEditors, EveryRefreshLetsDynamicsCaptureAllInputChannels)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    CompressorEffectProcessor compressor;
    LimiterEffectProcessor limiter;
    const std::vector<std::pair<const char*, InternalEffectProcessor*>> cases = {{"compressor", &compressor},
                                                                                 {"limiter", &limiter}};
    for (const auto& [type, processor] : cases)
    {
        RackChainComponent chain;
        chain.setSize (1400, 320);
        processor->prepareToPlay (48000.0, 512);
        auto v = audioTrack (0);
        v.audioSlots.push_back (audioSlot (v.owner, 0, type));
        v.audioSlots[0].processor = processor;
        chain.setViewModel (v);
        juce::AudioBuffer<float> wide (6, 512);
        for (int c = 0; c < 6; ++c)
            for (int i = 0; i < 512; ++i)
                wide.setSample (c, i, 0.1f * (float)(c + 1));
        auto block = wide;
        processor->processBlock (block); // the input widens to six channels
        chain.setViewModel (v);          // the next refresh
        for (int k = 0; k < 100; ++k)
        {
            block = wide;
            processor->processBlock (block);
        }
        auto& history = type == juce::String ("compressor") ? compressor.inputHistory() : limiter.inputHistory();
        juce::AudioBuffer<float> out;
        EXPECT_TRUE (history.readLatest (out, 48000)) << type;
        EXPECT_EQ (out.getNumChannels(), 6) << type;
    }
}

// The MIDI recorder draws its take in the rack's colour (the track's), not in
// the colour stored with its slot.
TEST (RackBuiltInEditors, MidiRecorderTakeTakesTheRackColour)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (1600, 260);
    auto v = trackWithBuiltIns ({}, {"midi_recorder"});
    v.colour = juce::Colour (0xff22cc66);
    v.midiSlots[0].colour = juce::Colour (0xffcc2222);
    chain.setViewModel (v);

    MidiRecorderMidiEffect* recorder = nullptr;
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (auto* p = dynamic_cast<MidiRecorderMidiEffect*> (chain.getHost (h)->getPanel()))
            recorder = p;
    ASSERT_NE (recorder, nullptr);
    EXPECT_EQ (recorder->getNoteView().getNoteColour(), juce::Colour (0xff22cc66));

    v.colour = juce::Colour (0xff3355ee);
    chain.setViewModel (v);
    EXPECT_EQ (recorder->getNoteView().getNoteColour(), juce::Colour (0xff3355ee));
}

// Picking an arpeggio pattern in the rack switches sync on, and the Sync
// switch shows it: the next click on it turns sync off again.
TEST (RackBuiltInEditors, AnArpPatternPickedInTheRackShowsItsSyncOnTheSwitch)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (1200, 320);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    auto v = trackWithBuiltIns ({}, {"midi_arpeggiator"});
    v.midiSlots[0].state = juce::JSON::parse (R"({"tempoSync": false, "rateMs": 250})");
    chain.setViewModel (v);
    chain.resized();
    auto* host = chain.findSlotHost (RackSlotKind::MidiEffect, 0);
    ASSERT_NE (host, nullptr);
    auto* panel = dynamic_cast<ModulatableSlotComponent*> (host->getPanel());
    ASSERT_NE (panel, nullptr);
    auto* controls = panel->getEditorControls();
    ASSERT_NE (controls, nullptr);
    auto* sync = controls->find ("Sync");
    ASSERT_NE (sync, nullptr);
    ASSERT_FALSE (sync->toggle->getToggleState());

    controls->find ("Pattern")->combo->setSelectedId (3, juce::sendNotificationSync);
    auto states = intentsOf<SetInternalPluginStateIntent> (sent);
    ASSERT_FALSE (states.empty());
    EXPECT_TRUE ((bool)states.back().state["tempoSync"]);
    EXPECT_TRUE (sync->toggle->getToggleState());

    sent.clear();
    sync->toggle->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    states = intentsOf<SetInternalPluginStateIntent> (sent);
    ASSERT_FALSE (states.empty());
    EXPECT_FALSE ((bool)states.back().state["tempoSync"]);
}

// Every MIDI panel carries the slot's header column: its arrow folds the slot
// and its mute bypasses it, both reported to the rack.
TEST (RackBuiltInEditors, EveryMidiPanelFoldsAndMutesFromItsOwnSidebar)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (2400, 320);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    const std::vector<const char*> ids{"midi_humanizer", "midi_scale_chord", "midi_monitor", "midi_router",
                                       "midi_recorder"};
    chain.setViewModel (trackWithBuiltIns ({}, ids));
    chain.resized();
    const auto click = [] (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        c.mouseDown (VirodadTest::mouseEventOn (c, centre, left));
        c.mouseUp (VirodadTest::mouseEventOn (c, centre, left));
    };
    for (int i = 0; i < (int)ids.size(); ++i)
    {
        SCOPED_TRACE (ids[(size_t)i]);
        auto* host = chain.findSlotHost (RackSlotKind::MidiEffect, i);
        ASSERT_NE (host, nullptr);
        auto* panel = dynamic_cast<InternalMidiEffectComponent*> (host->getPanel());
        ASSERT_NE (panel, nullptr);
        auto* sidebar = dynamic_cast<RackSidebarComponent*> (panel->findChildWithID ("slotSidebar"));
        ASSERT_NE (sidebar, nullptr);
        EXPECT_TRUE (sidebar->isVisible());
        EXPECT_EQ (sidebar->getBounds(),
                   juce::Rectangle<int> (0, 0, RackSidebarComponent::columnWidth, panel->getHeight()));
        EXPECT_EQ (sidebar->collapseButton.text, "<");
        EXPECT_GE (panel->getContentBounds().getX(), RackSidebarComponent::columnWidth)
            << "the content keeps clear of the column";

        sent.clear();
        click (sidebar->muteButton);
        auto bypass = intentsOf<SetSlotBypassIntent> (sent);
        ASSERT_EQ (bypass.size(), 1u);
        EXPECT_TRUE (bypass[0].bypassed);
        EXPECT_EQ (bypass[0].slotIndex, i);

        click (sidebar->collapseButton);
        const auto folds = intentsOf<ToggleCollapsedIntent> (sent);
        ASSERT_EQ (folds.size(), 1u);
        EXPECT_TRUE (folds[0].collapsed);
        EXPECT_TRUE (panel->isCollapsed());
        EXPECT_EQ (sidebar->collapseButton.text, ">");
    }
}

// Every MIDI slot's panel names its title and width through the base, and the
// rack lays the slot out at that width.
TEST (RackBuiltInEditors, EveryMidiPanelGivesItsTitleAndWidthAndTheSlotTakesThatWidth)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (3200, 320);
    const struct
    {
        const char* id;
        const char* title;
        int width; // 0: the panel's own, which grows with its handle
    } cases[] = {{"midi_arpeggiator", "Arp", 200},         {"midi_humanizer", "Humanizer", 270},
                 {"midi_monitor", "MIDI Monitor", 380},    {"midi_pitch", "Pitch", 160},
                 {"midi_random", "Random", 116},           {"midi_scale_chord", "Scale & Chord", 340},
                 {"midi_velocity_curve", "Velocity", 290}, {"midi_router", "MIDI Router", 335},
                 {"midi_recorder", "MIDI Recorder", 0}};
    std::vector<const char*> ids;
    for (const auto& c : cases)
        ids.push_back (c.id);
    chain.setViewModel (trackWithBuiltIns ({}, ids));
    chain.resized();
    for (int i = 0; i < (int)ids.size(); ++i)
    {
        const auto& c = cases[(size_t)i];
        SCOPED_TRACE (c.id);
        auto* host = chain.findSlotHost (RackSlotKind::MidiEffect, i);
        ASSERT_NE (host, nullptr);
        auto* panel = dynamic_cast<InternalMidiEffectComponent*> (host->getPanel());
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getDisplayName(), c.title);
        if (c.width > 0)
        {
            EXPECT_EQ (panel->getPreferredWidth(), c.width);
        }
        EXPECT_EQ (panel->getPanelWidth(), panel->getPreferredWidth());
        EXPECT_EQ (host->getSlotWidth(), host->modStripWidth() + panel->modStripWidth() + panel->getPreferredWidth());
    }
}

// A MIDI recorder widened by its handle moves the slot after it at once, as
// the audio panels do.
TEST (RackBuiltInEditors, AMidiRecorderWidenedByItsHandleMovesTheNextSlotAtOnce)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (2400, 320);
    chain.setViewModel (trackWithBuiltIns ({}, {"midi_recorder", "midi_pitch"}));
    chain.resized();
    auto* host = chain.findSlotHost (RackSlotKind::MidiEffect, 0);
    auto* next = chain.findSlotHost (RackSlotKind::MidiEffect, 1);
    ASSERT_NE (host, nullptr);
    ASSERT_NE (next, nullptr);
    auto* recorder = dynamic_cast<MidiRecorderMidiEffect*> (host->getPanel());
    ASSERT_NE (recorder, nullptr);
    const int widthBefore = host->getWidth();
    const int nextBefore = next->getX();

    recorder->setExtraWidth (120);
    EXPECT_EQ (host->getWidth(), widthBefore + 120);
    EXPECT_EQ (next->getX(), nextBefore + 120);
}

// A folded panel opened by a click on it tells the rack, so that the next
// refresh keeps it open; the fold the view model brings reports nothing.
TEST (RackBuiltInEditors, AFoldedPanelOpenedByAClickOnItTellsTheRack)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    RackChainComponent chain;
    chain.setSize (2400, 320);
    std::vector<RackIntent> sent;
    chain.onIntent = [&] (const RackIntent& i) { sent.push_back (i); };
    auto v = trackWithBuiltIns ({"filter"}, {"midi_humanizer"});
    v.audioSlots[0].collapsed = true;
    v.midiSlots[0].collapsed = true;
    chain.setViewModel (v);
    chain.resized();
    EXPECT_TRUE (intentsOf<ToggleCollapsedIntent> (sent).empty()) << "a fold the view model brings is not sent back";

    for (const auto kind : {RackSlotKind::AudioEffect, RackSlotKind::MidiEffect})
    {
        SCOPED_TRACE ((int)kind);
        auto* host = chain.findSlotHost (kind, 0);
        ASSERT_NE (host, nullptr);
        auto* panel = dynamic_cast<ModulatableSlotComponent*> (host->getPanel());
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (panel->isCollapsed());
        sent.clear();
        const juce::Point<float> at ((float)panel->getWidth() - 3.0f, (float)panel->getHeight() - 6.0f);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        panel->mouseDown (VirodadTest::mouseEventOn (*panel, at, left));
        panel->mouseUp (VirodadTest::mouseEventOn (*panel, at, left));
        EXPECT_FALSE (panel->isCollapsed());
        const auto folds = intentsOf<ToggleCollapsedIntent> (sent);
        ASSERT_EQ (folds.size(), 1u);
        EXPECT_FALSE (folds[0].collapsed);
        EXPECT_EQ (folds[0].slotKind, kind);
    }
}
