#pragma once

#include "widgets/gestures/SyntheticPointerGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AppShell;

namespace Virodad
{
// What one tutorial or control gesture asks for: the pointer's path and the
// captions and key caps shown with it (shell/ops/AppShellTutorial.cpp,
// AppShellGestures.cpp).
struct TutorialGestureRequest
{
    SyntheticPointerGesture::Spec spec;
    juce::StringArray heldLabels; // keys held during the gesture, shown as key caps
    juce::String keyLabel;        // the key pressed after it
    juce::DynamicObject::Ptr extraData; // returned in the reply besides "totalMs"; may be null
    juce::StringArray firstCaption, secondCaption; // shown on arrival and at the key step
    bool arrivalPulse = false;
};

// What the phase callback of one gesture holds: weak references, never the gesture's objects.
struct TutorialGestureFeedback
{
    juce::Component::SafePointer<AppShell> shell;
    juce::Component::SafePointer<juce::Component> target;
    juce::StringArray firstCaption, secondCaption, heldKeys, keysAtKey;
    bool isClick = false, isDoubleClick = false, hoverOnly = false, arrivalPulse = false, remoteMark = false;
};

// "clip/<track>/<beat>[/<part>]" or "clip/<track>/<beat>/at/<beat2>[/y/<fraction>]".
struct ArrangementClipAnchor
{
    bool valid = false, selectedTrack = false;
    int track = -1;
    double beat = 0.0, beat2 = 0.0, y = 0.5;
    int part = 1; // 1 body, 2 left, 3 right, 4 fadein, 5 fadeout, 6/7 their curves, 8 gain, 9 "at"
};
} // namespace Virodad
