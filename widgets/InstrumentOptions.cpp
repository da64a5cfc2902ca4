/*
 * Keys a favourite by name and path, so a changed index keeps it.
 */
#include "widgets/InstrumentOptions.h"

#include "Common/DeviceStarKey.h"

namespace Virodad::InstrumentOptions
{
juce::String instrumentStarKey (const PluginMenuEntry& entry)
{
    return deviceStarKey ("instrument", entry.name, entry.path);
}
} // namespace Virodad::InstrumentOptions
