/*
 * Plays a tone through the processors behind rack slots and checks that what they measure reaches
 * the view model and then the slot's panel. Both tests select track 1 in the demo window, open the
 * Rack tab, drop internal effects onto the chain and wait until each has a processor and a panel.
 * The tone is fed straight to the processors, after which the tests pump messages until the
 * readings appear. Slots are found by type id in the current view model, and looked up again after
 * pumping because a refresh may replace the list.
 */
#include "ShellMaker.h"

#include "effecteditors/CompressorInternalEffect.h"
#include "effecteditors/GateInternalEffect.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effecteditors/PhaserInternalEffect.h"
#include "effecteditors/TunerInternalEffect.h"
#include "effecteditors/VisualizerInternalEffect.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Virodad::Rack;

namespace
{
class RackReadingFeeds : public VirodadTest::DemoShellWindowFixture
{
protected:
    // Returns the first slot of the type as a pointer into the view model's list, or null. Use it
    // before messages are pumped again, or ask anew, since a refresh can change that list.
    const AudioEffectSlotViewModel* slotOf (const juce::String& typeId)
    {
        for (const auto& s : shell->getRackTab().getViewModel().audioSlots)
            if (s.internalPluginId == typeId)
                return &s;
        return nullptr;
    }

    juce::Component* panelOf (const juce::String& typeId)
    {
        auto& rack = shell->getRackTab();
        const auto* slot = slotOf (typeId);
        // Hosts are matched by kind and slot index, not by their position in the chain, which can
        // also hold hosts of other kinds. An unknown type leaves slot null, so the loop never runs
        // and the result is null.
        for (int h = 0; slot != nullptr && h < rack.getChain().getHostCount(); ++h)
            if (auto* host = rack.getChain().getHost (h);
                host->getKind() == RackSlotKind::AudioEffect && host->getSlotRef().slotIndex == slot->slotIndex)
                return host->getPanel();
        return nullptr;
    }

    // The slot's processor plays a loud 440 Hz tone, as the audio thread
    // would (no device runs in this fixture).
    static void playTone (InternalEffectProcessor& p)
    {
        p.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> block (2, 512);
        // 100 blocks of 512 samples make 51200 samples, a little over one second at 48 kHz.
        for (int b = 0; b < 100; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                // The phase comes from the running sample index, so the sine goes on unbroken
                // across blocks: block 1 starts at sample 512, not at 0. The buffer is refilled
                // each time because processBlock can write its output into it.
                const float v = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) (b * 512 + i) / 48000.0f);
                block.setSample (0, i, v), block.setSample (1, i, v);
            }
            p.processBlock (block);
        }
    }
};

// The tuner, gate, compressor and multiband panels in the rack show what
// their slots measured: the shell's readings of each slot reach the view
// model, and the rack's refresh hands them to the panel.
TEST_F (RackReadingFeeds, SlotReadingsReachTheirPanelsThroughTheRacksRefresh)
{
    ASSERT_TRUE (openDemoWindow());
    auto& store = shell->getStore();
    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = 1;
    select.selectedTrackIndices = {1};
    select.undo = VirodadStore::makeActionUndoInfo ("Select track", false, false);
    store.dispatch (select);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().hasRack; }));
    const auto owner = rack.getViewModel().owner;
    const char* const types[] = {"tuner", "gate", "compressor", "multiband", "visualizer", "phaser"};
    for (const auto* type : types)
    {
        DropBrowserPluginIntent drop{owner, RackSlotKind::AudioEffect, juce::String ("internal-effect:") + type, "", -1};
        // The insert index is the present slot count, so each effect is appended. The pump after
        // the drop gives the view model time to take in the new slot before the next count is
        // read.
        drop.insertIndex = (int) rack.getViewModel().audioSlots.size();
        rack.getChain().onIntent (drop);
        VirodadTest::pumpMessages (20);
    }
    // Processor and panel may arrive some time after the drop. Both must be there before the tones
    // are played, since the next loop dereferences the processor unchecked.
    for (const auto* type : types)
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            const auto* slot = slotOf (type);
            return slot != nullptr && slot->processor != nullptr && panelOf (type) != nullptr;
        })) << type;

    for (const auto* type : types)
        playTone (*slotOf (type)->processor);

    auto* tuner = dynamic_cast<TunerInternalEffect*> (panelOf ("tuner"));
    auto* gate = dynamic_cast<GateInternalEffect*> (panelOf ("gate"));
    auto* compressor = dynamic_cast<CompressorInternalEffect*> (panelOf ("compressor"));
    auto* multiband = dynamic_cast<MultibandInternalEffect*> (panelOf ("multiband"));
    ASSERT_TRUE (tuner != nullptr && gate != nullptr && compressor != nullptr && multiband != nullptr);

    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return slotOf ("tuner")->tunerValid; }))
        << "the slot's view model carries the tuner's reading";
    // Held for the next two checks only, with no pumping in between. The frequency comparison
    // further down asks slotOf again because the wait before it pumps messages.
    const auto* tunerSlot = slotOf ("tuner");
    EXPECT_EQ (tunerSlot->tunerNote, 0);
    EXPECT_NEAR (tunerSlot->tunerReading[0], 440.0f, 2.0f);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return tuner->getReading().active; }));
    EXPECT_EQ (tuner->getReading().frequency, slotOf ("tuner")->tunerReading[0]);
    EXPECT_EQ (tuner->noteLabel.getText(), "A");

    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return slotOf ("gate")->gateExtra != 0; }))
        << "the slot's view model carries the gate meter";
    EXPECT_GT (slotOf ("gate")->gateMeter.a, -20.0f);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return gate->history.getCount() > 0; }));
    EXPECT_NE (gate->history.stateText(), "Idle");

    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return compressor->curve.getMeterRepaints() > 0; }));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return multiband->graph.spectrumHeld; }));

    // The visualizer is handed its slot's processor and makes its oscilloscope.
    auto* visualizer = dynamic_cast<VisualizerInternalEffect*> (panelOf ("visualizer"));
    ASSERT_NE (visualizer, nullptr);
    EXPECT_EQ (visualizer->getLiveProcessor(), slotOf ("visualizer")->processor);
    EXPECT_NE (visualizer->getScope(), nullptr);

    // The phaser's display follows its slot's processor and takes its rate.
    auto* phaser = dynamic_cast<PhaserInternalEffect*> (panelOf ("phaser"));
    ASSERT_NE (phaser, nullptr);
    EXPECT_EQ (phaser->getLiveProcessor(), slotOf ("phaser")->processor);
    // Changes the rate on the processor directly, with no store action, so the panel has to pick
    // it up from the processor. 96000 differs from the 48000 that playTone set, so the earlier
    // rate cannot satisfy the wait.
    slotOf ("phaser")->processor->prepareToPlay (96000.0, 512);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return phaser->response.getSampleRate() == 96000.0; }));
}
} // namespace

