// Instrument states as a project restores them: the JSON given to each
// engine's setState, its getState given to a second engine, whose state must
// then read back the same. The first byte picks the engine (water, DU Rediv,
// slicer, Verezureviv, ambient).

#include "fuzz/FuzzInput.h"

#include "instruments/ambient/AmbientInstrumentEngine.h"
#include "instruments/durediv/DuRedivEngine.h"
#include "instruments/slicer/SlicerEngine.h"
#include "instruments/water/WaterInstrumentEngine.h"
#include "instruments/zezarezozo/ZezarEzozoEngine.h"

#include <memory>

namespace
{
std::unique_ptr<InternalInstrumentProcessor> make (int kind)
{
    switch (kind % 5)
    {
        case 0: return std::make_unique<WaterInstrumentEngine>();
        case 1: return std::make_unique<Virodad::DURediv::Engine>();
        case 2: return std::make_unique<SlicerEngine>();
        case 3: return std::make_unique<Virodad::ZezarEzozo::Engine>();
        default: return std::make_unique<AmbientInstrumentEngine>();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    auto state = VirodadFuzz::jsonFromBytes (data + 1, size - 1);
    // A sample path would make the run depend on this machine's files.
    if (auto* object = state.getDynamicObject())
    {
        object->removeProperty ("samplePath");
        object->removeProperty ("profilePath");
    }
    // The ambient engine's prepare starts a detached theme loader; a fuzz run must not leave
    // thousands of them running into the process's exit, so that one renders unprepared.
    const bool prepares = data[0] % 5 != 4;
    auto first = make (data[0]);
    if (prepares)
        first->prepare (48000.0, 128);
    first->setState (state);
    const auto written = juce::JSON::toString (first->getState());
    auto second = make (data[0]);
    second->setState (juce::JSON::parse (written));
    VirodadFuzz::check (juce::JSON::toString (second->getState()) == written, "a written state reads back the same");

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    if (prepares)
        second->prepare (48000.0, 128);
    second->render (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            VirodadFuzz::check (std::isfinite (buffer.getSample (c, i)), "finite output");
    return 0;
}
