#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Hosted plug-ins often grab windows while their editor is built; every grab
// behind a modal component would beep. The shell holds a scope around each
// editor-window build; the look-and-feel swallows and counts the beeps inside
// it and one log line sums them up. Message thread only.
class AlertSoundSuppressionScope
{
public:
    AlertSoundSuppressionScope();
    ~AlertSoundSuppressionScope();

    AlertSoundSuppressionScope (const AlertSoundSuppressionScope&) = delete;
    AlertSoundSuppressionScope& operator= (const AlertSoundSuppressionScope&) = delete;
};

// True (and the beep counted) while a scope is open.
bool shouldSuppressAlertSound();

// Names the current modal component, its class and the modal count.
juce::String describeModalComponent();
