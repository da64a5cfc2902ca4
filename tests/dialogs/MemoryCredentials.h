#pragma once

#include "platform/CredentialStore.h"

// A credential store in memory for the dialogs' tests; counts its writes.
class MemoryCredentials : public Virodad::CredentialStore
{
public:
    bool read (const juce::String& name, juce::String& value) override
    {
        value = entries[name];
        return true;
    }
    bool write (const juce::String& name, const juce::String& value) override
    {
        ++writes;
        entries.set (name, value);
        return true;
    }
    juce::StringPairArray entries;
    int writes = 0;
};
