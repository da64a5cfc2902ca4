// The sampler's JSON state, with its layers and the older single-sample form.

#include "instruments/sampler/SamplerEngine.h"
#include "instruments/sampler/SamplerLayerLock.h"

#include "Common/JsonReaders.h"

#include <algorithm>

using Virodad::readJsonBool;
using Virodad::readJsonFloat;
using Virodad::readJsonInt;
using Virodad::readJsonString;

// Saves the sampler as a JSON object and restores it. Scalar settings come from stored and fixed,
// while the active layer's path and edit operations sit at the top level as the single-sample
// form, beside a layers array holding each layer's path, lowest velocity and operations. Restoring
// reads the scalars first, then takes the layers array if it has entries and otherwise applies the
// top-level sample to layer 0. Layers are shared with the audio thread, so replacing or reordering
// them happens under layerLock.
juce::var SamplerEngine::getState()
{
    // The object is reference counted: the juce::var returned at the end takes hold of it, so
    // nothing here deletes it.
    auto* o = new juce::DynamicObject();
    const auto& active = getActiveLayer();
    const auto& s = stored;
    const auto put = [o] (const char* key, float v) { o->setProperty (key, (double)v); };
    // The default sample is written as an empty path here, but the layer entries below keep the
    // path as it is, because setState compares those with defaultSamplePath.
    o->setProperty ("samplePath", active.samplePath == defaultSamplePath ? juce::String() : active.samplePath);
    o->setProperty ("rootNote", fixed.rootNote);
    put ("attack", s.attack);
    put ("decay", s.decay);
    put ("sustain", s.sustain);
    put ("release", s.release);
    put ("masterLevel", s.masterLevel);
    o->setProperty ("loopMode", fixed.loopMode);
    put ("sampleStart", s.sampleStart);
    put ("sampleEnd", s.sampleEnd);
    put ("loopStart", s.loopStart);
    put ("loopEnd", s.loopEnd);
    o->setProperty ("normalizeEnabled", fixed.normalizeEnabled);
    o->setProperty ("removeDCEnabled", fixed.removeDCEnabled);
    o->setProperty ("reverseEnabled", fixed.reverseEnabled);
    o->setProperty ("reversePolarity", fixed.reversePolarity);
    put ("sampleGain", s.sampleGain);
    o->setProperty ("filterMode", fixed.filterMode);
    put ("filterCutoff", s.filterCutoff);
    put ("filterResonance", s.filterResonance);
    put ("filterDrive", s.filterDrive);
    put ("filtEnvAttack", s.filtEnvAttack);
    put ("filtEnvDecay", s.filtEnvDecay);
    put ("filtEnvSustain", s.filtEnvSustain);
    put ("filtEnvRelease", s.filtEnvRelease);
    put ("filtEnvAmount", s.filtEnvAmount);
    put ("pitchEnvAttack", s.pitchEnvAttack);
    put ("pitchEnvDecay", s.pitchEnvDecay);
    put ("pitchEnvSustain", s.pitchEnvSustain);
    put ("pitchEnvRelease", s.pitchEnvRelease);
    put ("pitchEnvAmount", s.pitchEnvAmount);
    put ("pitchBendRange", s.pitchBendRange);
    put ("tuneSemitones", s.tuneSemitones);
    put ("tuneCents", s.tuneCents);
    o->setProperty ("velocityCurve", fixed.velocityCurve);
    put ("velToFilter", s.velToFilter);
    put ("velToVolume", s.velToVolume);
    o->setProperty ("sampleEditOps", sampleEditOpsToVar (active.editOps));
    // The bypass keys are written only when set. setState reads a missing key as false, so leaving
    // one out restores the same value.
    if (fixed.filterBypass != 0)
        o->setProperty ("filterBypass", true);
    if (fixed.filterEnvBypass != 0)
        o->setProperty ("filterEnvBypass", true);
    if (fixed.ampEnvBypass != 0)
        o->setProperty ("ampEnvBypass", true);
    if (fixed.pitchEnvBypass != 0)
        o->setProperty ("pitchEnvBypass", true);
    juce::Array<juce::var> list;
    for (const auto& layer : layers)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty ("samplePath", layer->samplePath);
        e->setProperty ("minVelocity", (double)layer->minVelocity);
        e->setProperty ("sampleEditOps", sampleEditOpsToVar (layer->editOps));
        list.add (juce::var (e));
    }
    o->setProperty ("layers", list);
    // The clamp needs at least one layer, as its upper bound would otherwise be -1, below the
    // lower one.
    o->setProperty ("activeLayerIndex", std::clamp (activeLayerIndex, 0, (int)layers.size() - 1));
    return juce::var (o);
}

