/*
 * Parses a slash-separated path naming a place in the user interface into a kind plus the few
 * fields that kind needs. The rules run from top to bottom and the first match wins, so their
 * order is part of the grammar. Some kinds keep the whole path as text and others only the tail
 * after their prefix. A path of three or more tokens that no rule claims becomes a popup item,
 * while a shorter one becomes none.
 */
#include "remote/UiAnchorPath.h"

#include "Common/OutsideText.h"

namespace Virodad
{
namespace
{
using Kind = UiAnchorPath::Kind;

UiAnchorPath make (Kind kind, const juce::String& text = {})
{
    UiAnchorPath path;
    path.kind = kind;
    path.text = text;
    return path;
}

// The text after the first `count` tokens and their separators.
juce::String after (const juce::String& path, int count)
{
    // Cuts the original text instead of joining tokens, so slashes inside a name survive:
    // "browser/item/Drums/Kick" with count 2 gives "Drums/Kick". With too few separators the
    // result is empty.
    int at = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto slash = path.indexOfChar (at, '/');
        if (slash < 0)
            return {};
        at = slash + 1;
    }
    return path.substring (at);
}

bool readTrack (const juce::String& token, UiAnchorPath& out)
{
    // For "selected" the index stays -1, so a reader must look at selectedTrack before using it.
    // Callers turn a false result into kind none.
    out.selectedTrack = token == "selected";
    out.index = out.selectedTrack ? -1 : token.getIntValue();
    return out.selectedTrack || out.index >= 0;
}

UiAnchorPath parseInstrument (const juce::StringArray& t)
{
    if (t[1] == "terrain")
        return t[2] == "viewport" ? make (Kind::terrainViewport) : make (Kind::terrainControl, t[2]);
    if (t[1] == "ambient" && t[2] == "theme")
        return make (Kind::ambientTheme);
    if (t[1] == "water")
        return t[2] == "visualiser" || t[2] == "visualizer" ? make (Kind::waterVisualiser) : make (Kind::waterControl, t[2]);
    // Not final: parseUiAnchorPath goes on to its later rules when it gets none from here.
    return make (Kind::none);
}

UiAnchorPath parseRackSlot (const juce::StringArray& t)
{
    // The empty test is needed because containsOnly accepts an empty text. Six digits at most keep
    // the number well inside int.
    if (t.size() > 4 || t[2].isEmpty() || ! t[2].containsOnly ("0123456789") || t[2].length() > 6)
        return make (Kind::none);
    if (t.size() == 4 && ! t[3].equalsIgnoreCase ("mute"))
        return make (Kind::none);
    auto path = make (Kind::rackSlot);
    path.index = t[2].getIntValue();
    // "rack/slot/12/mute" gives index 12 with mute set; "rack/slot/12" means the slot itself.
    path.mute = t.size() == 4;
    return path;
}

UiAnchorPath parseAutomation (const juce::StringArray& t)
{
    UiAnchorPath path;
    // Exactly four tokens can only be the button form, such as "automation/track/2/button".
    if (t.size() == 4)
    {
        if (t[3] != "button" || ! readTrack (t[2], path))
            return make (Kind::none);
        path.kind = Kind::automationButton;
        return path;
    }
    // "automation/track/2/volume/beat/4.5/val/0.7" gives track 2, text "volume", beat 4.5 and
    // value 0.7. Without the "val" pair the value keeps its default.
    if (t.size() < 6 || t[4] != "beat" || ! readTrack (t[2], path))
        return make (Kind::none);
    path.kind = Kind::automationPoint;
    path.text = t[3];
    path.beat = t[5].getDoubleValue();
    if (t.size() >= 8 && t[6] == "val")
        path.value = t[7].getDoubleValue();
    return path;
}

// Paths of three tokens or more that no panel rule took.
UiAnchorPath parseMenus (const juce::String& whole, const juce::StringArray& t)
{
    if (t[0] == "automation" && t[1] == "menu" && t[2] == "search")
        return make (Kind::automationMenuSearch);
    // Lower-cased, so whoever compares this text must use lower case too;
    // "automation/menu/item/Filter/Cutoff" gives "filter/cutoff".
    if (t.size() >= 4 && t[0] == "automation" && t[1] == "menu" && t[2] == "item")
        return make (Kind::automationMenuItem, after (whole, 3).toLowerCase());
    // The whole path is kept, since the slashes may belong to the item's own name.
    return make (Kind::popupItem, whole);
}
} // namespace

