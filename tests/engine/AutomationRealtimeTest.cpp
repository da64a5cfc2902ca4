/*
 * Runs one audio block's worth of automation work 64 times under a RealtimeChecker and expects no
 * allocation or lock. Lanes are evaluated into an AutomationValueList, its first entries become
 * MIDI, and parameters are marked between clearing the override marks and releasing the unmarked
 * ones. Everything that needs memory is built before the checker is armed.
 */
#include "Common/AutomationLane.h"
#include "engine/EffectSlot.h"
#include "engine/render/ChainAutomationOverrides.h"
#include "engine/render/EffectChainRender.h"
#include "engine/AutomationValueList.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
// Registers the addresses of its own array elements, so an instance must stay where it was built.
class EightParameters : public InternalEffectProcessor
{
public:
    EightParameters()
    {
        for (int i = 0; i < 8; ++i)
            addModulatableParameter ("p" + juce::String (i), &values[(size_t)i], 0.0f, 1.0f);
    }
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    std::array<float, 8> values{};
};

// What the audio thread does with automation in one block: evaluate lanes,
// gather values (parsing their ids), emit MIDI, mark overrides. All of it
// on a thread that must neither allocate nor block.
TEST (AutomationRealtime, BlockWorkNeitherAllocatesNorLocks)
{
    std::vector<AutomationLane> lanes (4);
    const char* ids[] = {"track:volume", "instrument:midi:cc:74", "master_effect:2:cutoff", "effect:1:slot_pan"};
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        lanes[i].parameterId = ids[i];
        lanes[i].points = {{0.0, 0.0f, 0.0f, AutomationPoint::holdShape},
                           {2.0, 0.3f, 0.7f, AutomationPoint::curveShape},
                           {4.0, 0.9f, -0.4f, AutomationPoint::sCurveShape},
                           {8.0, 0.1f, 0.0f, AutomationPoint::curveShape}};
    }

    Virodad::AutomationWriteMask mask;
    // "volume" on track 0 also masks the lane "track:volume", so each pass over the four lanes
    // adds three values.
    mask.entries.push_back ({"volume", 0});
    auto list = std::make_unique<AutomationValueList>();
    list->writeMask = &mask;
    list->trackIndex = 0;
    EffectSlot slot;
    slot.isBuiltIn = true;
    slot.builtInProcessor = std::make_unique<EightParameters>();
    const EffectChainPayload chain{&slot};
    juce::MidiBuffer midi;
    // Reserved up front so that adding events while the checker is armed need not grow the buffer.
    midi.ensureSize (4096);

    VirodadTest::RealtimeCounts counts;
    float sink = 0.0f;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 64; ++block)
        {
            list->clear();
            Virodad::clearAutomationOverrideMarks (chain);
            midi.clear();
            // Beats run from 0 to 63 x 0.15 + 0.99 = 10.44, through each segment and past the last
            // point at beat 8.
            const double beat = block * 0.15;
            for (int rep = 0; rep < 100; ++rep) // 300 unmasked values overflow the list
                for (const auto& lane : lanes)
                    list->add (lane.parameterId, lane.valueAtBeat (beat + rep * 0.01));
            // Entries repeat in threes with the controller lane first, so 0, 3, 6, 9, 12 and 15
            // become MIDI messages.
            for (int i = 0; i < list->count && i < 16; ++i)
                sink += addAutomationMidiMessage (list->entries[(size_t)i], 1, midi);
            for (int j = 0; j < 8; ++j)
                Virodad::markAutomatedParameter (*slot.builtInProcessor, j, list->entries[(size_t)j].value);
            Virodad::releaseUnautomatedOverrides (chain);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    // Shows that the full-list path really ran while the checker was armed.
    EXPECT_TRUE (list->overflow);
    EXPECT_FALSE (midi.isEmpty());
    EXPECT_GE (sink, 0.0f);
}
} // namespace
