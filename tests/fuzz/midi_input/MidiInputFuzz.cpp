// Bytes from a MIDI input device, as the shell receives them: read into
// messages with running status, routed through the standard channel mapping
// and the tutorial filter. The values a controller sets must stay in range.

#include "fuzz/FuzzInput.h"

#include "shell/ShellMidiInput.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    struct Channel
    {
        std::atomic<float> volume{1.0f}, pan{0.0f}, expression{1.0f};
    };
    static std::array<Channel, 16> channels;
    static Virodad::ClaimedControllerTable claimed;
    claimed.set (1, 7, true); // a mapped control takes CC 7 on channel 1
    const auto targets = [] (int t) -> Virodad::MidiChannelTargets
    {
        auto& c = channels[(size_t)t];
        return {&c.volume, &c.pan, &c.expression};
    };
    int lastStatus = 0;
    std::size_t offset = 0;
    while (offset < size)
    {
        int used = 0;
        const juce::MidiMessage message (data + offset, (int)(size - offset), used, lastStatus, 0.0, false);
        offset += (std::size_t)juce::jmax (1, used);
        if (message.getRawDataSize() > 0 && message.getRawData()[0] >= 0x80)
            lastStatus = message.getRawData()[0];
        juce::ignoreUnused (Virodad::passesDuringTutorial (message));
        Virodad::applyStandardChannelMapping (message, targets, claimed, [] (int track, int program)
        { VirodadFuzz::check (track >= 0 && track < 16 && program >= 0 && program < 128, "a program change in range"); });
    }
    for (int t = 0; t < 16; ++t)
    {
        const auto& c = channels[(size_t)t];
        const float v = c.volume.load(), p = c.pan.load(), e = c.expression.load();
        VirodadFuzz::check (v >= 0.0f && v <= 1.0f && p >= -1.0f && p <= 1.0f && e >= 0.0f && e <= 1.0f,
                            "channel volume, pan and expression stay in range");
    }
    return 0;
}
