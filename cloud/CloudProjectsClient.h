#pragma once

// Creates projects on the cloud projects service and returns the record it made.

#include "cloud/CloudRequest.h"

namespace VirodadCollab
{
class CloudProjectsClient
{
public:
    struct ProjectInfo
    {
        juce::String id, title, ownerId, ownerEmail, role, visibility, description, tags;
        juce::int64 latestSeq = 0, createdAt = 0, updatedAt = 0;
        int collaboratorCount = 0;
    };

    struct CreateResult
    {
        bool ok = false;
        int status = 0;
        ProjectInfo project;
        juce::String error;
    };

    CloudProjectsClient (const juce::String& baseUrl, const juce::String& sessionToken);
    ~CloudProjectsClient();

    void createProject (const juce::String& title, const juce::String& visibility, const juce::String& description,
                        const juce::String& tags, std::function<void (const CreateResult&)> callback);

    // The reader of the service's reply.
    static CreateResult readCreateReply (int status, const juce::String& replyText);

private:
    // One JSON REST request: base URL + path, callback (status, reply text) on the message thread.
    void requestAsync (const juce::String& method, const juce::String& path, const juce::String& body,
                       std::function<void (int, const juce::String&)> callback);

    juce::String baseUrl;
    juce::String sessionToken;
    AliveFlag aliveFlag;
};
} // namespace VirodadCollab
