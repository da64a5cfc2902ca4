// ".vstpreset" files: the bytes read as a DAWproject import reads a plug-in
// state. A usable preset must convert to a state text that converts back to
// a preset holding the same component bytes.

#include "fuzz/FuzzInput.h"

#include "interchange/dawproject/Vst3Preset.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    const auto contents = Virodad::parseVst3PresetFile (bytes);
    VirodadFuzz::check (contents.componentState.getSize() + contents.controllerState.getSize() <= size,
                        "a preset gathers no more bytes than it holds");
    const auto state = Virodad::vst3PresetToPluginState (bytes);
    VirodadFuzz::check (state.isEmpty() == ! contents.valid, "a valid preset gives a state");
    if (state.isEmpty())
        return 0;

    const auto again = Virodad::parseVst3PresetFile (Virodad::pluginStateToVst3Preset (state, {}));
    VirodadFuzz::check (again.valid && again.componentState == contents.componentState, "the component state survives");
    return 0;
}
