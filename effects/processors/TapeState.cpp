/*
 * Reads the tape settings from JSON with a default for each key, brings the numbers into range,
 * and writes them back under the same keys.
 */
#include "effects/processors/TapeState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <cmath>

TapeState TapeState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    TapeState s;
    s.enabled = readJsonBool (v, "enabled", true);
    auto unit = [&] (const char* key, float fallback) { return limitFinite (readJsonFloat (v, key, fallback), 0.0f, 1.0f, fallback); };
    s.wow = unit ("wow", 0.1f);
    s.flutter = unit ("flutter", 0.15f);
    s.drive = unit ("drive", 0.2f);
    s.noise = unit ("noise", 0.05f);
    s.tone = unit ("tone", 0.0f);
    s.age = unit ("age", 0.0f);
    const float type = readJsonFloat (v, "type", 0.0f);
    // The range tests come before the cast because casting NaN or a huge float to int is
    // undefined. NaN and -1 give 0, 2.7 gives 2 and 3.5 gives 3.
    s.type = !std::isfinite (type) || type < 0.0f ? 0 : type > 3.0f ? 3 : (int)type;
    s.presetName = readJsonString (v, "presetName", {});
    return s;
}

juce::var TapeState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("wow", (double)wow);
    o->setProperty ("flutter", (double)flutter);
    o->setProperty ("drive", (double)drive);
    o->setProperty ("noise", (double)noise);
    o->setProperty ("type", type.load());
    o->setProperty ("tone", (double)tone);
    o->setProperty ("age", (double)age);
    o->setProperty ("presetName", presetName);
    // The var takes a reference to the counted object, so no delete is needed.
    return juce::var (o);
}

juce::StringArray TapeState::typeNames()
{
    // The position is the type value, which fromVar limits to 0 to 3.
    return {"Clean", "Chrome", "Ferric", "Dictaphone"};
}
