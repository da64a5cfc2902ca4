/*
 * Turns controller mappings and their links into JSON objects and back. Writing goes from a
 * mapping through listToVar to controllerLinkToVar for each link, and reading takes the same path
 * the other way through listFromVar. Writer and reader meet only in the key names, so a key
 * renamed in one must be renamed in the other. The link type decides on both sides whether the
 * sidechain values take part.
 */
#include "store/json/ControllerMappingJson.h"

#include "Common/JsonReaders.h"
#include "store/json/JsonHelpers.h"

namespace VirodadStore
{
using namespace Virodad;

namespace
{
// Both directions ask this one test, so they agree on when the sidechain keys apply. The match is
// exact and case-sensitive: "Sidechain" does not count.
bool isSidechainLink (const ControllerLink& link)
{
    return link.linkType == "sidechain";
}
} // namespace

// JUCE's DynamicObject lists its properties in the order they were first set, so moving a line
// here moves the key in the saved text.
juce::var controllerLinkToVar (const ControllerLink& link)
{
    auto* object = new juce::DynamicObject();
    // The var takes a reference to the counted object at once and so owns it; the raw pointer is
    // good only while result is alive.
    juce::var result (object);
    object->setProperty ("linkType", link.linkType);
    object->setProperty ("inputDevice", link.inputDevice);
    object->setProperty ("midiChannel", link.midiChannel);
    object->setProperty ("ccNumber", link.ccNumber);
    object->setProperty ("formula", link.formula);
    object->setProperty ("inputMin", (double)link.inputMin);
    object->setProperty ("inputMax", (double)link.inputMax);
    object->setProperty ("outputMin", (double)link.outputMin);
    object->setProperty ("outputMax", (double)link.outputMax);
    object->setProperty ("learnEnabled", link.learnEnabled);
    object->setProperty ("strength", (double)link.strength);
    object->setProperty ("name", link.name);
    object->setProperty ("shortcut", link.shortcut);
    object->setProperty ("formulaCode", link.formulaCode);
    object->setProperty ("takeover", link.takeover);
    object->setProperty ("step", link.step);
    object->setProperty ("stepIsPercent", link.stepIsPercent);

    // For other link types the sidechain values are dropped on writing, and reading the link back
    // gives the ControllerLink defaults.
    if (isSidechainLink (link))
    {
        object->setProperty ("sidechainTrackIndex", link.sidechainTrackIndex);
        object->setProperty ("sidechainPreFader", link.sidechainPreFader);
        object->setProperty ("sidechainSensitivity", (double)link.sidechainSensitivity);
        object->setProperty ("sidechainAttackMs", (double)link.sidechainAttackMs);
        object->setProperty ("sidechainReleaseMs", (double)link.sidechainReleaseMs);
        object->setProperty ("sidechainTrackName", link.sidechainTrackName);
    }

    return result;
}

ControllerLink controllerLinkFromVar (const juce::var& object)
{
    // An untouched link supplies the fallbacks, so changing a default in ControllerLink also
    // changes what a file without that key means.
    const ControllerLink defaults;
    ControllerLink link;
    link.linkType = readJsonString (object, "linkType", defaults.linkType);
    link.inputDevice = readJsonString (object, "inputDevice", defaults.inputDevice);
    // Out-of-range numbers move to the nearest limit instead of being rejected: channel 20 becomes
    // 16 and channel -1 becomes 0.
    link.midiChannel = juce::jlimit (0, 16, readJsonInt (object, "midiChannel", defaults.midiChannel));
    link.ccNumber = juce::jlimit (0, 127, readJsonInt (object, "ccNumber", defaults.ccNumber));
    link.formula = readJsonString (object, "formula", defaults.formula);
    link.inputMin = readJsonFloat (object, "inputMin", defaults.inputMin);
    link.inputMax = readJsonFloat (object, "inputMax", defaults.inputMax);
    link.outputMin = readJsonFloat (object, "outputMin", defaults.outputMin);
    link.outputMax = readJsonFloat (object, "outputMax", defaults.outputMax);
    link.learnEnabled = readJsonBool (object, "learnEnabled", defaults.learnEnabled);
    link.strength = juce::jlimit (0.0f, 1.0f, readJsonFloat (object, "strength", defaults.strength));
    link.name = readJsonString (object, "name", defaults.name);
    link.shortcut = readJsonString (object, "shortcut", defaults.shortcut);
    link.formulaCode = readJsonInt (object, "formulaCode", defaults.formulaCode);
    // Kept within 0 to 2, so a stored 5 is read as 2.
    link.takeover = juce::jlimit (0, 2, readJsonInt (object, "takeover", defaults.takeover));
    link.step = readJsonString (object, "step", defaults.step);
    link.stepIsPercent = readJsonBool (object, "stepIsPercent", defaults.stepIsPercent);

    // linkType must already be read here, since the test looks at link and not at the JSON object.
    if (isSidechainLink (link))
    {
        link.sidechainTrackIndex = readJsonInt (object, "sidechainTrackIndex", defaults.sidechainTrackIndex);
        link.sidechainPreFader = readJsonBool (object, "sidechainPreFader", defaults.sidechainPreFader);
        link.sidechainSensitivity = readJsonFloat (object, "sidechainSensitivity", defaults.sidechainSensitivity);
        link.sidechainAttackMs = readJsonFloat (object, "sidechainAttackMs", defaults.sidechainAttackMs);
        link.sidechainReleaseMs = readJsonFloat (object, "sidechainReleaseMs", defaults.sidechainReleaseMs);
        link.sidechainTrackName = readJsonString (object, "sidechainTrackName", defaults.sidechainTrackName);
    }

    return link;
}

juce::var controllerMappingToVar (const ControllerMapping& mapping)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("targetControlId", mapping.targetControlId);
    // A mapping without links still gets the key, with an empty array.
    object->setProperty ("links", listToVar (mapping.links, controllerLinkToVar));
    return result;
}

ControllerMapping controllerMappingFromVar (const juce::var& object)
{
    ControllerMapping mapping;
    mapping.targetControlId = readJsonString (object, "targetControlId", {});
    // A missing or non-array "links" gives an empty list; otherwise the links keep their order in
    // the file.
    mapping.links = listFromVar<ControllerLink> (jsonProperty (object, "links"), controllerLinkFromVar);
    return mapping;
}
} // namespace VirodadStore
