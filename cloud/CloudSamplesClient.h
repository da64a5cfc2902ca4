#pragma once

#include <juce_core/juce_core.h>

// The client of the cloud sample library; so far it only holds the session.
class CloudSamplesClient
{
public:
    static CloudSamplesClient& instance();

    // The bearer token of the signed-in session; empty when signed out.
    void setSessionToken (const juce::String& token);
    juce::String getSessionToken() const;

private:
    mutable juce::CriticalSection lock;
    juce::String sessionToken;
};
