/*
 * Collects log lines in memory for a test to search later; one lock guards writing and both
 * reading methods, which return copies made while it is held.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace VirodadTest
{
// Installs itself as JUCE's current logger for its lifetime and keeps every line.
class CapturingLogger final : public juce::Logger
{
public:
    CapturingLogger() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    // Instances that overlap must end in reverse order of creation, since each one puts back the
    // logger it found.
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray linesContaining (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);
        juce::StringArray result;
        for (auto& l : lines)
            if (l.contains (text))
                result.add (l);
        return result;
    }

    juce::StringArray allLines() const
    {
        const juce::ScopedLock sl (lock);
        return lines;
    }

protected:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

private:
    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};
} // namespace VirodadTest