// A state that isn't an object changes nothing. In an object, a missing key sets its default
// instead of keeping the current value, so the scalar settings never mix with those from before
// the call. The modulatable values go to stored, while the voices read live.
void SamplerEngine::setState (const juce::var& state)
{
    if (!state.isObject())
        return;
    auto& s = stored;
    // The JSON key and the name given to clampToTarget are separate because some differ, such as
    // filterResonance with filterQ and pitchBendRange with pbRange. Changing a key here breaks
    // saved states.
    const auto read = [&] (const char* key, const char* target, float fallback)
    { return clampToTarget (target, readJsonFloat (state, key, fallback)); };

    fixed.rootNote = std::clamp (readJsonInt (state, "rootNote", 60), 0, 127);
    s.attack = read ("attack", "attack", 0.005f);
    s.decay = read ("decay", "decay", 0.1f);
    s.sustain = read ("sustain", "sustain", 1.0f);
    s.release = read ("release", "release", 0.3f);
    s.masterLevel = read ("masterLevel", "masterLevel", 0.8f);
    // A missing or negative loopMode falls back to the older loopEnabled switch, where true
    // becomes 1 (forward) and false 0. A value above the last mode is cut, so 7 becomes 3.
    int loop = readJsonInt (state, "loopMode", -1);
    if (loop < 0)
        loop = readJsonBool (state, "loopEnabled", false) ? 1 : 0;
    fixed.loopMode = std::min (loop, 3);
    s.sampleStart = read ("sampleStart", "sampleStart", 0.0f);
    s.sampleEnd = read ("sampleEnd", "sampleEnd", 1.0f);
    s.loopStart = read ("loopStart", "loopStart", 0.0f);
    s.loopEnd = read ("loopEnd", "loopEnd", 1.0f);
    fixed.normalizeEnabled = readJsonBool (state, "normalizeEnabled", false);
    fixed.removeDCEnabled = readJsonBool (state, "removeDCEnabled", false);
    fixed.reverseEnabled = readJsonBool (state, "reverseEnabled", false);
    fixed.reversePolarity = readJsonBool (state, "reversePolarity", false);
    s.sampleGain = read ("sampleGain", "sampleGain", 1.0f);
    fixed.filterMode = std::clamp (readJsonInt (state, "filterMode", 0), 0, 4);
    s.filterCutoff = read ("filterCutoff", "filterCutoff", 20000.0f);
    s.filterResonance = read ("filterResonance", "filterQ", 0.707f);
    s.filterDrive = read ("filterDrive", "filterDrive", 0.0f);
    s.filtEnvAttack = read ("filtEnvAttack", "filtEnvAttack", 0.005f);
    s.filtEnvDecay = read ("filtEnvDecay", "filtEnvDecay", 0.2f);
    s.filtEnvSustain = read ("filtEnvSustain", "filtEnvSustain", 0.0f);
    s.filtEnvRelease = read ("filtEnvRelease", "filtEnvRelease", 0.3f);
    s.filtEnvAmount = read ("filtEnvAmount", "filtEnvAmt", 0.0f);
    s.pitchEnvAttack = read ("pitchEnvAttack", "pitchEnvAttack", 0.005f);
    s.pitchEnvDecay = read ("pitchEnvDecay", "pitchEnvDecay", 0.2f);
    s.pitchEnvSustain = read ("pitchEnvSustain", "pitchEnvSustain", 0.0f);
    s.pitchEnvRelease = read ("pitchEnvRelease", "pitchEnvRelease", 0.3f);
    s.pitchEnvAmount = read ("pitchEnvAmount", "pitchEnvAmt", 0.0f);
    s.pitchBendRange = read ("pitchBendRange", "pbRange", 2.0f);
    s.tuneSemitones = read ("tuneSemitones", "tuneSemitones", 0.0f);
    s.tuneCents = read ("tuneCents", "tuneCents", 0.0f);
    fixed.velocityCurve = std::clamp (readJsonInt (state, "velocityCurve", 0), 0, 2);
    s.velToFilter = read ("velToFilter", "velToFilter", 0.0f);
    s.velToVolume = read ("velToVolume", "velToVolume", 1.0f);
    fixed.filterBypass = readJsonBool (state, "filterBypass", false) ? 1 : 0;
    fixed.filterEnvBypass = readJsonBool (state, "filterEnvBypass", false) ? 1 : 0;
    fixed.ampEnvBypass = readJsonBool (state, "ampEnvBypass", false) ? 1 : 0;
    fixed.pitchEnvBypass = readJsonBool (state, "pitchEnvBypass", false) ? 1 : 0;

    // This is null when layers is missing or isn't an array. An empty array is treated the same
    // way, and both go on to the single-sample form below.
    const auto* given = state["layers"].getArray();
    if (given != nullptr && !given->isEmpty())
    {
        const int count = std::min (given->size(), maximumLayers);
        if (given->size() > maximumLayers)
            juce::Logger::writeToLog ("[Sampler] The state lists " + juce::String (given->size())
                                      + " layers; the first " + juce::String (maximumLayers) + " are kept.");
        // The new layers are built in a local vector so that the allocations happen before the
        // lock is taken; the audio thread can't render while it is held.
        std::vector<std::unique_ptr<SamplerLayer>> fresh;
        for (int i = 0; i < count; ++i)
        {
            fresh.push_back (std::make_unique<SamplerLayer>());
            fresh.back()->minVelocity = std::clamp (readJsonFloat ((*given)[i], "minVelocity", 0.0f), 0.0f, 1.0f);
        }
        {
            // Voices refer to their layer by index, so they are reset in the same locked section
            // as the swap. Otherwise a sounding voice would carry on with its old position in a
            // different layer.
            LayerLock lock (layerLock);
            std::swap (layers, fresh);
            resetVoices();
        }
        fresh.clear(); // the old layers go here, outside the lock
        for (int i = 0; i < count; ++i)
        {
            // Entry i still belongs to layer i here, because the sort comes only after this loop.
            // Sorting earlier would load samples and edit operations into the wrong velocity
            // layers.
            const auto& e = (*given)[i];
            if (e["sampleEditOps"].isArray())
                sampleEditOpsFromVar (layers[(size_t)i]->editOps, e["sampleEditOps"]);
            const auto path = readJsonString (e, "samplePath", {});
            if (path == defaultSamplePath)
                loadDefaultSample (i);
            else if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
                loadSampleFile (juce::File (path), i);
        }
        // A lone layer with an empty path gets the default sample, matching the empty path
        // getState writes for it at the top level. With two or more layers, an empty one stays
        // empty.
        if (count == 1 && readJsonString ((*given)[0], "samplePath", {}).isEmpty() && !layers[0]->loaded)
            loadDefaultSample (0);
        {
            LayerLock lock (layerLock);
            // startVoice stops at the first layer whose minVelocity is above the note's velocity,
            // so the layers must be in ascending order. The stable sort keeps layers with equal
            // minVelocity in the order the state lists them.
            std::stable_sort (layers.begin(), layers.end(),
                              [] (const auto& a, const auto& b) { return a->minVelocity < b->minVelocity; });
        }
        // The index counts layers in sorted order, so it is applied after the sort.
        activeLayerIndex = std::clamp (readJsonInt (state, "activeLayerIndex", 0), 0, (int)layers.size() - 1);
        return;
    }

    // The single-sample form changes only layer 0 and leaves further layers in place, so one is
    // created if there is none.
    if (layers.empty())
        growLayers (1);
    if (state["sampleEditOps"].isArray())
        sampleEditOpsFromVar (layers[0]->editOps, state["sampleEditOps"]);
    const auto path = readJsonString (state, "samplePath", {});
    // An empty path, or the one layer 0 already has, keeps the current audio and avoids decoding
    // the same file again.
    if (path.isNotEmpty() && path != layers[0]->samplePath && juce::File::isAbsolutePath (path)
        && juce::File (path).existsAsFile())
        loadSampleFile (juce::File (path), 0);
    activeLayerIndex = 0;
}
