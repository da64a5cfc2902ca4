#include "Common/QuantizeSettings.h"

#include "Common/StrictIntAttribute.h"

namespace Virodad::Quantize
{
namespace
{
const char* const targetKeys[] = {"start", "startAndEnd", "end", "length"};
} // namespace

QuantizeSettings readQuantizeSettings (const juce::XmlElement* root)
{
    QuantizeSettings s;
    auto* e = root != nullptr ? root->getChildByName ("PianoRollQuantize") : nullptr;
    if (e == nullptr)
        return s;
    s.value = readStrictIntAttribute (*e, "value", 0);
    s.strength = juce::jlimit (1, 100, readStrictIntAttribute (*e, "strength", 100));
    s.swing = juce::jlimit (50, 75, readStrictIntAttribute (*e, "swing", 50));
    const auto target = e->getStringAttribute ("target");
    s.target = 0;
    for (int i = 0; i < 4; ++i)
        if (target == targetKeys[i])
            s.target = i;
    return s;
}

void writeQuantizeSettings (juce::XmlElement& root, const QuantizeSettings& s)
{
    auto* e = root.getChildByName ("PianoRollQuantize");
    if (e == nullptr)
        e = root.createNewChildElement ("PianoRollQuantize");
    e->setAttribute ("value", s.value);
    e->setAttribute ("target", targetKeys[juce::jlimit (0, 3, s.target)]);
    e->setAttribute ("strength", s.strength);
    e->setAttribute ("swing", s.swing);
}
} // namespace Virodad::Quantize