// The EQ curve's and the multiband's analyser frames travel in the slot's
// readings: the shell's read fills spectrum, rate and flag, muted or not, and
// the rack hands that frame to the panel.
TEST_F (RackReadingFeeds, SpectrumFramesTravelInTheSlotsReadingsMutedOrNot)
{
    ASSERT_TRUE (openDemoWindow());
    auto& store = shell->getStore();
    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = 1;
    select.selectedTrackIndices = {1};
    select.undo = VirodadStore::makeActionUndoInfo ("Select track", false, false);
    store.dispatch (select);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().hasRack; }));
    const auto owner = rack.getViewModel().owner;
    const char* const types[] = {"eqcurve", "multiband", "eqcurve3"};
    for (const auto* type : types)
    {
        DropBrowserPluginIntent drop{owner, RackSlotKind::AudioEffect, juce::String ("internal-effect:") + type, "", -1};
        drop.insertIndex = (int) rack.getViewModel().audioSlots.size();
        rack.getChain().onIntent (drop);
        VirodadTest::pumpMessages (20);
    }
    for (const auto* type : types)
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            const auto* slot = slotOf (type);
            return slot != nullptr && slot->processor != nullptr && panelOf (type) != nullptr;
        })) << type;
    // Muting the multiband leaves its analyser frame in the readings.
    const int multibandIndex = slotOf ("multiband")->slotIndex;
    const int track = 1; // the selected track
    VirodadStore::SetEffectMuteAction mute;
    mute.trackIndex = track;
    mute.slotIndex = multibandIndex;
    mute.mute = true;
    mute.undo = VirodadStore::makeActionUndoInfo ("Mute effect", false, false);
    store.dispatch (mute);
    // The mute is dispatched before any tone is played, so the multiband's frame is awaited with
    // its slot already muted. playTone calls the processor itself and does not go through the
    // track's chain.
    VirodadTest::pumpMessages (10);

    for (const auto* type : types)
    {
        SCOPED_TRACE (type);
        playTone (*slotOf (type)->processor);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            // The flag alone would accept a frame of zeros, so the peak has to be above zero too.
            // The slot is not tested for null here, as the earlier wait has already found each
            // one.
            const auto* slot = slotOf (type);
            return slot->hasSpectrum && *std::max_element (slot->spectrum.begin(), slot->spectrum.end()) > 0.0f;
        })) << "the slot's readings carry its analyser frame";
        EXPECT_EQ (slotOf (type)->spectrumSampleRate, 48000.0);
    }
    // The last step, from the readings to the panel, is checked on the multiband, the one slot
    // that was muted.
    auto* multiband = dynamic_cast<MultibandInternalEffect*> (panelOf ("multiband"));
    ASSERT_NE (multiband, nullptr);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return multiband->graph.spectrumHeld; }));
    const auto& shown = multiband->graph.spectrum;
    EXPECT_GT (*std::max_element (shown.begin(), shown.end()), 0.0f) << "the panel shows the readings' frame";
}
