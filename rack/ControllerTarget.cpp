/*
 * Tests a MIDI message for one kind after another and scales its data to 0..1 by the largest raw
 * value, 127 for seven-bit data and 16383 for the pitch wheel.
 */
#include "rack/ControllerTarget.h"

#include "Common/TargetKeys.h"

namespace Virodad
{
bool controllerTargetFromMidi (const juce::MidiMessage& m, juce::String& targetId, float& value)
{
    if (m.isController())
    {
        targetId = midiControllerAutomationTarget (m.getControllerNumber());
        value = (float) m.getControllerValue() / 127.0f;
        return true;
    }
    if (m.isPitchWheel())
    {
        targetId = "instrument:midi:pitch";
        // A centred wheel reads 8192, which gives about 0.50003 rather than exactly one half.
        value = (float) m.getPitchWheelValue() / 16383.0f;
        return true;
    }
    if (m.isChannelPressure())
    {
        targetId = "instrument:midi:aftertouch";
        value = (float) m.getChannelPressureValue() / 127.0f;
        return true;
    }
    if (m.isAftertouch())
    {
        targetId = "instrument:midi:poly_aftertouch:" + juce::String (juce::jlimit (0, 127, m.getNoteNumber()));
        value = (float) m.getAfterTouchValue() / 127.0f;
        return true;
    }
    return false;
}
} // namespace Virodad
