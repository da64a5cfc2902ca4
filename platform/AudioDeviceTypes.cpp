#include "platform/AudioDeviceTypes.h"

#include "Common/OutsideText.h"
namespace Virodad::platform
{
namespace
{
// A device type under another name; devices come from the wrapped type.
class RenamedDeviceType final : public juce::AudioIODeviceType
{
public:
    RenamedDeviceType (const juce::String& name, std::unique_ptr<juce::AudioIODeviceType> wrapped)
        : juce::AudioIODeviceType (name), inner (std::move (wrapped))
    {
    }
    void scanForDevices() override { inner->scanForDevices(); }
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return inner->getDeviceNames (wantInputNames); }
    int getDefaultDeviceIndex (bool forInput) const override { return inner->getDefaultDeviceIndex (forInput); }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return inner->getIndexOfDevice (device, asInput);
    }
    bool hasSeparateInputsAndOutputs() const override { return inner->hasSeparateInputsAndOutputs(); }
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
    {
        return inner->createDevice (output, input);
    }

private:
    std::unique_ptr<juce::AudioIODeviceType> inner;
};
} // namespace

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
    std::unique_ptr<juce::AudioIODeviceType> inner;
    juce::String name;
    if (kind == DeviceTypeKind::wasapiShared)
    {
        inner.reset (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
        name = "Windows Audio";
    }
    else if (kind == DeviceTypeKind::asio)
    {
        inner.reset (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        name = "ASIO";
    }
    if (inner == nullptr)
        return nullptr;
    return std::make_unique<RenamedDeviceType> (name, std::move (inner));
}

juce::StringArray loadedModulePaths()
{
    juce::StringArray paths;
    juce::StringArray lines;
    lines.addLines (readTextFile (juce::File ("/proc/self/maps")));
    for (const auto& line : lines)
    {
        const auto path = line.fromFirstOccurrenceOf ("/", true, false).trim();
        if (path.contains (".so") && !paths.contains (path))
            paths.add (path);
    }
    return paths;
}
} // namespace Virodad::platform
