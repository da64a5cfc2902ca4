#pragma once

#include <juce_core/juce_core.h>

// Reports a condition the program survives but that points to a defect or an
// unexpected environment: one log line, nothing shown to the user. Callers
// that may meet the same condition often report only its first occurrence.
inline void reportNonstandardCondition (const juce::String& code, const juce::String& summary,
                                        const juce::String& details, const juce::String& source)
{
    juce::Logger::writeToLog ("[NONSTANDARD] code='" + code + "' summary='" + summary + "' details='" + details
                              + "' source='" + source + "'");
}
