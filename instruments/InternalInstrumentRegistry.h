#pragma once

#include "instruments/InternalInstrumentProcessor.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The process-wide table of built-in instruments, keyed by a short lower-case
// id. Filled and read on the message thread; no lock. Entries are never removed.
class InternalInstrumentRegistry
{
public:
    struct Entry
    {
        juce::String id;
        juce::String name;
        juce::String displayName; // empty: lists show the name
        juce::String category; // "Samplers", "Drums", "Synths", "Atmospheric", "Other"
        juce::String tag;
        bool available = true; // false hides the entry from the list of available instruments
        int panelHeight = 0;
        std::function<std::unique_ptr<InternalInstrumentProcessor>()> factory; // a new, unprepared instrument
    };

    using Map = std::map<juce::String, Entry>;

    static InternalInstrumentRegistry& instance();

    // Inserts the entry, or replaces the texts, availability, height and factory of the one with its id.
    void add (Entry entry);

    Map::const_iterator find (const juce::String& id) const { return entries.find (id); }
    Map::const_iterator end() const { return entries.end(); }
    std::unique_ptr<InternalInstrumentProcessor> create (const juce::String& id) const;
    juce::String nameForId (const juce::String& id) const;
    std::vector<std::pair<juce::String, juce::String>> listAvailable() const;
    size_t size() const { return entries.size(); }

private:
    Map entries;
};

// Registers the thirteen built-in instruments.
void registerAllInternalInstruments();
