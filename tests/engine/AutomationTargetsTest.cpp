/*
 * Checks the way of an automation value from its text id to its effect. parseAutomationTarget
 * turns the id into a kind plus slot, index or name position, AutomationValueList stores it unless
 * the write mask claims it, and the value then becomes a MIDI message or a parameter override.
 * List entries point at the id string instead of copying it, so the tests keep each string alive
 * as long as its entry. Override tests follow the block order of clearing marks, marking, then
 * releasing.
 */
#include "engine/AutomationTargets.h"
#include "engine/EffectSlot.h"
#include "engine/render/ChainAutomationOverrides.h"
#include "engine/render/EffectChainRender.h"
#include "engine/AutomationValueList.h"

#include <gtest/gtest.h>

namespace
{
using K = ParsedAutomationTarget;

// Fields not named in the call keep their defaults, so a case also states which fields the parser
// must leave alone.
ParsedAutomationTarget make (int kind, std::initializer_list<std::pair<int ParsedAutomationTarget::*, int>> fields = {})
{
    ParsedAutomationTarget t;
    t.kind = kind;
    for (const auto& [member, value] : fields)
        t.*member = value;
    return t;
}

struct ParseCase
{
    const char* id;
    ParsedAutomationTarget expected;
};

// Names must match whole and in case: "Volume" and "slot_mixer" are not the built-in targets. A
// part after the slot is an index if it is a number, otherwise a name given by its start position,
// but midi_effect keeps even "7" as a name. A slot that is no number, or an empty last part,
// leaves all fields at their defaults.
TEST (AutomationTargetParse, Grammar)
{
    using P = ParsedAutomationTarget;
    // Name positions count from the start of the id: "effect:3:" is 9 characters long, so its name
    // starts at 9, and "master_effect:0:" gives 16. Ids under "instrument:midi:" that fit no MIDI
    // form yield nothing, not an instrument parameter called "midi:other".
    const ParseCase cases[] = {
        {"singer:anything:at:all", make (K::parameterOrNone)},
        {"singer:volume", make (K::parameterOrNone)},
        {"volume", make (K::trackVolume)},
        {"track:volume", make (K::trackVolume)},
        {"Volume", make (K::parameterOrNone)},
        {"pan", make (K::trackPan)},
        {"track:pan", make (K::trackPan)},
        {"surround:az", make (K::surroundAzimuth)},
        {"track:surround:el", make (K::surroundElevation)},
        {"surround:width", make (K::surroundWidth)},
        {"track:surround:lfe", make (K::surroundLfe)},
        {"instrument:midi:pitch", make (K::midiPitchWheel)},
        {"instrument:midi:modwheel", make (K::midiModWheel)},
        {"instrument:midi:aftertouch", make (K::midiAftertouch)},
        {"instrument:midi:poly_aftertouch:64", make (K::midiPolyAftertouch, {{&P::midiNumber, 64}})},
        {"instrument:midi:cc:74", make (K::midiController, {{&P::midiNumber, 74}})},
        {"instrument:midi:cc:", make (K::parameterOrNone)},
        {"instrument:midi:cc:7a", make (K::parameterOrNone)},
        {"instrument:midi:other", make (K::parameterOrNone)},
        {"master:volume", make (K::masterVolume)},
        {"master:pan", make (K::masterPan)},
        {"instrument-post-volume", make (K::instrumentPostVolume)},
        {"instrument-post-pan", make (K::instrumentPostPan)},
        {"effect:3:slot_mix", make (K::effectSlotMix, {{&P::effectSlot, 3}})},
        {"effect:3:slot_pan", make (K::effectSlotPan, {{&P::effectSlot, 3}})},
        {"effect:3:slot_mixer", make (K::parameterOrNone, {{&P::effectSlot, 3}, {&P::effectParamNameStart, 9}})},
        {"effect:12:5", make (K::parameterOrNone, {{&P::effectSlot, 12}, {&P::effectParamIndex, 5}})},
        {"effect:x:5", make (K::parameterOrNone)},
        {"effect:3:", make (K::parameterOrNone)},
        {"effect:3", make (K::parameterOrNone)},
        {"master_effect:0:slot_mix", make (K::masterEffectSlotMix, {{&P::masterEffectSlot, 0}})},
        {"master_effect:1:slot_pan", make (K::masterEffectSlotPan, {{&P::masterEffectSlot, 1}})},
        {"master_effect:0:cutoff",
         make (K::parameterOrNone, {{&P::masterEffectSlot, 0}, {&P::masterEffectParamNameStart, 16}})},
        {"master_effect:2:17",
         make (K::parameterOrNone, {{&P::masterEffectSlot, 2}, {&P::masterEffectParamIndex, 17}})},
        {"instrument:42", make (K::parameterOrNone, {{&P::instrumentParamIndex, 42}})},
        {"instrument:cutoff", make (K::parameterOrNone, {{&P::instrumentParamNameStart, 11}})},
        {"instrument:", make (K::parameterOrNone)},
        {"midi_effect:4:rate",
         make (K::parameterOrNone, {{&P::midiEffectSlot, 4}, {&P::midiEffectParamNameStart, 14}})},
        {"midi_effect:4:7", make (K::parameterOrNone, {{&P::midiEffectSlot, 4}, {&P::midiEffectParamNameStart, 14}})},
        {"midi_effect:a:rate", make (K::parameterOrNone)},
        {"midi_effect:4:", make (K::parameterOrNone)},
        {"", make (K::parameterOrNone)},
        {"something else", make (K::parameterOrNone)},
    };

    for (const auto& c : cases)
        EXPECT_TRUE (parseAutomationTarget (c.id) == c.expected) << c.id;
}

TEST (AutomationTargetParse, NameStartPointsAtTheName)
{
    // With a two-digit slot the name starts at 10, so a start fixed for one digit would fail.
    const juce::String id ("effect:10:drive");
    const auto t = parseAutomationTarget (id);
    EXPECT_TRUE (automationTargetNameEquals (id, t.effectParamNameStart, "drive"));
    // The comparison runs to the end of the id, so a mere prefix of the name does not match.
    EXPECT_FALSE (automationTargetNameEquals (id, t.effectParamNameStart, "driv"));
    // A start of -1 marks an id without a name and equals no text.
    EXPECT_FALSE (automationTargetNameEquals (id, -1, "drive"));

    // Non-ASCII names still start right after the slot's colon.
    const juce::String accented (juce::CharPointer_UTF8 ("effect:1:d\xc3\xa9lai"));
    const auto a = parseAutomationTarget (accented);
    EXPECT_EQ (a.effectParamNameStart, 9);
    EXPECT_TRUE (automationTargetNameEquals (accented, a.effectParamNameStart, accented.substring (9)));
}

TEST (AutomationTargetParse, DecimalRange)
{
    // -7 is a marker: a failed parse must leave the output as it was.
    int v = -7;
    // The end is exclusive, so 2 to 5 covers the characters 1, 2 and 3.
    EXPECT_TRUE (parseDecimalRange ("ab123c", 2, 5, v));
    EXPECT_EQ (v, 123);
    v = -7;
    EXPECT_FALSE (parseDecimalRange ("ab123c", 2, 6, v));
    // An empty range, a negative start and an end beyond the text are all refused, even though the
    // text itself is numeric.
    EXPECT_FALSE (parseDecimalRange ("123", 1, 1, v));
    EXPECT_FALSE (parseDecimalRange ("123", -1, 2, v));
    EXPECT_FALSE (parseDecimalRange ("123", 0, 4, v));
    EXPECT_EQ (v, -7);

    // Positions count characters of the text, also after a letter outside ASCII.
    const auto accented = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9" "12"));
    // The text has three characters but four UTF-8 bytes. Range 1 to 3 is therefore "12", and an
    // end of 4 is too far although it would fit a byte count.
    EXPECT_TRUE (parseDecimalRange (accented, 1, 3, v));
    EXPECT_EQ (v, 12);
    v = -7;
    EXPECT_FALSE (parseDecimalRange (accented, 1, 4, v));
    EXPECT_FALSE (parseDecimalRange (accented, 0, 3, v));
    EXPECT_EQ (v, -7);

    // Both start with values other than the expected ones, so an output left unwritten shows up.
    int slot = -1;
    bool isMix = true;
    // The 7 is the length of the prefix "effect:", where the slot number begins.
    EXPECT_TRUE (parseSlotMixPanTarget ("effect:7:slot_pan", "effect:", 7, slot, isMix));
    EXPECT_EQ (slot, 7);
    EXPECT_FALSE (isMix);
    // The suffix must end the id, so one trailing space is enough to refuse it.
    EXPECT_FALSE (parseSlotMixPanTarget ("effect:7:slot_pan ", "effect:", 7, slot, isMix));
    EXPECT_FALSE (parseSlotMixPanTarget ("effect::slot_mix", "effect:", 7, slot, isMix));
}

// ---- value list ----

struct ValueListFixture : ::testing::Test
{
    // The list keeps a raw pointer to the mask, so the mask is declared first and outlives it.
    Virodad::AutomationWriteMask mask;
    AutomationValueList list;
    // Entries store the addresses of these strings, and a temporary passed to add would leave them
    // dangling.
    juce::String pan{"pan"}, trackPan{"track:pan"}, volume{"volume"};

