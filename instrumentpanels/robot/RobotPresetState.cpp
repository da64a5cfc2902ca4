/*
 * Turns the robot engine's state into a preset and lays a preset back over an engine state. Both
 * directions test property names with isPhraseProperty, so what is left out on saving is also
 * ignored on loading, even if a preset does contain it. The functions share no state and add or
 * remove nothing on the objects passed in.
 */
#include "instrumentpanels/robot/RobotPresetState.h"

#include <cmath>

namespace RobotPresetState
{
bool isPhraseProperty (const juce::String& name)
{
    // The prefix test is case sensitive, so "selectedPhrase" needs its own entry.
    return name.startsWith ("phrase") || name == "selectedPhrase" || name == "wholeSentence";
}

juce::var capturePresetState (const juce::var& engineState)
{
    auto* source = engineState.getDynamicObject();
    if (source == nullptr)
        return {};
    auto* o = new juce::DynamicObject();
    for (const auto& p : source->getProperties())
        if (!isPhraseProperty (p.name.toString()))
            o->setProperty (p.name, p.value);
    return juce::var (o);
}

juce::var merge (const juce::var& engineState, const juce::var& preset)
{
    auto* given = preset.getDynamicObject();
    if (given == nullptr || preset.isArray())
        return engineState;
    // clone() copies deeply, so the edits below leave the caller's engineState alone.
    auto copy = engineState.clone();
    auto* o = copy.getDynamicObject();
    if (o == nullptr)
    {
        copy = juce::var (new juce::DynamicObject());
        o = copy.getDynamicObject();
    }
    // Both forms go first: a preset with "volume" laid over a state with "volumeDb" would
    // otherwise leave two levels side by side.
    if (given->hasProperty ("volumeDb") || given->hasProperty ("volume"))
    {
        o->removeProperty ("volumeDb");
        o->removeProperty ("volume");
    }
    for (const auto& p : given->getProperties())
        if (!isPhraseProperty (p.name.toString()))
            o->setProperty (p.name, p.value);
    return copy;
}

juce::var makeRobotPresetState (double pitch, double formantShift, double speed, double reverb, double delay, double volume)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("pitch", pitch);
    o->setProperty ("formantShift", formantShift);
    o->setProperty ("speed", speed);
    // A volume of 0.7 becomes about -3.1 dB; the test also keeps zero out of the logarithm.
    o->setProperty ("volumeDb", volume > 0.0 ? 20.0 * std::log10 (volume) : -60.0);
    o->setProperty ("reverb", reverb);
    o->setProperty ("delay", delay);
    return juce::var (o);
}

juce::Array<std::pair<juce::String, juce::var>> factoryPresets()
{
    struct Factory
    {
        const char* name;
        double pitch, formantShift, speed, reverb, delay, volume;
    };
    // Values follow the field order of Factory, with delay before volume.
    static constexpr Factory table[] = {{"Init", 80, 1.0, 1.0, 0.3, 0, 0.7},
                                        {"Deep Voice", 55, 0.7, 0.8, 0.5, 0, 0.8},
                                        {"Metallic", 100, 1.0, 1.2, 0.2, 0.7, 0.7},
                                        {"Female", 150, 1.6, 1.0, 0.4, 0, 0.7}};
    juce::Array<std::pair<juce::String, juce::var>> presets;
    for (const auto& p : table)
        presets.add ({p.name, makeRobotPresetState (p.pitch, p.formantShift, p.speed, p.reverb, p.delay, p.volume)});
    return presets;
}
} // namespace RobotPresetState