// Empty parts are dropped and the order is kept: "tab/Mixer | | knob/Gain" gives two alternatives,
// "tab/Mixer" first.
juce::StringArray splitUiTargetAlternatives (const juce::String& target)
{
    juce::StringArray alternatives;
    // Lesson files and tests hand any bytes here; the split takes tails of the text.
    for (const auto& part : juce::StringArray::fromTokens (wellFormedText (target), "|", ""))
        if (const auto trimmed = part.trim(); trimmed.isNotEmpty())
            alternatives.add (trimmed);
    return alternatives;
}

UiAnchorPath parseUiAnchorPath (const juce::String& anyText)
{
    // Every branch below takes tails of the text: malformed UTF-8 would overrun them.
    const auto path = wellFormedText (anyText);
    // These prefixes need no tokens, and the first two hand on the path with its prefix, while a
    // dialog keeps only what follows the seven characters of "dialog/".
    if (path.startsWith ("clip/"))
        return make (Kind::clip, path);
    if (path.startsWith ("routing/"))
        return make (Kind::routing, path);
    if (path.startsWith ("dialog/"))
        return make (Kind::dialog, path.substring (7));

    const auto t = juce::StringArray::fromTokens (path, "/", "");
    const auto n = t.size();

    // "timeline/track/3/beat/8/len/4" gives index 3, beat 8 and length 4; without "len" the length
    // keeps its default. A refused track ends here as none, whereas a path too short for this rule
    // goes on to the later ones.
    if (n >= 5 && t[0] == "timeline" && t[1] == "track" && t[3] == "beat")
    {
        UiAnchorPath timeline;
        if (! readTrack (t[2], timeline))
            return make (Kind::none);
        timeline.kind = Kind::timeline;
        timeline.beat = t[4].getDoubleValue();
        if (n >= 7 && t[5] == "len")
            timeline.length = t[6].getDoubleValue();
        return timeline;
    }
    if (path.startsWith ("pianoroll/"))
        return make (Kind::pianoRoll, path);
    if (path.startsWith ("beats/"))
        return make (Kind::beats, path);
    if (path.startsWith ("lanes/"))
        return make (Kind::lanes, path);
    if (n >= 3 && t[0] == "browser" && t[1] == "item")
        return make (Kind::browserItem, after (path, 2));
    if (n >= 2 && t[0] == "tab")
        return make (Kind::bottomTab, after (path, 1));
    if (n >= 3 && t[0] == "tracks" && t[1] == "view")
    {
        auto view = make (Kind::tracksView);
        // Any word other than "routing" leaves this false and so means the lanes.
        view.routingView = t[2].equalsIgnoreCase ("routing");
        return view;
    }
    if (n >= 2 && t[0] == "knob")
        return make (Kind::knob, after (path, 1));
    // An unknown instrument path is not refused here; it passes on and can end as a popup item.
    if (n >= 3 && t[0] == "instrument")
        if (const auto instrument = parseInstrument (t); instrument.kind != Kind::none)
            return instrument;
    if (n >= 2 && t[0] == "mixer")
        return make (Kind::mixer, after (path, 1));
    // Final, unlike the instrument rule: a malformed slot stays none and never becomes a popup
    // item.
    if (n >= 3 && t[0] == "rack" && t[1] == "slot")
        return parseRackSlot (t);
    if (n == 2 && t[0] == "modulator" && t[1] == "toggle")
        return make (Kind::modulatorToggle);
    if (n >= 4 && t[0] == "modulator" && t[1] == "slot")
    {
        // The last token is kept as text for both kinds, and it alone decides between them;
        // further tokens are ignored.
        auto slot = make (t[3] == "square" ? Kind::modulatorSlotSquare : Kind::modulatorSlotControl, t[3]);
        slot.index = t[2].getIntValue();
        return slot;
    }
    if (n >= 4 && t[0] == "automation" && t[1] == "track")
    {
        const auto automation = parseAutomation (t);
        // Four tokens decide here; longer paths that are no point go on.
        if (automation.kind != Kind::none || n == 4)
            return automation;
    }
    // The length guard matters because parseMenus reads three tokens and would otherwise turn
    // short leftovers such as "knob" into popup items.
    if (n >= 3)
        return parseMenus (path, t);
    return make (Kind::none);
}
} // namespace Virodad
