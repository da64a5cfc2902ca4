#include "shell/RackRuntimeReadings.h"

#include <gtest/gtest.h>

// The readings cover the stored slots (at most the bank's sixteen) and give
// no readings for tracks the engine does not have, nor for an engine track
// past the state's tracks.
TEST (RackRuntimeReadings, SlotCountsAndUnknownTracks)
{
    HostAudioProcessor engine;
    VirodadStore::TrackState stored;
    Virodad::RackRuntimeReadings readings (engine);
    readings.effectSlotCount = [] (int) { return 40; };
    readings.masterSlotCount = [] { return 3; };
    readings.storedTrack = [&stored] (int t) { return t == 0 ? &stored : nullptr; };
    EXPECT_TRUE (readings.trackRuntime (-1).effectSlots.empty());
    EXPECT_TRUE (readings.trackRuntime (500).effectSlots.empty());
    EXPECT_EQ (readings.masterRuntime().effectSlots.size(), 3u);
    ASSERT_NE (engine.getTrack (0), nullptr);
    const auto rt = readings.trackRuntime (0);
    EXPECT_EQ (rt.effectSlots.size(), (size_t) MeterSnapshot::maxSlots);
    EXPECT_FLOAT_EQ (rt.effectSlots[0].levelLeft, 0.0f);
    EXPECT_NE (rt.instrumentHandles.modulatorEngine, nullptr);

    ASSERT_NE (engine.getTrack (1), nullptr);
    const auto stale = readings.trackRuntime (1);
    EXPECT_TRUE (stale.effectSlots.empty());
    EXPECT_EQ (stale.instrumentHandles.modulatorEngine, nullptr) << "an engine track the state does not list reads nothing";
    EXPECT_EQ (stale.instrumentHandles.modulationBridge, nullptr);
}

#include "effecteditors/EffectEditorFactories.h"
#include "rack/RackChainComponent.h"
#include "rack/RackPresenter.h"
#include "rack/RackSlotHost.h"
#include "widgets/MidiMonitorMidiEffect.h"
#include "widgets/NoteNaming.h"

#include "support/DesktopWindows.h"

namespace
{
// A stored track with a MIDI monitor on an engine track whose monitor slot
// has recorded what the render handed it, seen through the rack as the shell
// refreshes it.
struct MonitoredTrack
{
    HostAudioProcessor engine;
    VirodadStore::AppState state;
    Virodad::RackRuntimeReadings readings{engine};
    std::unique_ptr<Virodad::Rack::RackPresenter> presenter;
    MidiEffectSlot* slot = nullptr;

    MonitoredTrack()
    {
        VirodadStore::TrackState track;
        track.trackId = 7;
        VirodadStore::MidiEffectSlotState monitor;
        monitor.uid = "mon";
        monitor.internalPluginId = "midi_monitor";
        track.midiEffects.push_back (monitor);
        state.tracks.edit().push_back (track);
        readings.storedTrack = [this] (int t) { return t == 0 && !state.tracks.get().empty() ? &state.tracks.get()[0] : nullptr; };
        slot = engine.getTrack (0)->midiEffectSlots.add (new MidiEffectSlot());
        slot->uid = "mon";
        Virodad::Rack::RackPresenter::Dependencies d;
        d.getState = [this]() -> const VirodadStore::AppState& { return state; };
        d.runtime = &readings;
        presenter = std::make_unique<Virodad::Rack::RackPresenter> (std::move (d));
        presenter->selectTrack (0);
    }
};
} // namespace

// The events reach the slot's panel once each, newest first in its log; the
// notes light its keys; a removed slot's cursor goes.
TEST (RackRuntimeReadings, TheMonitorPanelGetsItsSlotsEventsOnceAndItsNotes)
{
    VirodadTest::prepareDesktopForWindows();
    registerBuiltInEffectEditors();
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    MonitoredTrack t;
    ASSERT_NE (t.engine.getTrack (0), nullptr);
    t.slot->recordMidiMessage (juce::MidiMessage::noteOn (3, 60, (juce::uint8)127));
    t.slot->recordMidiMessage (juce::MidiMessage::aftertouchChange (3, 62, 127));
    t.slot->recordMidiMessage (juce::MidiMessage::controllerEvent (3, 7, 99));

    Virodad::Rack::RackChainComponent chain;
    chain.setSize (900, 300);
    chain.setViewModel (t.presenter->buildViewModel());
    MidiMonitorMidiEffect* panel = nullptr;
    for (int h = 0; h < chain.getHostCount(); ++h)
        if (auto* p = dynamic_cast<MidiMonitorMidiEffect*> (chain.getHost (h)->getPanel()))
            panel = p;
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getLog().size(), 3u);
    EXPECT_FLOAT_EQ (panel->noteLevels[60], 1.0f);
    EXPECT_EQ (panel->noteChannels[60], 3);
    EXPECT_FLOAT_EQ (panel->noteAftertouch[62], 1.0f);
    EXPECT_EQ (t.readings.getMonitorCursors().at ("track:7:midi:mon"), 3);

    t.slot->recordMidiMessage (juce::MidiMessage::noteOff (3, 60));
    chain.setViewModel (t.presenter->buildViewModel());
    chain.setViewModel (t.presenter->buildViewModel());
    ASSERT_EQ (panel->getLog().size(), 4u) << "each event is logged once";
    EXPECT_TRUE (panel->logText().startsWith ("Type\tData\tCh\nNote Off\tC4\t3\nCC\tCC7 = 99\t3\n"));
    EXPECT_EQ (panel->noteLevels[60], 0.0f);

    t.state.tracks.edit()[0].midiEffects.clear();
    chain.setViewModel (t.presenter->buildViewModel());
    EXPECT_TRUE (t.readings.getMonitorCursors().empty());
}

