// The drum machine's output groups and routing snapshots, and its strip and
// master EQ: clamping, precomputed layouts, their hand-over and retirement.

#include "instruments/analogdrums/AnalogDrumsEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Drops duplicates but keeps the first occurrence, so the order of the targets survives: {5, 3, 5}
// becomes {5, 3}. An empty list becomes {-1}, so a list stored by publishOutputRouting holds at
// least one id.
std::vector<juce::int64> normalised (const std::vector<juce::int64>& ids)
{
    std::vector<juce::int64> out;
    for (auto id : ids)
        if (std::find (out.begin(), out.end(), id) == out.end())
            out.push_back (id);
    if (out.empty())
        out.push_back (-1);
    return out;
}

// Compares exactly, without a tolerance. applyPendingEqLayouts uses the answer to skip an install,
// and with it the chain reset or the master fade.
bool sameBands (const EqChainSettings& a, const EqChainSettings& b) noexcept
{
    if (a.bandCount != b.bandCount)
        return false;
    for (size_t i = 0; i < a.bands.size(); ++i)
    {
        const auto &x = a.bands[i], &y = b.bands[i];
        if (x.type != y.type || x.frequency != y.frequency || x.q != y.q || x.gainDb != y.gainDb || x.enabled != y.enabled)
            return false;
    }
    return true;
}

// Only NaN takes the fallback; an infinite value is clamped to the nearer limit. NaN has to be
// caught first because std::clamp would hand it back unchanged.
float frequencyOr (float f, float fallback) noexcept { return std::clamp (std::isnan (f) ? fallback : f, 20.0f, 20000.0f); }
float qOr (float q) noexcept { return std::isnan (q) ? 0.707f : std::clamp (q, 0.1f, 10.0f); }
float gainOr (float g) noexcept { return std::isnan (g) ? 0.0f : std::clamp (g, -18.0f, 18.0f); }
} // namespace

juce::AudioBuffer<float>* AnalogDrumsEngine::getOutputGroup (int group)
{
    return group >= 0 && group < strips ? &outputGroups[(size_t)group] : nullptr;
}

// An unknown group or a missing snapshot yields the single target -1 instead of nothing. A list
// longer than maximum is cut off after its first ids.
int AnalogDrumsEngine::copyOutputTargets (int group, juce::int64* destination, int maximum)
{
    if (destination == nullptr || maximum < 1)
        return 0;
    const auto* snapshot = routing.readForAudio();
    if (snapshot == nullptr || group < 0 || group >= strips)
    {
        destination[0] = -1;
        return 1;
    }
    const auto& list = snapshot->targets[(size_t)group];
    const int n = std::min (maximum, (int)list.size());
    std::copy_n (list.begin(), n, destination);
    return n;
}

std::vector<juce::int64> AnalogDrumsEngine::getVoiceOutputTargets (int strip) const
{
    const auto* snapshot = routing.readForAudio();
    if (snapshot == nullptr || strip < 0 || strip >= strips)
        return {-1};
    return snapshot->targets[(size_t)strip];
}

void AnalogDrumsEngine::setVoiceOutputTargets (int strip, std::vector<juce::int64> ids)
{
    if (strip < 0 || strip >= strips)
        return;
    const auto* current = routing.readForAudio();
    // The published snapshot is const and shared with readers, so the change goes into a copy, and
    // the lists of all strips are published again as one set.
    auto next = current != nullptr ? std::make_unique<OutputRoutingSnapshot> (*current) : std::make_unique<OutputRoutingSnapshot>();
    next->targets[(size_t)strip] = std::move (ids);
    publishOutputRouting (std::move (next));
}

// Builds mainMixMask along the way: a strip's bit is set when its list contains -1. If strips 0 to
// 2 hold {-1}, {4} and {4, -1}, they contribute bits 0 and 2, which is 5.
void AnalogDrumsEngine::publishOutputRouting (std::unique_ptr<OutputRoutingSnapshot> next)
{
    std::uint16_t mask = 0;
    for (int i = 0; i < strips; ++i)
    {
        next->targets[(size_t)i] = normalised (next->targets[(size_t)i]);
        if (std::find (next->targets[(size_t)i].begin(), next->targets[(size_t)i].end(), -1) != next->targets[(size_t)i].end())
            mask |= (std::uint16_t)(1u << i);
    }
    // The comparison has to come before publish, because next is moved away there. The order of
    // ids counts, so swapping two targets is a change too.
    const auto* previous = routing.readForAudio();
    const bool changed = previous == nullptr || previous->targets != next->targets;
    routing.publish (std::shared_ptr<const OutputRoutingSnapshot> (std::move (next)), [this] { return blocksCompleted.load(); });
    mainMixMask.store (mask);
    // Called last, so a listener that reads the routing back finds the new snapshot and mask in
    // place.
    if (changed && onRoutingChanged)
        onRoutingChanged();
}

