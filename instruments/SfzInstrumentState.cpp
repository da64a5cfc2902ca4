#include "instruments/SfzInstrumentState.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

const char* const InstrumentFxState::eqKeys[numEqValues] = {"eqHpFreq", "eqHpQ",  "eqLpFreq", "eqLpQ", "eq1Freq",
                                                             "eq1Gain",  "eq1Q",   "eq2Freq",  "eq2Gain", "eq2Q",
                                                             "eq3Freq",  "eq3Gain", "eq3Q"};

const char* const InstrumentFxState::elementKeys[numElementValues] = {
    "gain", "pan", "eqHpFreq", "eqHpQ", "eqLpFreq", "eqLpQ", "eq1Freq", "eq1Gain",
    "eq1Q", "eq2Freq", "eq2Gain", "eq2Q", "eq3Freq", "eq3Gain", "eq3Q"};

namespace
{
juce::int64 targetIdOf (const juce::var& v)
{
    if (v.isString())
        return v.toString().getLargeIntValue();
    if (v.isInt() || v.isInt64() || v.isBool())
        return (juce::int64)v;
    if (v.isDouble())
    {
        const double d = (double)v;
        return std::isfinite (d) ? (juce::int64)d : -1;
    }
    return -1;
}

// The group maps are ordered by group name.
template <typename Entries>
Entries byGroupName (Entries entries)
{
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}
} // namespace

InstrumentChannelStrip channelStripFromVar (const juce::var& strip)
{
    auto values = InstrumentFxState::defaultElement();
    if (!strip.isObject())
        return values;
    for (int j = 0; j < InstrumentFxState::numElementValues; ++j)
        values[(size_t)j] = Virodad::readJsonFloat (strip, InstrumentFxState::elementKeys[j], values[(size_t)j]);
    return values;
}

juce::var channelStripToVar (const InstrumentChannelStrip& strip)
{
    auto* e = new juce::DynamicObject();
    for (int j = 0; j < InstrumentFxState::numElementValues; ++j)
        e->setProperty (InstrumentFxState::elementKeys[j], strip[(size_t)j]);
    return e;
}

InstrumentFxState instrumentFxStateFromVar (const juce::var& v)
{
    InstrumentFxState s;
    if (!v.isObject())
        return s;
    s.reverb = Virodad::readJsonFloat (v, "reverb", s.reverb);
    s.maximize = Virodad::readJsonFloat (v, "maximize", s.maximize);
    s.exciter = Virodad::readJsonFloat (v, "exciter", s.exciter);
    s.masterGainDb = Virodad::readJsonFloat (v, "masterGainDb", s.masterGainDb);
    s.sfzFile = Virodad::readJsonString (v, "sfzFile", {});
    s.presetName = Virodad::readJsonString (v, "presetName", {});
    s.numVoices = Virodad::readJsonInt (v, "numVoices", s.numVoices);

    if (auto* gains = v["groupGains"].getDynamicObject())
        for (auto& p : gains->getProperties())
            s.groupGains.emplace_back (p.name.toString(), Virodad::readJsonFloat (v["groupGains"], p.name.toString(), 1.0f));

    if (auto* elements = v["groupElements"].getDynamicObject())
        for (auto& p : elements->getProperties())
            s.groupElements.emplace_back (p.name.toString(), channelStripFromVar (p.value));

    if (auto* targets = v["groupOutputTargets"].getDynamicObject())
        for (auto& p : targets->getProperties())
        {
            std::vector<juce::int64> ids;
            if (auto* arr = p.value.getArray())
                for (auto& id : *arr)
                    ids.push_back (targetIdOf (id));
            if (ids.empty())
                ids.push_back (-1);
            s.groupOutputTargets.emplace_back (p.name.toString(), std::move (ids));
        }

    s.groupGains = byGroupName (std::move (s.groupGains));
    s.groupElements = byGroupName (std::move (s.groupElements));
    s.groupOutputTargets = byGroupName (std::move (s.groupOutputTargets));

    for (int i = 0; i < InstrumentFxState::numEqValues; ++i)
        s.eq[(size_t)i] = Virodad::readJsonFloat (v, InstrumentFxState::eqKeys[i], s.eq[(size_t)i]);
    return s;
}

juce::var instrumentFxStateToVar (const InstrumentFxState& s)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("reverb", s.reverb);
    o->setProperty ("maximize", s.maximize);
    o->setProperty ("exciter", s.exciter);
    o->setProperty ("masterGainDb", s.masterGainDb);
    o->setProperty ("sfzFile", s.sfzFile);
    o->setProperty ("presetName", s.presetName);
    o->setProperty ("numVoices", s.numVoices);
    if (!s.groupGains.empty())
    {
        auto* g = new juce::DynamicObject();
        for (auto& [name, gain] : byGroupName (s.groupGains))
            g->setProperty (name, gain);
        o->setProperty ("groupGains", g);
    }
    if (!s.groupElements.empty())
    {
        auto* g = new juce::DynamicObject();
        for (auto& [name, values] : byGroupName (s.groupElements))
            g->setProperty (name, channelStripToVar (values));
        o->setProperty ("groupElements", g);
    }
    if (!s.groupOutputTargets.empty())
    {
        auto* g = new juce::DynamicObject();
        for (auto& [name, ids] : byGroupName (s.groupOutputTargets))
        {
            juce::Array<juce::var> arr;
            for (auto id : ids)
                arr.add (id);
            g->setProperty (name, arr);
        }
        o->setProperty ("groupOutputTargets", g);
    }
    for (int i = 0; i < InstrumentFxState::numEqValues; ++i)
        o->setProperty (InstrumentFxState::eqKeys[i], s.eq[(size_t)i]);
    return o;
}
