#include "cloud/CloudSamplesClient.h"

CloudSamplesClient& CloudSamplesClient::instance()
{
    static CloudSamplesClient client;
    return client;
}

void CloudSamplesClient::setSessionToken (const juce::String& token)
{
    const juce::ScopedLock sl (lock);
    sessionToken = token;
}

juce::String CloudSamplesClient::getSessionToken() const
{
    const juce::ScopedLock sl (lock);
    return sessionToken;
}