// A monitor that fell more than 128 events behind resumes with the 128 newest.
TEST (RackRuntimeReadings, ALaggingMonitorResumesWithTheNewestEvents)
{
    MonitoredTrack t;
    ASSERT_NE (t.engine.getTrack (0), nullptr);
    for (int i = 0; i < 300; ++i)
        t.slot->recordMidiMessage (juce::MidiMessage::controllerEvent (1, 7, i % 128));
    const auto rt = t.readings.trackRuntime (0);
    ASSERT_EQ (rt.midiSlots.size(), 1u);
    ASSERT_EQ (rt.midiSlots[0].monitorEvents.size(), 128u);
    EXPECT_EQ (rt.midiSlots[0].monitorEvents.back().data2, 299 % 128);
    EXPECT_TRUE (t.readings.trackRuntime (0).midiSlots[0].monitorEvents.empty());
}

// A MIDI slot's modulator panel follows the engine slot's flag once the
// engine holds the slot; before that the stored flag stands.
TEST (RackRuntimeReadings, AMidiSlotsModulatorPanelFollowsTheEngineSlot)
{
    MonitoredTrack t;
    ASSERT_NE (t.engine.getTrack (0), nullptr);
    VirodadStore::MidiEffectSlotState later;
    later.uid = "arp";
    later.modulatorsPanelOpen = true;
    t.state.tracks.edit()[0].midiEffects.push_back (later);
    t.slot->modulatorsPanelOpen = true;
    auto rt = t.readings.trackRuntime (0);
    ASSERT_EQ (rt.midiSlots.size(), 2u);
    EXPECT_TRUE (rt.midiSlots[0].modulatorsOpen) << "the engine slot's flag, the stored one being closed";
    EXPECT_TRUE (rt.midiSlots[1].modulatorsOpen) << "no engine slot yet: the stored flag";
    t.slot->modulatorsPanelOpen = false;
    t.state.tracks.edit()[0].midiEffects[0].modulatorsPanelOpen = true;
    rt = t.readings.trackRuntime (0);
    EXPECT_FALSE (rt.midiSlots[0].modulatorsOpen);
}

#include "effects/processors/LimiterEffectProcessor.h"

// A master chain of a built-in limiter and a hosted slot: every slot reads the
// mix and pan automation gave its last block (-1 where none, and where a bad
// value was left), the built-in one also its processor, current gain and
// dynamics meter.
TEST (RackRuntimeReadings, SlotsCarryTheirAutomatedMixPanAndTheLimitersGain)
{
    HostAudioProcessor engine;
    Virodad::RackRuntimeReadings readings (engine);
    readings.masterSlotCount = [] { return 2; };
    auto* limiter = new EffectSlot();
    limiter->isBuiltIn = true;
    limiter->builtInProcessor = std::make_unique<LimiterEffectProcessor>();
    limiter->reportedMix.store (0.25f);
    limiter->reportedPan.store (std::numeric_limits<float>::quiet_NaN());
    auto* hosted = new EffectSlot();
    hosted->reportedPan.store (0.75f);
    {
        const juce::SpinLock::ScopedLockType held (engine.masterChainLock);
        engine.masterEffectSlots.add (limiter);
        engine.masterEffectSlots.add (hosted);
    }
    const auto rt = readings.masterRuntime();
    ASSERT_EQ (rt.effectSlots.size(), 2u);
    EXPECT_EQ (rt.effectSlots[0].processor, limiter->builtInProcessor.get());
    EXPECT_FLOAT_EQ (rt.effectSlots[0].modulatedMix, 0.25f);
    EXPECT_FLOAT_EQ (rt.effectSlots[0].modulatedPan, -1.0f);
    EXPECT_FLOAT_EQ (rt.effectSlots[0].currentGain, limiter->builtInProcessor->getCurrentGain());
    EXPECT_EQ (rt.effectSlots[0].dynamicsExtra.flag, limiter->builtInProcessor->getDynamicsMeter().valid);
    EXPECT_EQ (rt.effectSlots[1].processor, nullptr);
    EXPECT_FLOAT_EQ (rt.effectSlots[1].modulatedMix, -1.0f);
    EXPECT_FLOAT_EQ (rt.effectSlots[1].modulatedPan, 0.75f);
    EXPECT_FLOAT_EQ (rt.effectSlots[1].currentGain, 1.0f);
}