juce::var AnalogDrumsEngine::outputTargetsToVar() const
{
    const auto* snapshot = routing.readForAudio();
    if (snapshot == nullptr)
        return {};
    juce::Array<juce::var> lists;
    for (const auto& t : snapshot->targets)
    {
        juce::Array<juce::var> ids;
        for (auto id : t)
            ids.add (id);
        lists.add (ids);
    }
    return lists;
}

InstrumentElementMix AnalogDrumsEngine::getVoiceEq (int strip) const
{
    InstrumentElementMix mix;
    if (strip < 0 || strip >= strips)
        return mix;
    const auto& e = voiceEq[(size_t)strip];
    mix.eqHpFreq = e.eqHpFreq, mix.eqHpQ = e.eqHpQ, mix.eqLpFreq = e.eqLpFreq, mix.eqLpQ = e.eqLpQ;
    mix.eq1Freq = e.eq1Freq, mix.eq1Gain = e.eq1Gain, mix.eq1Q = e.eq1Q;
    mix.eq2Freq = e.eq2Freq, mix.eq2Gain = e.eq2Gain, mix.eq2Q = e.eq2Q;
    mix.eq3Freq = e.eq3Freq, mix.eq3Gain = e.eq3Gain, mix.eq3Q = e.eq3Q;
    return mix;
}

// An index equal to strips addresses the master EQ, which is why the check lets that one value
// through. The values are clamped before they are stored, so getState and publishEq read the same
// limited numbers.
void AnalogDrumsEngine::setVoiceEq (int index, const InstrumentElementMix& m)
{
    if (index < 0 || index > strips)
        return;
    EqSettings e;
    e.eqHpFreq = std::isnan (m.eqHpFreq) || m.eqHpFreq < 20.0f ? 20.0f : std::min (m.eqHpFreq, 20000.0f);
    e.eqLpFreq = frequencyOr (m.eqLpFreq, 20000.0f);
    e.eq1Freq = frequencyOr (m.eq1Freq, 200.0f);
    e.eq2Freq = frequencyOr (m.eq2Freq, 1000.0f);
    e.eq3Freq = frequencyOr (m.eq3Freq, 4000.0f);
    e.eqHpQ = qOr (m.eqHpQ), e.eqLpQ = qOr (m.eqLpQ), e.eq1Q = qOr (m.eq1Q), e.eq2Q = qOr (m.eq2Q), e.eq3Q = qOr (m.eq3Q);
    e.eq1Gain = gainOr (m.eq1Gain), e.eq2Gain = gainOr (m.eq2Gain), e.eq3Gain = gainOr (m.eq3Gain);
    (index == strips ? masterEq : voiceEq[(size_t)index]) = e;
    publishEq (index);
}

bool AnalogDrumsEngine::getMasterEq (InstrumentEqSettings& out)
{
    const auto& e = masterEq;
    // The type codes here differ from those in publishEq: the three middle bands are 1 and the
    // low-pass is 2, while EqChainSettings uses 2 for the middle bands and 1 for the low-pass.
    out.bands[0] = {0, e.eqHpFreq, 0.0f, e.eqHpQ};
    out.bands[1] = {1, e.eq1Freq, e.eq1Gain, e.eq1Q};
    out.bands[2] = {1, e.eq2Freq, e.eq2Gain, e.eq2Q};
    out.bands[3] = {1, e.eq3Freq, e.eq3Gain, e.eq3Q};
    out.bands[4] = {2, e.eqLpFreq, 0.0f, e.eqLpQ};
    return true;
}

bool AnalogDrumsEngine::setMasterEq (const InstrumentEqSettings& s)
{
    InstrumentElementMix m;
    setEqFrom (m, s);
    // Goes through setVoiceEq so that the master gets the same clamping and hand-over as a strip.
    // getMasterEq may therefore return other numbers than were passed in.
    setVoiceEq (strips, m);
    return true;
}

void AnalogDrumsEngine::releaseRetiredLayouts()
{
    for (auto& slot : retiredLayouts)
        delete slot.exchange (nullptr);
}

int AnalogDrumsEngine::getRetiredLayoutCount() const noexcept
{
    int n = 0;
    for (const auto& slot : retiredLayouts)
        n += slot.load() != nullptr ? 1 : 0;
    return n;
}

