/*
 * Looks up a MIDI source's menu name or tile label in one constant table by zero-based index,
 * giving an empty string for an index outside it.
 */
#include "rack/ModulatorMidiSources.h"

namespace Virodad::Rack
{
namespace
{
struct Source
{
    const char* name;
    const char* label;
};
// Row order is the index: the slot's source box uses index plus one as item id.
constexpr Source sources[midiSourceCount] = {{"Mod wheel", "MOD"},  {"Aftertouch", "AT"}, {"Pitch bend", "PIT"},
                                             {"Expression", "EXPR"}, {"Breath", "BRTH"},  {"Velocity", "VEL"},
                                             {"Note", "NOTE"},       {"CC number...", "CC"}};

bool valid (int index) { return index >= 0 && index < midiSourceCount; }
} // namespace

juce::String midiSourceName (int index) { return valid (index) ? juce::String (sources[index].name) : juce::String(); }

juce::String midiSourceShortLabel (int index)
{
    return valid (index) ? juce::String (sources[index].label) : juce::String();
}
} // namespace Virodad::Rack
