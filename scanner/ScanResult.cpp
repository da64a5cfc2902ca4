/*
 * Builds the JSON text of a scan and delivers it. An entry starts in makeEntry with the
 * description's values, is refined by addInstanceFacts once an instance exists, or is marked by
 * failEntry, and scanDocument wraps the collected entries. When a scan ends without entries to
 * deliver, one of the error documents takes their place. emitResult sends the finished text to
 * standard output and the result file.
 */
#include "scanner/ScanResult.h"

#include "scanner/ArchitectureCheck.h"

#include <cstdio>

namespace Zurozuvu
{
namespace
{
juce::String writeJson (const juce::var& value)
{
    // Spread over several lines, with up to 15 decimal places.
    return juce::JSON::toString (value, false, 15);
}

juce::String errorDocument (const juce::String& error, const juce::String& type)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("error", error);
    object->setProperty ("type", type);
    return writeJson (juce::var (object.get()));
}
} // namespace

InstanceFacts readInstanceFacts (juce::AudioPluginInstance& instance)
{
    // Filled by position, so the order must match the fields of InstanceFacts; two swapped values
    // of the same type would still compile. The false asks for output buses.
    return {instance.acceptsMidi(), instance.producesMidi(), instance.getTotalNumInputChannels(),
            instance.getTotalNumOutputChannels(), instance.getBusCount (false)};
}

// The first matching rule wins, and what the instance reports comes before the description. A
// plug-in with 0 inputs, 2 outputs and MIDI input is an instrument even if described as an effect.
juce::String classifyPluginType (bool describedAsInstrument, const juce::String& category, const InstanceFacts& facts)
{
    // A bus without channels is no output, so both counts must be above 0.
    const bool hasOutput = facts.outputBuses > 0 && facts.totalOutputChannels > 0;
    if (!hasOutput && (facts.producesMidi || facts.acceptsMidi))
        return "MidiEffect";
    // Whole parts are compared: "Fx|MIDI" matches, "Fx|MidiTools" does not. A synth that also
    // sends MIDI but has no such part goes on to the rules below.
    if (facts.producesMidi)
        for (const auto& part : juce::StringArray::fromTokens (category, "|", ""))
            if (part.trim().equalsIgnoreCase ("midi"))
                return "MidiEffect";
    if (facts.totalInputChannels == 0 && facts.totalOutputChannels > 0 && facts.acceptsMidi)
        return "Instrument";
    // Reached for instance by a synth with a side-chain input, where the channel counts prove
    // nothing.
    return describedAsInstrument ? "Instrument" : "Effect";
}

juce::DynamicObject::Ptr makeEntry (const juce::PluginDescription& d)
{
    juce::DynamicObject::Ptr entry (new juce::DynamicObject());
    entry->setProperty ("name", d.name);
    entry->setProperty ("type", d.isInstrument ? "Instrument" : "Effect");
    entry->setProperty ("manufacturer", d.manufacturerName);
    entry->setProperty ("version", d.version);
    entry->setProperty ("category", d.category.trim());
    entry->setProperty ("uid", d.uniqueId);
    entry->setProperty ("numInputs", d.numInputChannels);
    entry->setProperty ("numOutputs", d.numOutputChannels);
    entry->setProperty ("format", d.pluginFormatName);
    entry->setProperty ("fileOrIdentifier", d.fileOrIdentifier);
    return entry;
}

void addInstanceFacts (juce::DynamicObject& entry, const juce::PluginDescription& d, const InstanceFacts& facts)
{
    // Overwrites the type makeEntry took from the description alone.
    entry.setProperty ("type", classifyPluginType (d.isInstrument, d.category, facts));
    // The instance's count only fills a gap: a described count of 2 stays, even when the instance
    // reports 4.
    if (d.numInputChannels == 0 && facts.totalInputChannels > 0)
        entry.setProperty ("numInputs", facts.totalInputChannels);
    if (d.numOutputChannels == 0 && facts.totalOutputChannels > 0)
        entry.setProperty ("numOutputs", facts.totalOutputChannels);
    entry.setProperty ("midiIn", facts.acceptsMidi);
    entry.setProperty ("midiOut", facts.producesMidi);
    entry.setProperty ("audioOutBuses", facts.outputBuses);
}

// Replaces the type and adds the error; the other members stay, so the entry still tells which
// plug-in failed.
void failEntry (juce::DynamicObject& entry, const juce::String& failureText)
{
    if (isArchitectureError (failureText))
    {
        entry.setProperty ("type", "Incompatible");
        entry.setProperty ("error", "Incompatible CPU architecture - " + failureText);
    }
    else
    {
        entry.setProperty ("type", "Invalid");
        entry.setProperty ("error", failureText);
    }
}

juce::String scanDocument (const juce::String& bundlePath, const juce::Array<juce::var>& entries)
{
    juce::DynamicObject::Ptr document (new juce::DynamicObject());
    document->setProperty ("bundlePath", bundlePath);
    document->setProperty ("plugins", juce::var (entries));
    return writeJson (juce::var (document.get()));
}

juce::String incompatibleDocument (const juce::String& reason)
{
    return errorDocument ("Incompatible: " + reason, "Incompatible");
}

juce::String unusableFileDocument (const juce::String& loadError, bool badExecutableFormat)
{
    // No load error means that the binary loaded or was not tried, yet no type was found in it.
    if (loadError.isEmpty())
        return errorDocument ("No plugin found in bundle", "Invalid");
    if (badExecutableFormat)
        return errorDocument ("Incompatible CPU architecture - " + loadError, "Incompatible");
    return errorDocument ("The plugin file could not be loaded: " + loadError, "Invalid");
}

juce::String missingFileDocument()
{
    // Has no "type" member, unlike the other error documents here.
    return "{\"error\": \"Plugin file not found\"}";
}

juce::String exceptionDocument (const juce::String& message)
{
    // The writer quotes and escapes a string value the JSON way.
    return "{\"error\": " + juce::JSON::toString (juce::var ("Exception: " + message)) + ", \"type\": \"Invalid\"}";
}

juce::String unknownExceptionDocument()
{
    return "{\"error\": \"Unknown exception\", \"type\": \"Invalid\"}";
}

void emitResult (const juce::String& document, const juce::File& resultFile)
{
    // Standard output comes first and is flushed, so the document is out even when the file below
    // cannot be written.
    std::fputs (document.toRawUTF8(), stdout);
    std::fputs ("\n", stdout);
    std::fflush (stdout);

    if (resultFile.getFullPathName().isEmpty())
        return;
    const juce::File part (resultFile.getFullPathName() + ".part");
    {
        // An output stream appends to an existing file, so a leftover from an aborted scan must go
        // first.
        part.deleteFile();
        juce::FileOutputStream out (part);
        if (!out.openedOk())
            return;
        // Splitting takes LF and CR LF alike, so no carriage return is doubled.
        const auto crlf = juce::StringArray::fromLines (document).joinIntoString ("\r\n");
        out.writeText (crlf, false, false, nullptr);
        out.flush();
        if (out.getStatus().failed())
        {
            part.deleteFile();
            return;
        }
    }
    // The block above has closed the stream, and a failed write has already returned, so what is
    // renamed here was written in full.
    part.moveFileTo (resultFile);
}
} // namespace Zurozuvu
