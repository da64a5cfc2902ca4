#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Editor panels come with the effect editors; the registries only carry
// their factories (empty until an editor exists).
class InternalEffectComponent;
class InternalMidiEffectComponent;

// The process-wide table of built-in audio effects. Filled once by
// registerAllInternalEffects, read-only afterwards; readers take no lock.
class InternalEffectRegistry
{
public:
    struct Entry
    {
        juce::String typeId;
        juce::String displayName;
        juce::String description;
        juce::String category;
        std::function<std::unique_ptr<InternalEffectComponent>()> editorFactory;
        std::function<std::unique_ptr<InternalEffectProcessor>()> processorFactory;
    };

    static InternalEffectRegistry& instance();

    // Appends the id to the order and stores (or replaces) the entry.
    void registerEffect (Entry&& entry);

    // Exact, case-sensitive look-up; "cabinet" is looked up as "ir". Null when unknown.
    const Entry* findByTypeId (const juce::String& typeId) const;

    // The editor layer fills the factories once at start-up, on the message
    // thread, before any view asks; false for an unknown id.
    bool setEditorFactory (const juce::String& typeId,
                           std::function<std::unique_ptr<InternalEffectComponent>()> factory);

    std::map<juce::String, Entry> entries;
    std::vector<juce::String> order; // registration order; listings follow it
};

// The process-wide table of built-in MIDI effects (no categories, no aliases).
class InternalMidiEffectRegistry
{
public:
    struct Entry
    {
        juce::String typeId;
        juce::String displayName;
        juce::String description;
        std::function<std::unique_ptr<InternalMidiEffectComponent>()> editorFactory;
        std::function<std::unique_ptr<InternalMidiEffectProcessor>()> processorFactory;
    };

    static InternalMidiEffectRegistry& instance();
    void registerEffect (Entry&& entry);
    const Entry* findByTypeId (const juce::String& typeId) const;
    bool setEditorFactory (const juce::String& typeId,
                           std::function<std::unique_ptr<InternalMidiEffectComponent>()> factory);

    std::map<juce::String, Entry> entries;
    std::vector<juce::String> order;
};

// Fill the registries; the first call does the work, a concurrent first
// caller waits for it, later calls return at once.
void registerAllInternalEffects();
void registerAllInternalMidiEffects();

// Registered entries in registration order.
std::vector<const InternalEffectRegistry::Entry*> listInternalEffects();
std::vector<const InternalMidiEffectRegistry::Entry*> listInternalMidiEffects();
