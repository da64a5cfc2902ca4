#pragma once

#include <juce_core/juce_core.h>

// A text that the message thread and other threads share under its own lock.
class GuardedString
{
public:
    void set (const juce::String& text)
    {
        const juce::ScopedLock sl (lock);
        value = text;
    }

    juce::String get() const
    {
        const juce::ScopedLock sl (lock);
        return value;
    }

private:
    juce::CriticalSection lock;
    juce::String value;
};
