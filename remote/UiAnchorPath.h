#pragma once

// The textual paths that name parts of the main window for tutorials, tests
// and control clients ("transport/play", "timeline/track/0/beat/4",
// "tab/Mixer", "rack/slot/2/mute"). Parsing is separate from resolving, so any
// text from outside is read here without a window; the shell then asks the
// panel that owns the area and never guesses a rectangle.
#include <juce_core/juce_core.h>

namespace Virodad
{
// The alternatives of a target text: split at "|", each trimmed, empty ones skipped.
juce::StringArray splitUiTargetAlternatives (const juce::String& target);

struct UiAnchorPath
{
    enum class Kind
    {
        none, // no rule takes it: unknown anchor
        clip,
        routing,
        dialog,
        timeline,
        pianoRoll,
        beats,
        lanes,
        browserItem,
        bottomTab,
        tracksView,
        knob,
        terrainViewport,
        terrainControl,
        ambientTheme,
        waterVisualiser,
        waterControl,
        mixer,
        rackSlot,
        modulatorToggle,
        modulatorSlotSquare,
        modulatorSlotControl,
        automationButton,
        automationPoint,
        // three tokens or more that only an open popup or the automation menu may know
        popupItem,
        automationMenuSearch,
        automationMenuItem
    };

    Kind kind = Kind::none;
    // The text the owning panel reads: the whole path (clip, routing, piano
    // roll, beats, lanes, popup) or what follows the rule's tokens.
    juce::String text;
    bool selectedTrack = false; // the track token was "selected"
    int index = -1;             // track index (timeline, automation) or slot number
    double beat = 0.0, length = 0.0, value = 0.5;
    bool routingView = false; // tracks view: "routing", any case
    bool mute = false;        // rack slot: its mute button
};

UiAnchorPath parseUiAnchorPath (const juce::String& path);
} // namespace Virodad
