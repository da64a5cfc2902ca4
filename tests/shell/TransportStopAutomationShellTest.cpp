// Built-in devices whose parameters a lane holds while the song plays let go
// of them when the transport stops: the knobs stop showing the lane's value
// and nothing stays marked as automated for the next run.

#include "shell/ProjectWindowFixture.h"

#include "engine/EffectSlot.h"
#include "engine/MidiEffectSlot.h"
#include "engine/Track.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A held synth note through an arpeggiator and a gain, into a limiter on the
// master; one lane on each device. Ids unlike the program's own.
constexpr const char* project = R"({"version": 1,
  "global": {"bpm": 120,
    "masterEffects": [{"uid": "5e5e0000000000000000000000000a01", "name": "Limiter", "isInternal": true,
                       "internalPluginId": "limiter", "internalState": {}}],
    "masterAutomationLanes": [{"parameterId": "master_effect:0:gain", "enabled": true,
        "points": [{"beatPosition": 0.0, "value": 0.6}, {"beatPosition": 64.0, "value": 0.6}]}]},
  "nextTrackId": 880, "nextContentId": 331,
  "tracks": [{"trackId": 871, "type": 0, "name": "Lead", "trackUid": "5e5e0000000000000000000000000b02",
    "internalInstrumentId": "synth",
    "midiEffects": [{"uid": "5e5e0000000000000000000000000c03", "name": "Arpeggiator", "isInternal": true,
                     "internalPluginId": "midi_arpeggiator"}],
    "effects": [{"uid": "5e5e0000000000000000000000000d04", "name": "Gain", "isInternal": true,
                 "internalPluginId": "gain", "internalState": {}}],
    "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [317],
    "automationLanes": [
      {"parameterId": "effect:0:gainDb", "enabled": true,
       "points": [{"beatPosition": 0.0, "value": 0.4}, {"beatPosition": 64.0, "value": 0.4}]},
      {"parameterId": "midi_effect:0:rateMs", "enabled": true,
       "points": [{"beatPosition": 0.0, "value": 0.3}, {"beatPosition": 64.0, "value": 0.3}]}]}],
  "contents": [{"id": 317, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 64.0,
                "notesData": [{"note": 57, "start": 0.0, "duration": 64.0, "velocity": 100}]}]})";

// The position of a registered parameter in the processor's list.
template <typename Processor> int parameterIndex (const Processor& processor, const juce::String& id)
{
    // Goes through the list front to back, so if two entries shared an id the first would count.
    const auto& list = processor.getModulatableParameters();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return (int) i;
    // An unregistered id gives -1, which heldBy checks before it uses the result as an index.
    return -1;
}

// A copy of one parameter's state at the moment of the call, so readings taken during playback do
// not change when the transport stops.
struct Held
{
    const char* what;
    float value;      // the lane's value while it holds the parameter, -1 when released
    bool markedNow;   // marked as automated in the last block
    bool markedLast;  // and in the block before
};

template <typename Processor> Held heldBy (const char* what, Processor& processor, const juce::String& id)
{
    const int j = parameterIndex (processor, id);
    // -2 is neither a lane value nor the released -1. A parameter that is no longer registered
    // under this id therefore fails the value check both while playing and after the stop, rather
    // than passing as released.
    if (j < 0)
        return {what, -2.0f, false, false};
    return {what, processor.modulationValues.load ((size_t) j), processor.modulatedNow.test (j),
            processor.modulatedLastBlock.test (j)};
}

class TransportStopAutomation : public VirodadTest::ProjectWindowFixture
{
protected:
    // Drives the engine from the test's own thread. Eight blocks of 256 samples at 48 kHz are 2048
    // samples, about 43 ms or 0.085 beats at 120 BPM, far inside the 64 beats the lanes cover. The
    // buffer is cleared before each call because it is reused and still has the last block's
    // output in it.
    void renderBlocks (int count)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
    }

    // Returns either all three devices or an empty list, never a part of them, so the size tells
    // the caller whether the project loaded as written.
    std::vector<Held> held()
    {
        std::vector<Held> out;
        auto* track = engine.getTrack (0);
        if (track == nullptr || track->effectSlots.size() != 1 || track->midiEffectSlots.size() != 1
            || engine.masterEffectSlots.size() != 1)
            return out;
        auto* gain = track->effectSlots[0]->builtInProcessor.get();
        auto* arp = track->midiEffectSlots[0]->builtInProcessor.get();
        auto* limiter = engine.masterEffectSlots[0]->builtInProcessor.get();
        if (gain == nullptr || arp == nullptr || limiter == nullptr)
            return out;
        // The order gain, arpeggiator, limiter is the order of laneValues in the test, which pairs
        // the two lists by index.
        out.push_back (heldBy ("track gain", *gain, "gainDb"));
        out.push_back (heldBy ("track arpeggiator", *arp, "rateMs"));
        out.push_back (heldBy ("master limiter", *limiter, "gain"));
        return out;
    }
};
} // namespace

TEST_F (TransportStopAutomation, StoppingReleasesTheBuiltInParametersTheLanesHeld)
{
    // The block size given here is the one renderBlocks uses.
    engine.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (openWindow (project));
    pumpMessages (50);

    const std::vector<float> laneValues{0.4f, 0.3f, 0.6f};
    // The second run starts from what the first stop left behind, so it also shows that a released
    // parameter can be taken hold of again.
    for (int run = 0; run < 2; ++run)
    {
        shell->togglePlayback ("space");
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 5000)) << "run " << run;
        // At least two blocks are needed, since markedLast speaks of the block before the latest
        // one.
        renderBlocks (8);
        auto playing = held();
        ASSERT_EQ (playing.size(), laneValues.size()) << "the project's devices were not loaded";
        for (size_t i = 0; i < playing.size(); ++i)
        {
            EXPECT_NEAR (playing[i].value, laneValues[i], 1.0e-6f) << playing[i].what << ", run " << run;
            EXPECT_TRUE (playing[i].markedNow && playing[i].markedLast) << playing[i].what << ", run " << run;
        }

        shell->togglePlayback ("space");
        // No block is rendered between this stop and the reading below, so the release may not
        // depend on another processBlock call.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load(); }, 5000)) << "run " << run;
        for (const auto& h : held())
        {
            // Compared exactly: -1 is a fixed mark for released, not a computed value.
            EXPECT_EQ (h.value, -1.0f) << h.what << " still shows the lane's value after stop, run " << run;
            EXPECT_FALSE (h.markedNow || h.markedLast) << h.what << " still marked after stop, run " << run;
        }
    }
}