// Frees retired layouts first, which makes room for the next installs, then builds the new layout
// here so that applyPendingEqLayouts only has to swap pointers for a normal change.
void AnalogDrumsEngine::publishEq (int index)
{
    releaseRetiredLayouts();
    const auto& e = index == strips ? masterEq : voiceEq[(size_t)index];
    EqChainSettings s;
    s.bandCount = 5;
    s.bands[0] = {0, e.eqHpFreq, e.eqHpQ, 0.0f, true};
    s.bands[1] = {2, e.eq1Freq, e.eq1Q, e.eq1Gain, true};
    s.bands[2] = {2, e.eq2Freq, e.eq2Q, e.eq2Gain, true};
    s.bands[3] = {2, e.eq3Freq, e.eq3Q, e.eq3Gain, true};
    s.bands[4] = {1, e.eqLpFreq, e.eqLpQ, 0.0f, true};
    if (index == strips && e.eqHpFreq == 20.0f && e.eqHpQ == 0.707f && e.eqLpFreq == 20000.0f && e.eqLpQ == 0.707f
        && e.eq1Gain == 0.0f && e.eq2Gain == 0.0f && e.eq3Gain == 0.0f)
        s.bandCount = 0; // a flat master passes the signal unchanged
    auto* layout = new EQPrecomputedLayout (s, sampleRate);
    // The slot owns at most one waiting layout. Whatever comes back was never picked up, so it is
    // deleted here and the newest settings win.
    delete pendingLayout[(size_t)index].exchange (layout);
    // The bit is set after the pointer is stored. In the other order the applying side could clear
    // the bit, find an empty slot and leave the layout lying there.
    eqDirty.fetch_or (1 << index);
}

// Hands ownership to a free slot. On false the caller still owns the layout; a null layout counts
// as done, so a first install needs no special case.
bool AnalogDrumsEngine::retire (EQPrecomputedLayout* layout) noexcept
{
    if (layout == nullptr)
        return true;
    for (auto& slot : retiredLayouts)
    {
        // Must be null again for each slot, because a failed compare_exchange_strong overwrites it
        // with the pointer it found.
        EQPrecomputedLayout* empty = nullptr;
        if (slot.compare_exchange_strong (empty, layout))
            return true;
    }
    return false;
}

// Claims all dirty bits at once and puts back the bits of those layouts that have to wait. A
// forced call visits every index regardless of its bit and also installs settings that are
// unchanged.
void AnalogDrumsEngine::applyPendingEqLayouts (bool forced) noexcept
{
    const int dirty = eqDirty.exchange (0);
    if (!forced && dirty == 0)
        return;
    const auto freeSlots = [this]
    {
        int n = 0;
        for (const auto& slot : retiredLayouts)
            n += slot.load() == nullptr ? 1 : 0;
        return n;
    };
    for (int index = 0; index <= strips; ++index)
    {
        if (!forced && (dirty & (1 << index)) == 0)
            continue;
        // Installing writes into the inactive master chain, so a new layout waits until the
        // running fade has counted down. Returning skips nothing, since the master is the last
        // index.
        if (index == strips && !forced && masterFadeRemaining > 0)
        {
            eqDirty.fetch_or (1 << index);
            return;
        }
        // Installing retires up to two layouts; without room the layout waits for a later block,
        // so nothing is ever freed here.
        if (!forced && freeSlots() < 2)
        {
            eqDirty.fetch_or (1 << index);
            continue;
        }
        // The exchange moves ownership out of the slot. From here on the layout must end up in
        // currentLayout or in a retired slot.
        auto* taken = pendingLayout[(size_t)index].exchange (nullptr);
        if (taken == nullptr)
            continue;
        if (index < strips)
        {
            auto*& current = currentLayout[(size_t)index];
            if (!forced && current != nullptr && sameBands (current->settings, taken->settings))
            {
                retire (taken);
                continue;
            }
            chains[(size_t)index].applyLayout (*taken);
            chains[(size_t)index].reset();
            if (!retire (current))
                delete current; // forced: prepare runs on the message thread
            current = taken;
            continue;
        }
        // Chains 10 and 11 both serve the master. A normal change loads the inactive one and
        // starts the fade length, leaving the active chain untouched.
        const int active = 10 + masterActive, inactive = 10 + (1 - masterActive);
        if (!forced)
        {
            if (currentLayout[(size_t)active] != nullptr && sameBands (currentLayout[(size_t)active]->settings, taken->settings))
            {
                retire (taken);
                continue;
            }
            chains[(size_t)inactive].applyLayout (*taken);
            chains[(size_t)inactive].reset();
            retire (currentLayout[(size_t)inactive]);
            currentLayout[(size_t)inactive] = taken;
            masterFadeRemaining = masterFadeLength;
        }
        else
        {
            // Both master chains take the layout; the second one keeps its own copy.
            auto* twin = new EQPrecomputedLayout (*taken);
            // Two separate objects are needed because each currentLayout entry owns its pointer;
            // with a shared one the destructor would delete it twice.
            for (auto [chain, layout] : {std::pair {active, taken}, std::pair {inactive, twin}})
            {
                chains[(size_t)chain].applyLayout (*layout);
                chains[(size_t)chain].reset();
                delete currentLayout[(size_t)chain];
                currentLayout[(size_t)chain] = layout;
            }
            masterFadeRemaining = 0;
        }
    }
}
