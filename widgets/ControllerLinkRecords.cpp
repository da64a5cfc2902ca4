#include "widgets/ControllerLinkRecords.h"

#include <algorithm>

namespace MappedControlHelpers
{
namespace
{
using Link = ControllerLinkUiState;

juce::String typeText (int linkType)
{
    switch (linkType)
    {
    case Link::keyboardShortcut:
        return "keyboard_shortcut";
    case Link::sidechain:
        return "sidechain";
    default:
        return "midi_cc";
    }
}

int typeFromText (const juce::String& text)
{
    if (text == "keyboard_shortcut")
        return Link::keyboardShortcut;
    if (text == "sidechain")
        return Link::sidechain;
    return Link::midiCc;
}

juce::String formulaText (const Link& link)
{
    const bool inverted = link.formula == Link::inverted;
    if (link.linkType == Link::keyboardShortcut)
    {
        const double step = std::max (0.0001, readNumber (link.step));
        return juce::String (link.formula == Link::decrement ? "Decrement(Input," : "Increment(Input,") +
               juce::String (step, 4) + "," + (link.stepIsPercent ? "percent" : "value") + ")";
    }
    if (link.linkType == Link::sidechain)
        return inverted ? "Inverted(Envelope)" : "Default(Envelope)";
    return inverted ? "Inverted(Input)" : "Default(Input)";
}

int formulaFromText (const juce::String& text, int linkType)
{
    if (text.contains ("Increment"))
        return Link::increment;
    if (text.contains ("Decrement"))
        return Link::decrement;
    if (text.contains ("Inverted"))
        return Link::inverted;
    return linkType == Link::keyboardShortcut ? Link::increment : Link::linear;
}

bool formulaFitsType (int formula, int linkType)
{
    if (linkType == Link::keyboardShortcut)
        return formula == Link::increment || formula == Link::decrement;
    if (linkType == Link::sidechain)
        return formula == Link::linear || formula == Link::inverted;
    return formula >= Link::linear && formula <= Link::toggle;
}

// The record keeps the range as numbers; a stored link opens with them
// written to four decimals.
juce::String rangeText (float value)
{
    return juce::String (value, 4);
}

// "Increment(Input,0.0500,percent)" -> step "0.0500", percent.
void readStepFromFormula (const juce::String& text, Link& link)
{
    const int open = text.indexOfChar ('(');
    const int close = text.indexOfChar (')');
    auto inner = open >= 0 && close > open ? text.substring (open + 1, close) : juce::String();
    if (inner.containsChar (','))
        inner = inner.fromFirstOccurrenceOf (",", false, false);
    const auto step = inner.trim().retainCharacters ("-+.0123456789");
    link.step = step.isNotEmpty() ? step : juce::String ("0.05");
    link.stepIsPercent = text.contains ("percent");
}
} // namespace

VirodadStore::ControllerLink linkToRecord (const ControllerLinkUiState& link)
{
    VirodadStore::ControllerLink record;
    record.linkType = typeText (link.linkType);
    const bool keyboard = link.linkType == Link::keyboardShortcut;
    record.inputDevice = keyboard ? link.shortcut : link.inputDevice;
    if (record.inputDevice.isEmpty())
        record.inputDevice = keyboard ? "Shortcut" : "Any Input";
    // A key press carries no channel or controller.
    record.midiChannel = keyboard ? 0 : juce::jlimit (0, 16, link.midiChannel - 1);
    record.ccNumber = keyboard ? 0 : juce::jlimit (0, 127, link.ccNumber.trim().getIntValue());
    record.formula = formulaText (link);
    record.outputMin = (float)readNumber (link.outputMin);
    record.outputMax = (float)readNumber (link.outputMax);
    record.strength = link.strength;
    record.sidechainTrackIndex = link.sidechainTrackIndex;
    record.sidechainPreFader = link.sidechainPreFader;
    record.sidechainSensitivity = link.sidechainSensitivity;
    record.sidechainAttackMs = link.sidechainAttackMs;
    record.sidechainReleaseMs = link.sidechainReleaseMs;

    record.name = link.name;
    record.shortcut = link.shortcut;
    record.formulaCode = link.formula;
    record.takeover = link.takeover;
    record.step = link.step;
    record.stepIsPercent = link.stepIsPercent;
    record.sidechainTrackName = link.sidechainTrackName;
    return record;
}

ControllerLinkUiState linkFromRecord (const VirodadStore::ControllerLink& record)
{
    Link link;
    link.linkType = typeFromText (record.linkType);
    const auto deviceText = record.inputDevice;
    link.name =
        record.name.isNotEmpty() ? record.name : (deviceText.isEmpty() ? juce::String ("Controller Link") : deviceText);
    link.shortcut = record.shortcut.isNotEmpty() ? record.shortcut : deviceText;
    // A keyboard record without its own shortcut field names the key in the device text.
    if (link.linkType != Link::keyboardShortcut || record.shortcut.isEmpty())
        link.inputDevice = deviceText.isNotEmpty() ? deviceText : juce::String ("Any Input");
    link.midiChannel = juce::jlimit (0, 16, record.midiChannel) + 1;
    link.ccNumber = juce::String (juce::jlimit (0, 127, record.ccNumber));
    link.formula = formulaFitsType (record.formulaCode, link.linkType)
                       ? record.formulaCode
                       : formulaFromText (record.formula, link.linkType);
    link.outputMin = rangeText (record.outputMin);
    link.outputMax = rangeText (record.outputMax);
    link.strength = record.strength;
    link.takeover = juce::jlimit (0, 2, record.takeover);

    if (record.step.isNotEmpty())
    {
        link.step = record.step;
        link.stepIsPercent = record.stepIsPercent;
    }
    else if (link.linkType == Link::keyboardShortcut)
    {
        readStepFromFormula (record.formula, link);
    }

    link.sidechainTrackIndex = record.sidechainTrackIndex;
    link.sidechainTrackName = record.sidechainTrackName;
    link.sidechainPreFader = record.sidechainPreFader;
    link.sidechainSensitivity = record.sidechainSensitivity;
    link.sidechainAttackMs = record.sidechainAttackMs;
    link.sidechainReleaseMs = record.sidechainReleaseMs;
    return link;
}

VirodadStore::ControllerMapping linksToMapping (const juce::String& mappingId, const LinkList& links)
{
    VirodadStore::ControllerMapping mapping;
    mapping.targetControlId = mappingId;
    for (const auto& link : links)
        mapping.links.push_back (linkToRecord (link));
    return mapping;
}

LinkList linksFromMapping (const VirodadStore::ControllerMapping& mapping)
{
    LinkList links;
    for (const auto& record : mapping.links)
        links.push_back (linkFromRecord (record));
    return links;
}
} // namespace MappedControlHelpers
