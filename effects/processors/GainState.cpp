/*
 * Reads, writes and packs the gain settings, and turns decibels into a linear factor. fromVar
 * limits the gain on the way in, so users of the packed word can rely on its range.
 */
#include "effects/processors/GainState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <cmath>
#include <bit>

GainState GainState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    GainState s;
    s.gainDb = limitFinite (readJsonFloat (v, "gainDb", 0.0f), -60.0f, 20.0f, 0.0f);
    s.swapChannels = readJsonBool (v, "swapChannels", false);
    s.invertLeft = readJsonBool (v, "invertLeft", false);
    s.invertRight = readJsonBool (v, "invertRight", false);
    s.blockDc = readJsonBool (v, "blockDc", false);
    return s;
}

juce::var GainState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("gainDb", (double)gainDb);
    o->setProperty ("swapChannels", swapChannels);
    o->setProperty ("invertLeft", invertLeft);
    o->setProperty ("invertRight", invertRight);
    o->setProperty ("blockDc", blockDc);
    return juce::var (o);
}

uint64_t GainState::toWord() const noexcept
{
    // The float and four bools fill the eight bytes without padding, so every bit of the word is
    // defined.
    return std::bit_cast<uint64_t> (*this);
}

GainState GainState::fromWord (uint64_t word) noexcept
{
    // Pass only words made by toWord: a bool byte other than 0 or 1 is not a valid value.
    return std::bit_cast<GainState> (word);
}

float gainStateDbToLinear (float db) noexcept
{
    // 20 dB gives 10 and -20 dB gives 0.1, while the lowest setting, -60 dB, gives true silence.
    return db <= -59.999f ? 0.0f : std::pow (10.0f, db / 20.0f);
}
