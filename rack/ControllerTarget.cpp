#include "rack/ControllerTarget.h"

namespace Virodad
{
bool controllerTargetFromMidi (const juce::MidiMessage& m, juce::String& targetId, float& value)
{
    if (m.isController())
    {
        const int n = juce::jlimit (0, 127, m.getControllerNumber());
        targetId = n == 1 ? juce::String ("instrument:midi:modwheel") : "instrument:midi:cc:" + juce::String (n);
        value = (float) m.getControllerValue() / 127.0f;
        return true;
    }
    if (m.isPitchWheel())
    {
        targetId = "instrument:midi:pitch";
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

bool isSteppedControllerTarget (const juce::String& id)
{
    if (id == "instrument:midi:modwheel")
        return true;
    static const juce::String prefix ("instrument:midi:cc:");
    if (!id.startsWith (prefix))
        return false;
    const auto digits = id.substring (prefix.length());
    return digits.isNotEmpty() && digits.length() <= 3 && digits.containsOnly ("0123456789") && digits.getIntValue() <= 127;
}
} // namespace Virodad
