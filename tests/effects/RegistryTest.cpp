/*
 * Checks the two effect registries, one for audio and one for MIDI: what they list, how ids are
 * looked up, and whether each registered factory gives a processor that works. The later tests
 * walk the whole list, so a newly registered effect is covered without a test of its own. They
 * also require that a state read from a processor can be set again without changing.
 */
#include "effects/framework/InternalEffectRegistry.h"
#include "Common/DeviceDisplayNames.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

TEST (EffectRegistry, ListsThirtyEffectsInRegistrationOrderEvenWhenFilledTwice)
{
    // The registry is shared by the whole program, so each test fills it itself and can run alone
    // or after others; a second fill adds nothing.
    registerAllInternalEffects();
    registerAllInternalEffects();
    const auto listed = listInternalEffects();
    ASSERT_EQ (listed.size(), 30u);
    EXPECT_EQ (InternalEffectRegistry::instance().order.size(), 30u);
    EXPECT_EQ (listed.front()->typeId, "eqcurve3");
    EXPECT_EQ (listed.front()->description, "EQ Curve (3-Band with Visualizer)");
    // Fixed positions pin the registration order, so an effect inserted before one of them shifts
    // it and fails here.
    EXPECT_EQ (listed[2]->typeId, "limiter");
    EXPECT_EQ (listed[21]->typeId, "delay");
    EXPECT_EQ (listed[21]->category, "Time");
    EXPECT_EQ (listed.back()->typeId, "reverb2");
    EXPECT_EQ (listed.back()->displayName, "Aero");
    EXPECT_EQ (listed.back()->description, "Aero (Reverb)");
}

TEST (EffectRegistry, LooksUpExactIdsAndTheLegacyCabinetAlias)
{
    registerAllInternalEffects();
    auto& registry = InternalEffectRegistry::instance();
    ASSERT_NE (registry.findByTypeId ("cabinet"), nullptr);
    // An alias answers with the entry it stands for, so the id found is not the id asked for.
    // Other lookups need the exact letters and give null when unknown.
    EXPECT_EQ (registry.findByTypeId ("cabinet")->typeId, "ir");
    EXPECT_EQ (registry.findByTypeId ("Cabinet"), nullptr);
    EXPECT_EQ (registry.findByTypeId ("tapeecho"), nullptr);
    EXPECT_EQ (registry.findByTypeId ("gin-eq"), nullptr);
    EXPECT_EQ (registry.findByTypeId (""), nullptr);
}

TEST (MidiEffectRegistry, ListsNineEffectsWithoutAliases)
{
    registerAllInternalMidiEffects();
    registerAllInternalMidiEffects();
    const auto listed = listInternalMidiEffects();
    ASSERT_EQ (listed.size(), 9u);
    EXPECT_EQ (listed.front()->typeId, "midi_pitch");
    EXPECT_EQ (listed[6]->typeId, "midi_router");
    EXPECT_EQ (listed.back()->description, "Scale & Chord");
    auto& registry = InternalMidiEffectRegistry::instance();
    EXPECT_NE (registry.findByTypeId ("midi_arpeggiator"), nullptr);
    EXPECT_EQ (registry.findByTypeId ("MIDI_Arpeggiator"), nullptr);
    EXPECT_EQ (registry.findByTypeId ("cabinet"), nullptr);
}