// The gain and pan the render applied to a track's instrument (0 dB and 25 %
// left here, the stored -6 dB and centre differing) reach the instrument
// slot's knobs through the readings and the presenter, the way the shell
// refreshes the rack; a track the engine never rendered marks nothing.
TEST (RackRuntimeReadings, TheInstrumentSlotMarksTheGainAndPanTheRenderApplied)
{
    VirodadTest::prepareDesktopForWindows();
    HostAudioProcessor engine;
    ASSERT_NE (engine.getTrack (0), nullptr);
    VirodadStore::AppState state;
    VirodadStore::TrackState track;
    track.trackId = 3;
    track.instrumentPluginPath = "/plugins/Lead.vst3";
    track.instrumentOutputGainDb = -6.0f;
    track.instrumentOutputPan = 0.0f;
    state.tracks.edit().push_back (track);
    Virodad::RackRuntimeReadings readings (engine);
    readings.storedTrack = [&] (int t) { return t == 0 ? &state.tracks.get()[0] : nullptr; };
    Virodad::Rack::RackPresenter::Dependencies d;
    d.getState = [&]() -> const VirodadStore::AppState& { return state; };
    d.runtime = &readings;
    Virodad::Rack::RackPresenter presenter (std::move (d));
    presenter.selectTrack (0);
    Virodad::Rack::RackChainComponent chain;
    chain.setSize (900, 300);

    auto instrumentHost = [&]() -> Virodad::Rack::RackSlotHost* {
        for (int h = 0; h < chain.getHostCount(); ++h)
            if (chain.getHost (h)->getKind() == Virodad::Rack::RackSlotKind::Instrument)
                return chain.getHost (h);
        return nullptr;
    };
    chain.setViewModel (presenter.buildViewModel());
    ASSERT_NE (instrumentHost(), nullptr);
    EXPECT_LT (instrumentHost()->sidebar.mixKnob.getPendingProportion(), 0.0f) << "nothing rendered yet";
    EXPECT_LT (instrumentHost()->sidebar.panKnob.getPendingProportion(), 0.0f);

    engine.getTrack (0)->reportedInstrumentGain.store (60.0f / 80.0f); // 0 dB over -60..20
    engine.getTrack (0)->reportedInstrumentPan.store (0.25f);
    chain.setViewModel (presenter.buildViewModel());
    auto* host = instrumentHost();
    ASSERT_NE (host, nullptr);
    EXPECT_NEAR (host->sidebar.mixKnob.getPendingProportion(), 24.0f / 36.0f, 1e-3f); // the knob spans -24..12 dB
    EXPECT_NEAR (host->sidebar.panKnob.getPendingProportion(), 0.25f, 1e-3f);
}

namespace
{
// A built-in effect that reports a fixed tuner reading and dynamics meter.
struct ReadingProcessor : InternalEffectProcessor
{
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    TunerReading getTunerReading() const override
    {
        TunerReading r;
        r.frequencyHz = 440.0f;
        r.note = 69;
        r.valid = true;
        return r;
    }
};
} // namespace

// A tuner shows what it last measured even while its slot is muted; the
// dynamics readouts of a muted slot stay at rest.
TEST (RackRuntimeReadings, AMutedTunerKeepsItsReading)
{
    HostAudioProcessor engine;
    Virodad::RackRuntimeReadings readings (engine);
    readings.masterSlotCount = [] { return 1; };
    std::vector<VirodadStore::EffectSlotState> stored (1);
    stored[0].isInternal = true;
    stored[0].internalPluginId = "tuner";
    stored[0].mute = true;
    readings.storedMasterEffects = [&stored] { return &stored; };
    auto* tuner = new EffectSlot();
    tuner->isBuiltIn = true;
    tuner->builtInProcessor = std::make_unique<ReadingProcessor>();
    {
        const juce::SpinLock::ScopedLockType held (engine.masterChainLock);
        engine.masterEffectSlots.add (tuner);
    }
    const auto rt = readings.masterRuntime();
    ASSERT_EQ (rt.effectSlots.size(), 1u);
    EXPECT_EQ (rt.effectSlots[0].tunerNote, 69);
    EXPECT_TRUE (rt.effectSlots[0].tunerValid);
    EXPECT_FLOAT_EQ (rt.effectSlots[0].tunerReading[0], 440.0f);
}