    void SetUp() override
    {
        mask.entries.push_back ({"pan", 2});
        list.writeMask = &mask;
        list.trackIndex = 2;
    }
};

TEST_F (ValueListFixture, WriteMaskDropsTheRecordedTargetOnItsTrackOnly)
{
    // "pan" and "track:pan" parse to the same target, so the single mask entry drops both and only
    // the volume is left.
    list.add (pan, 0.1f);
    list.add (trackPan, 0.2f);
    list.add (volume, 0.3f);
    ASSERT_EQ (list.count, 1);
    EXPECT_EQ (list.entries[0].id, &volume);
    EXPECT_EQ (list.entries[0].target.kind, K::trackVolume);
    EXPECT_FLOAT_EQ (list.entries[0].value, 0.3f);

    list.clear();
    // clear empties the entries but keeps the mask in place. The mask entry is for track 2, so pan
    // on track 3 gets through.
    list.trackIndex = 3;
    list.add (pan, 0.4f);
    ASSERT_EQ (list.count, 1);
    EXPECT_EQ (list.entries[0].target.kind, K::trackPan);
}

TEST_F (ValueListFixture, OverflowKeepsTheFirst256)
{
    // Without a mask all 257 adds reach the list. The last one finds it full and is dropped, so
    // entry 255 still holds 255 / 1000 = 0.255.
    list.writeMask = nullptr;
    for (int i = 0; i < 257; ++i)
        list.add (volume, (float)i / 1000.0f);
    EXPECT_EQ (list.count, 256);
    EXPECT_TRUE (list.overflow);
    EXPECT_FLOAT_EQ (list.entries[255].value, 0.255f);
    list.clear();
    EXPECT_EQ (list.count, 0);
    EXPECT_FALSE (list.overflow);
}

// ---- MIDI messages ----

struct MidiCase
{
    const char* id;
    float value;
    juce::MidiMessage expected;
};

TEST (AutomationMidi, MessagesPerKind)
{
    // Values are scaled to the full range of the message and rounded: 0.5 x 16383 = 8191.5 gives
    // 8192, and 0.25 x 127 = 31.75 gives 32. The note number 200 is limited to 127, the highest
    // MIDI allows.
    const MidiCase cases[] = {
        {"instrument:midi:pitch", 0.5f, juce::MidiMessage::pitchWheel (3, 8192)}, // 8191.5 ties to even
        {"instrument:midi:pitch", 1.0f, juce::MidiMessage::pitchWheel (3, 16383)},
        {"instrument:midi:modwheel", 0.5f, juce::MidiMessage::controllerEvent (3, 1, 64)}, // 63.5 ties to even
        {"instrument:midi:aftertouch", 1.0f, juce::MidiMessage::channelPressureChange (3, 127)},
        {"instrument:midi:poly_aftertouch:200", 0.0f, juce::MidiMessage::aftertouchChange (3, 127, 0)},
        {"instrument:midi:cc:74", 0.25f, juce::MidiMessage::controllerEvent (3, 74, 32)}, // 31.75
    };

    for (const auto& c : cases)
    {
        const juce::String id (c.id);
        AutomationValueList::Entry e{&id, parseAutomationTarget (id), c.value};
        juce::MidiBuffer buffer;
        // A return of 0 means the value was used up as a MIDI message. Any other target gets its
        // value back and leaves the buffer empty, as the volume entry below shows.
        EXPECT_EQ (addAutomationMidiMessage (e, 3, buffer), 0.0f) << c.id;
        ASSERT_EQ (buffer.getNumEvents(), 1) << c.id;
        const auto meta = *buffer.begin();
        EXPECT_EQ (meta.samplePosition, 0);
        const auto got = meta.getMessage();
        // Equal sizes are required first, because memcmp would otherwise read past the shorter
        // message.
        ASSERT_EQ (got.getRawDataSize(), c.expected.getRawDataSize()) << c.id;
        EXPECT_EQ (0, memcmp (got.getRawData(), c.expected.getRawData(), (size_t)got.getRawDataSize())) << c.id;
    }

    const juce::String volume ("volume");
    AutomationValueList::Entry e{&volume, parseAutomationTarget (volume), 0.7f};
    juce::MidiBuffer buffer;
    EXPECT_FLOAT_EQ (addAutomationMidiMessage (e, 1, buffer), 0.7f);
    EXPECT_TRUE (buffer.isEmpty());
}

// ---- overrides ----

// A built-in effect with a linear "gain" (0..2) and a logarithmic "cutoff"
// (20..20000), counting how often it takes its pending state.
class TwoParameterEffect : public InternalEffectProcessor
{
public:
    TwoParameterEffect()
    {
        addModulatableParameter ("gain", &gain, 0.0f, 2.0f);
        addModulatableParameter ("cutoff", &cutoff, 20.0f, 20000.0f, ModulatableParameter::logarithmic);
    }
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    void applyPendingState() override { ++pendingTaken; }
    float gain = 1.0f, cutoff = 1000.0f;
    int pendingTaken = 0;
};

// Holds pointers into itself: chain points at slot, and effect at the processor that slot owns. It
// must therefore not be moved or copied after construction.
struct MasterChain
{
    EffectSlot slot;
    EffectChainPayload chain;
    TwoParameterEffect* effect = nullptr;

