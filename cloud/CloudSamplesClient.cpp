#include "cloud/CloudSamplesClient.h"

#include "Common/SafeJson.h"

#include <juce_events/juce_events.h>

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

CloudSamplesClient::UserInfoResult CloudSamplesClient::requestUserInfo (const juce::String& baseUrl, const juce::String& token)
{
    UserInfoResult result;
    auto base = baseUrl.trim();
    if (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    if (base.isEmpty())
    {
        result.error = "Cloud base URL not configured.";
        return result;
    }
    if (token.isEmpty())
    {
        result.error = "No session token.";
        return result;
    }
    const juce::URL url (base + "/auth/user");
    const bool local = url.getDomain() == "127.0.0.1" || url.getDomain() == "localhost";
    if (!base.startsWithIgnoreCase ("https://") && !(local && base.startsWithIgnoreCase ("http://")))
    {
        result.error = "Cloud base URL is not secure.";
        return result;
    }
    int status = 0;
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withHttpRequestCmd ("GET")
                                             .withExtraHeaders ("Cookie: session=" + token)
                                             .withConnectionTimeoutMs (8000)
                                             .withStatusCode (&status));
    result.statusCode = stream != nullptr ? status : 0;
    const auto body = stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
    if (result.statusCode != 200)
    {
        result.error = "Fetch user failed (" + juce::String (result.statusCode) + "): " + body;
        return result;
    }
    juce::var reply;
    if (Virodad::parseJsonSafely (body, reply).failed() || !reply.isObject())
    {
        result.error = "Invalid /auth/user response.";
        return result;
    }
    result.email = reply["email"].toString();
    result.id = reply["id"].toString();
    result.role = reply["role"].toString();
    result.success = result.email.isNotEmpty() && result.id.isNotEmpty() && result.role.isNotEmpty();
    if (!result.success)
        result.error = "Incomplete /auth/user response.";
    return result;
}

void CloudSamplesClient::fetchUserInfo (const juce::String& baseUrl, std::function<void (const UserInfoResult&)> done)
{
    juce::Thread::launch ([baseUrl, token = getSessionToken(), done = std::move (done)]
                          {
                              const auto result = requestUserInfo (baseUrl, token);
                              juce::MessageManager::callAsync ([done, result]
                                                               {
                                                                   if (done)
                                                                       done (result);
                                                               });
                          });
}
