/*
 * Translates between the plain values a CLAP plug-in uses and the 0 to 1 floats JUCE expects, and
 * carries changes both ways. refreshInfo() supplies the range that the conversions divide by, so
 * it has to run before they mean anything. The free functions at the end walk an instance's
 * parameters: one drains host changes into an event list, one stores what the plug-in reports, and
 * one tells JUCE's listeners.
 */
#include "plugins/clap/ClapParameter.h"

#include "plugins/clap/ClapPluginInstance.h"

#include <cmath>
#include <cstring>

namespace Virodad::Clap
{
ClapParameter::ClapParameter (ClapPluginInstance& owner, clap_id clapId, uint32_t position)
    : instance (owner), id (clapId), index (position)
{
}

// Needs minValue below maxValue, which refreshInfo() enforces. With a range of 20 to 220, plain 70
// gives 0.25, and 300 is clamped to 1.
float ClapParameter::normalise (double plain) const noexcept
{
    return (float)juce::jlimit (0.0, 1.0, (plain - minValue) / (maxValue - minValue));
}

double ClapParameter::denormalise (float normalised) const noexcept
{
    return minValue + (maxValue - minValue) * juce::jlimit (0.0, 1.0, (double)normalised);
}

float ClapParameter::getValue() const
{
    return normalise (value.load());
}

float ClapParameter::getDefaultValue() const
{
    return normalise (defaultValue);
}

juce::String ClapParameter::getName (int maximumStringLength) const
{
    return name.substring (0, maximumStringLength);
}

int ClapParameter::getNumSteps() const
{
    const double range = maxValue - minValue;
    // A range of 0 to 4 has 5 steps. Ranges above 10000 report JUCE's default count instead.
    if (stepped && range > 0.0 && range <= 10000.0)
        return (int)range + 1;
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool ClapParameter::isBoolean() const
{
    // Only the width counts, so 3 to 4 is as boolean as 0 to 1.
    return stepped && juce::approximatelyEqual (maxValue - minValue, 1.0);
}

// The new value is visible to getValue() at once, before the plug-in hears of it. Several calls
// before the next hand-off leave just the last value to send.
void ClapParameter::setValue (float newValue)
{
    if (readOnly)
        return;
    double plain = denormalise (newValue);
    // With a stepped range of 0 to 4, an input of 0.6 becomes 2.4 and is stored as 2.
    if (stepped)
        plain = std::round (plain); // halves away from zero
    value.store (plain);
    pendingValue.store (plain);
    pendingChange.store (true);
    instance.markFlushRequested();
}

bool ClapParameter::takePendingChange (double& plain) noexcept
{
    // If setValue() runs between the exchange and the load, the newer value is taken here and the
    // flag is set again: it goes out twice and is not lost.
    if (!pendingChange.exchange (false))
        return false;
    plain = pendingValue.load();
    return true;
}

bool ClapParameter::applyPluginValue (double plain) noexcept
{
    const double old = value.exchange (plain);
    // A NaN on either side counts as a change. The plain value is stored unclamped; normalise()
    // limits it when it is read.
    const bool changed = old != plain || std::isnan (old) || std::isnan (plain);
    if (changed)
        changedByPlugin.store (true);
    return changed;
}

void ClapParameter::refreshInfo()
{
    const auto* params = instance.getParamsExtension();
    const auto* plugin = instance.getPlugin();
    if (params == nullptr || params->get_info == nullptr || params->count == nullptr || plugin == nullptr)
        return;

    clap_param_info_t info;
    std::memset (&info, 0, sizeof (info));
    // The id identifies the parameter, while its index can shift after a rescan. The old index is
    // tried first, then the full list is searched.
    bool found = params->get_info (plugin, index, &info) && info.id == id;
    if (!found)
    {
        const auto count = params->count (plugin);
        for (uint32_t i = 0; i < count && !found; ++i)
        {
            std::memset (&info, 0, sizeof (info));
            if (params->get_info (plugin, i, &info) && info.id == id)
            {
                index = i;
                found = true;
            }
        }
    }

    if (!found)
    {
        // The object stays in place but becomes inert: readOnly makes setValue() return early, and
        // the dropped pending change keeps a dead id out of the event list.
        vanished = true;
        readOnly = true;
        automatable = false;
        pendingChange.store (false);
        juce::Logger::writeToLog ("[CLAP] parameter " + juce::String (id) + " vanished after rescan in "
                                  + instance.getName());
        return;
    }

    vanished = false;
    info.name[sizeof (info.name) - 1] = 0;
    name = juce::String::fromUTF8 (info.name);
    minValue = info.min_value;
    maxValue = info.max_value;
    defaultValue = info.default_value;
    // Keeps normalise() from dividing by zero: 5 to 5 becomes 5 to 6. The negated test also
    // catches a NaN maximum.
    if (!(minValue < maxValue))
        maxValue = minValue + 1.0;
    stepped = (info.flags & paramIsStepped) != 0;
    automatable = (info.flags & paramIsAutomatable) != 0;
    bypass = (info.flags & paramIsBypass) != 0;
    readOnly = (info.flags & paramIsReadonly) != 0;
}

void ClapParameter::refreshValue()
{
    const auto* params = instance.getParamsExtension();
    const auto* plugin = instance.getPlugin();
    if (params == nullptr || params->get_value == nullptr || plugin == nullptr)
        return;
    double v = defaultValue;
    // On failure the stored value stays. Neither change flag is touched, so reading back sends no
    // event to the plug-in.
    if (params->get_value (plugin, id, &v))
        value.store (v);
}

juce::String ClapParameter::getText (float normalisedValue, int maximumStringLength) const
{
    const double plain = denormalise (normalisedValue);
    const auto* params = instance.getParamsExtension();
    const auto* plugin = instance.getPlugin();
    juce::String text;
    char buffer[256] = {};
    if (params != nullptr && params->value_to_text != nullptr && plugin != nullptr
        && params->value_to_text (plugin, id, plain, buffer, sizeof (buffer)))
    {
        buffer[sizeof (buffer) - 1] = 0;
        text = juce::String::fromUTF8 (buffer);
    }
    else
    {
        // Without usable text from the plug-in, the plain number is shown with three decimals.
        text = juce::String (plain, 3);
    }
    return text.substring (0, maximumStringLength);
}

float ClapParameter::getValueForText (const juce::String& text) const
{
    const auto* params = instance.getParamsExtension();
    const auto* plugin = instance.getPlugin();
    double v = 0.0;
    if (params != nullptr && params->text_to_value != nullptr && plugin != nullptr
        && params->text_to_value (plugin, id, text.toRawUTF8(), &v))
        return normalise (v);
    // Text that does not start with a number parses as 0, which is then clamped into the range.
    return normalise (text.getDoubleValue());
}

//==============================================================================
void pushPendingParameterChanges (ClapPluginInstance& instance, ClapEventList& events) noexcept
{
    for (auto* parameter : instance.getClapParameters())
    {
        double plain = 0.0;
        if (!parameter->takePendingChange (plain))
            continue;

        clap_event_param_value_t event;
        std::memset (&event, 0, sizeof (event));
        // Time 0 puts the change at the start of the block. The -1 fields below are CLAP
        // wildcards, so the value applies to the whole plug-in and not to one note, port, channel
        // or key.
        event.header = {sizeof (event), 0, coreEventSpaceId, eventParamValue, 0};
        event.param_id = parameter->getClapId();
        event.cookie = nullptr;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = plain;
        // append() copies header.size bytes starting at the header, so it must be given the header
        // inside the full event, not a separate copy.
        if (!events.append (event.header))
            parameter->restorePendingChange(); // goes with the next block
    }
}

// An unknown id is ignored. The instance is marked even when the value is unchanged; the
// per-parameter flag then decides whether listeners hear about it.
void applyPluginParameterValue (ClapPluginInstance& instance, clap_id id, double value) noexcept
{
    for (auto* parameter : instance.getClapParameters())
        if (parameter->getClapId() == id)
        {
            parameter->applyPluginValue (value);
            instance.markParamsChanged();
            return;
        }
}

void notifyPluginParameterChanges (ClapPluginInstance& instance)
{
    for (auto* parameter : instance.getClapParameters())
        if (parameter->takeChangedByPlugin())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
} // namespace Virodad::Clap
