#pragma once

// The one JSON document a scan delivers: the entries of every plug-in type in
// the file, or an error document. Member names and "type" values are what the
// plug-in database reads.

#include <juce_audio_processors/juce_audio_processors.h>

namespace Zurozuvu
{
struct InstanceFacts
{
    bool acceptsMidi = false;
    bool producesMidi = false;
    int totalInputChannels = 0;
    int totalOutputChannels = 0;
    int outputBuses = 0;
};

InstanceFacts readInstanceFacts (juce::AudioPluginInstance& instance);

// "Instrument", "Effect" or "MidiEffect".
juce::String classifyPluginType (bool describedAsInstrument, const juce::String& category, const InstanceFacts& facts);

// An entry with the description's fields, "type" from the description.
juce::DynamicObject::Ptr makeEntry (const juce::PluginDescription& description);
void addInstanceFacts (juce::DynamicObject& entry, const juce::PluginDescription& description,
                       const InstanceFacts& facts);
void failEntry (juce::DynamicObject& entry, const juce::String& failureText);

juce::String scanDocument (const juce::String& bundlePath, const juce::Array<juce::var>& entries);
juce::String incompatibleDocument (const juce::String& reason);
juce::String unusableFileDocument (const juce::String& loadError, bool badExecutableFormat);
juce::String missingFileDocument();
juce::String exceptionDocument (const juce::String& message);
juce::String unknownExceptionDocument();

// Standard output, then the result file when given: written whole to "<file>.part" and
// only then renamed onto the result file, so the result file is complete or absent.
void emitResult (const juce::String& document, const juce::File& resultFile);
} // namespace Zurozuvu