// Every registered id either creates a working processor in its default
// state, which then takes one block, or fails with a logged reason.
TEST (EffectRegistry, EveryTypeIdCreatesAProcessorThatTakesABlockOrLogsWhyNot)
{
    registerAllInternalEffects();
    for (const auto* entry : listInternalEffects())
    {
        SCOPED_TRACE (entry->typeId.toStdString());
        ASSERT_TRUE ((bool)entry->processorFactory);
        // Has to exist before the factory runs to catch the reason for a failure; exactly one line
        // must then name the id in single quotes.
        VirodadTest::CapturingLogger log;
        auto processor = entry->processorFactory();
        if (processor == nullptr)
        {
            EXPECT_EQ (log.linesContaining ("'" + entry->typeId + "'").size(), 1);
            continue;
        }

        processor->prepareToPlay (48000.0, 256);
        // Gives the processor its own state back, then has anything still pending applied before
        // the first block.
        processor->setState (processor->getState());
        processor->applyPendingState();
        juce::AudioBuffer<float> buffer (2, 256);
        // The channels differ: a sine and a cosine of 0.1 radians a sample, about 764 Hz at 48
        // kHz. The output only has to be finite, since an effect is free to change the sound.
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, std::sin (i * 0.1f) * 0.5f), buffer.setSample (1, i, std::cos (i * 0.1f) * 0.5f);
        processor->processBlock (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}

TEST (MidiEffectRegistry, EveryTypeIdCreatesAProcessorOrLogsWhyNot)
{
    registerAllInternalMidiEffects();
    for (const auto* entry : listInternalMidiEffects())
    {
        SCOPED_TRACE (entry->typeId.toStdString());
        VirodadTest::CapturingLogger log;
        auto processor = entry->processorFactory();
        if (processor == nullptr)
        {
            EXPECT_EQ (log.linesContaining ("'" + entry->typeId + "'").size(), 1);
            continue;
        }
        processor->prepareToPlay (48000.0);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
        processor->processMidi (midi, 120.0, 0.0, 256);
    }
}

namespace
{
// Every scalar key moved somewhere else: flipped, pushed out of range, made a text.
juce::var perturbedState (const juce::var& state)
{
    auto* source = state.getDynamicObject();
    if (source == nullptr)
        return state;
    // A var shares its object, so writing into the source would change the caller's fresh state
    // too; hence a new one.
    auto* o = new juce::DynamicObject();
    for (const auto& p : source->getProperties())
    {
        const auto& v = p.value;
        // For example 600 becomes 1807, -40.0 becomes -112.75 and Take becomes Takex; the added 7
        // moves a zero as well. Arrays and objects are passed on as they are.
        if (v.isBool())
            o->setProperty (p.name, !(bool)v);
        else if (v.isInt() || v.isInt64())
            o->setProperty (p.name, (int)v * 3 + 7);
        else if (v.isDouble())
            o->setProperty (p.name, (double)v * 3.0 + 7.25);
        else if (v.isString())
            o->setProperty (p.name, v.toString() + "x");
        else
            o->setProperty (p.name, v);
    }
    return juce::var (o);
}

// The sync sets a slot's state again only when it differs from getState, so
// what getState returns must read back to itself.
template <typename Processor> void expectStableState (Processor& processor, const juce::var& given)
{
    processor.setState (given);
    // The given state need not come back, as it may be clamped: a 99999 cut to 3600 must then stay
    // 3600. Texts are compared because vars holding objects are equal only when they share the
    // object.
    const auto first = processor.getState();
    processor.setState (first);
    const auto second = processor.getState();
    EXPECT_EQ (juce::JSON::toString (second, true), juce::JSON::toString (first, true))
        << "given " << juce::JSON::toString (given, true);
}
} // namespace

TEST (EffectRegistry, EveryEffectStateReadsBackToItself)
{
    registerAllInternalEffects();
    for (const auto* entry : listInternalEffects())
    {
        SCOPED_TRACE (entry->typeId.toStdString());
        auto processor = entry->processorFactory();
        if (processor == nullptr)
            continue;
        processor->prepareToPlay (48000.0, 256);
        const auto fresh = processor->getState();
        // The four run in turn on one processor, so each begins from what the last one left. The
        // number and the empty var are not objects, yet must also end in a stable state.
        for (const auto& given : {fresh, perturbedState (fresh), juce::var (12), juce::var()})
            expectStableState (*processor, given);
    }
}

TEST (MidiEffectRegistry, EveryMidiEffectStateReadsBackToItself)
{
    registerAllInternalMidiEffects();
    for (const auto* entry : listInternalMidiEffects())
    {
        SCOPED_TRACE (entry->typeId.toStdString());
        auto processor = entry->processorFactory();
        if (processor == nullptr)
            continue;
        processor->prepareToPlay (48000.0);
        const auto fresh = processor->getState();
        for (const auto& given : {fresh, perturbedState (fresh), juce::var (12), juce::var()})
            expectStableState (*processor, given);
    }
}

// The store names new master and MIDI effect slots by the registries' display
// names, which it reads through DeviceDisplayNames.
TEST (EffectRegistry, RegisteringAnEffectNamesItForTheStore)
{
    registerAllInternalEffects();
    registerAllInternalMidiEffects();
    EXPECT_EQ (Virodad::DeviceDisplayNames::effectName ("reverb2"), juce::String ("Aero"));
    EXPECT_EQ (Virodad::DeviceDisplayNames::effectName ("delay"), juce::String ("Delay (ADSR)"));
    EXPECT_EQ (Virodad::DeviceDisplayNames::midiEffectName ("midi_arpeggiator"), juce::String ("Arp"));
    // This id is registered, but as an audio effect, so the MIDI lookup has to answer with an
    // empty optional.
    EXPECT_FALSE (Virodad::DeviceDisplayNames::midiEffectName ("reverb2").has_value()) << "each registry its own names";
}
