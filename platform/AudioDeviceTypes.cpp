/*
 * Translates Windows device kinds and stored type names to ALSA and JACK, and lists the libraries
 * mapped into the process.
 */
#include "platform/AudioDeviceTypes.h"

#include "Common/OutsideText.h"
namespace Virodad::platform
{

juce::String deviceTypeLabel (DeviceTypeKind kind)
{
    switch (kind)
    {
    case DeviceTypeKind::wasapiShared:
        return "WASAPI(shared)";
    case DeviceTypeKind::wasapiExclusive:
        return "WASAPI(exclusive)";
    case DeviceTypeKind::wasapiLowLatency:
        return "WASAPI(lowLatency)";
    case DeviceTypeKind::directSound:
        return "DirectSound";
    case DeviceTypeKind::asio:
        return "ASIO";
    }
    return {};
}

std::unique_ptr<juce::AudioIODeviceType> createDeviceType (DeviceTypeKind kind)
{
    // JUCE's factories return an owning raw pointer, null when that backend is not built in, so
    // callers check these kinds for null too.
    if (kind == DeviceTypeKind::wasapiShared)
        return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
    if (kind == DeviceTypeKind::asio)
        return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    return nullptr;
}

juce::String registeredDeviceTypeName (const juce::String& storedName)
{
    const auto name = storedName.trim();
    if (name == "ASIO")
        return "JACK";
    // "Windows Audio (Exclusive Mode)" matches by prefix and gives ALSA, although createDeviceType
    // has no type for the exclusive kind.
    if (name.startsWith ("Windows Audio") || name.startsWith ("WASAPI") || name == "DirectSound")
        return "ALSA";
    return storedName;
}

juce::StringArray loadedModulePaths()
{
    juce::StringArray paths;
    juce::StringArray lines;
    lines.addLines (readTextFile (juce::File ("/proc/self/maps")));
    for (const auto& line : lines)
    {
        // The path starts at a line's first slash; a line without one gives an empty string and
        // fails the ".so" test. A library usually has several mappings, hence the duplicate check.
        const auto path = line.fromFirstOccurrenceOf ("/", true, false).trim();
        if (path.contains (".so") && !paths.contains (path))
            paths.add (path);
    }
    return paths;
}
} // namespace Virodad::platform