    MasterChain()
    {
        auto processor = std::make_unique<TwoParameterEffect>();
        // Taken before the move below, which leaves processor empty.
        effect = processor.get();
        slot.isBuiltIn = true;
        slot.builtInProcessor = std::move (processor);
        chain = {nullptr, &slot}; // the effect sits in master slot 1
    }
};

TEST (AutomationOverrides, EndedLaneReleasesItsOverrideNextBlock)
{
    MasterChain m;
    auto& p = *m.effect;

    Virodad::clearAutomationOverrideMarks (m.chain);
    // 1.4 lies outside the normalised range and is stored as 1.0.
    Virodad::markAutomatedParameter (p, 5, 1.4f);
    Virodad::markAutomatedParameter (p, 6, 0.3f);
    Virodad::releaseUnautomatedOverrides (m.chain);
    EXPECT_FLOAT_EQ (p.modulationValues.load (5), 1.0f);
    EXPECT_FLOAT_EQ (p.modulationValues.load (6), 0.3f);

    Virodad::clearAutomationOverrideMarks (m.chain); // lane of parameter 5 has ended
    Virodad::markAutomatedParameter (p, 6, 0.4f);
    Virodad::releaseUnautomatedOverrides (m.chain);
    // -1 means no override. Parameter 5 was marked in the last block but not in this one, and that
    // difference is what makes the release reset it.
    EXPECT_EQ (p.modulationValues.load (5), -1.0f);
    EXPECT_FLOAT_EQ (p.modulationValues.load (6), 0.4f);

    Virodad::markAutomatedParameter (p, 300, 0.5f); // outside the table: ignored
    Virodad::resetAutomationOverrides (m.chain);
    EXPECT_EQ (p.modulationValues.load (6), -1.0f);
    // A reset has to clear the marks of both blocks, or a later release would still act on an old
    // one.
    for (int i = 0; i < maxModulatableParameters; ++i)
        EXPECT_FALSE (p.modulatedNow.test (i) || p.modulatedLastBlock.test (i)) << i;
}

TEST (AutomationOverrides, ParameterValueMapping)
{
    // The flags are given as plain numbers, where 1 asks for the logarithmic mapping.
    const auto map = [] (float v, float lo, float hi, int flags)
    { return ModulatableParameter{"p", nullptr, lo, hi, nullptr, flags}.mapNormalised (v); };
    // -10 + 0.25 x 20 = -5.
    EXPECT_FLOAT_EQ (map (0.25f, -10.0f, 10.0f, 0), -5.0f);
    // Halfway on a logarithmic scale is the geometric mean of the limits, here about 632.5.
    EXPECT_NEAR (map (0.5f, 20.0f, 20000.0f, 1), 20.0f * std::sqrt (1000.0f), 1.0e-2f);
    EXPECT_FLOAT_EQ (map (0.5f, 0.0f, 100.0f, 1), 50.0f); // log needs a positive minimum
    // With flags 3 the mapping is linear although the logarithmic bit is set: 20 + 0.5 x 180 =
    // 110, where a logarithmic one would give about 63.2.
    EXPECT_FLOAT_EQ (map (0.5f, 20.0f, 200.0f, 3), 110.0f);
}

// A master value reaches the slot its master slot index names; by name it
// returns the parameter it set and takes the pending state only when asked.
TEST (AutomationOverrides, MasterEffectValuesReachTheirSlot)
{
    MasterChain m;
    struct Case
    {
        const char* id;
        float value;
        bool pendingFirst;
        const char* returned; // the parameter set, or null
        int pendingTaken;
    } cases[] = {
        {"master_effect:1:cutoff", 0.5f, true, "cutoff", 1},
        {"master_effect:1:gain", 0.25f, false, "gain", 0},
        {"master_effect:1:slot_mix", 0.4f, true, nullptr, 0},
        {"master_effect:1:nothing", 0.4f, true, nullptr, 1},
        {"master_effect:0:gain", 0.4f, true, nullptr, 0}, // an empty slot
        {"master_effect:7:gain", 0.4f, true, nullptr, 0}, // beyond the chain
        {"effect:1:gain", 0.4f, true, nullptr, 0},        // a track slot
    };
    // The cases share one chain, so values set by earlier cases must survive the later ones.
    // Pending state is taken once the slot is found and the target is no slot mix, even if no
    // parameter has that name.
    for (const auto& c : cases)
    {
        // Reset for each case, so the count belongs to this call alone.
        m.effect->pendingTaken = 0;
        const juce::String id (c.id);
        const AutomationValueList::Entry entry{&id, parseAutomationTarget (id), c.value};
        const auto* got = Virodad::applyMasterEffectAutomation (m.chain, entry, c.pendingFirst);
        if (c.returned == nullptr)
            EXPECT_EQ (got, nullptr) << c.id;
        else
            ASSERT_TRUE (got != nullptr && got->id == c.returned) << c.id;
        EXPECT_EQ (m.effect->pendingTaken, c.pendingTaken) << c.id;
    }
    EXPECT_NEAR (m.effect->cutoff, 20.0f * std::sqrt (1000.0f), 1.0e-2f);
    // 0.25 of the range 0 to 2 is 0.5. Had one of the later gain ids for another slot reached this
    // effect, its 0.4 would have left 0.8 here.
    EXPECT_FLOAT_EQ (m.effect->gain, 0.5f);
    EXPECT_FLOAT_EQ (m.slot.mixOverride, 0.4f);
}
} // namespace
