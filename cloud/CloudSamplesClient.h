#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The client of the cloud sample library; so far the session and the user request.
class CloudSamplesClient
{
public:
    struct UserInfoResult
    {
        int statusCode = 0; // 0: no request was made or no reply came
        juce::String email, id, role, error;
        bool success = false; // 200 with "email", "id" and "role" all given
    };

    static CloudSamplesClient& instance();

    // GET <base>/auth/user with the session cookie, on the calling thread.
    // The token goes only to an https server or one on this computer.
    static UserInfoResult requestUserInfo (const juce::String& baseUrl, const juce::String& token);
    // Only the service's own refusal ends a sign-in; no reply or another status keeps it.
    static bool isExpiredSignIn (const UserInfoResult& r) { return !r.success && r.statusCode == 401; }
    // The same on a thread of its own; done runs on the message thread.
    void fetchUserInfo (const juce::String& baseUrl, std::function<void (const UserInfoResult&)> done);

    // The bearer token of the signed-in session; empty when signed out.
    void setSessionToken (const juce::String& token);
    juce::String getSessionToken() const;

private:
    mutable juce::CriticalSection lock;
    juce::String sessionToken;
};
