/*
 * Sends a new project's details as JSON to the projects service and turns the answer into a
 * CreateResult. createProject builds the body and hands it to requestAsync, whose callback passes
 * status and text to readCreateReply. Success takes both an accepted status and a project id. The
 * alive flag ties pending requests to the client's lifetime.
 */
#include "cloud/CloudProjectsClient.h"

#include "cloud/lobby/LobbyClient.h"

#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"

namespace VirodadCollab
{
CloudProjectsClient::CloudProjectsClient (const juce::String& base, const juce::String& token)
    : baseUrl (trimTrailingSlashes (base)), sessionToken (token), aliveFlag (makeAliveFlag())
{
}

CloudProjectsClient::~CloudProjectsClient()
{
    // Running requests hold their own share of the flag, so they can still read it after the
    // client is gone; a result not yet delivered is then dropped.
    aliveFlag->store (false);
}

CloudProjectsClient::CreateResult CloudProjectsClient::readCreateReply (int status, const juce::String& replyText)
{
    CreateResult result;
    result.status = status;
    if (status != 200 && status != 201)
    {
        result.error = extractReplyError (status, replyText);
        return result;
    }
    juce::var reply;
    // A body that is not a JSON object leaves the project empty, so it ends in the missing id
    // error below rather than in one of its own.
    if (Virodad::parseJsonSafely (replyText, reply).wasOk() && reply.isObject())
    {
        const auto text = [&] (const char* key) { return Virodad::readJsonString (reply, key, {}); };
        auto& p = result.project;
        p.id = text ("id");
        p.title = text ("title");
        p.ownerId = text ("owner_id");
        p.ownerEmail = text ("owner_email");
        p.role = text ("role");
        p.visibility = text ("visibility");
        p.description = text ("description");
        p.tags = text ("tags");
        p.latestSeq = Virodad::readJsonInt64 (reply, "latest_seq", 0);
        p.createdAt = Virodad::readJsonInt64 (reply, "created_at", 0);
        p.updatedAt = Virodad::readJsonInt64 (reply, "updated_at", 0);
        // A missing or differently typed list gives a null array here, and the count stays 0.
        if (auto* collaborators = reply.getProperty ("collaborators", {}).getArray())
            p.collaboratorCount = collaborators->size();
    }
    // Without an id nothing can be saved under the project: that is no success.
    result.ok = result.project.id.isNotEmpty();
    if (!result.ok)
        result.error = "Cloud project reply has no id.";
    return result;
}

void CloudProjectsClient::createProject (const juce::String& title, const juce::String& visibility, const juce::String& description,
                                         const juce::String& tags, std::function<void (const CreateResult&)> callback)
{
    auto body = std::make_unique<juce::DynamicObject>();
    body->setProperty ("title", title);
    body->setProperty ("visibility", visibility);
    body->setProperty ("description", description);
    body->setProperty ("tags", tags);
    // The var takes over the released object and frees it. The callback captures no client
    // pointer, since readCreateReply is static and needs only its arguments.
    requestAsync ("POST", "/v1/projects", juce::JSON::toString (juce::var (body.release()), false, 15),
                  [callback = std::move (callback)] (int status, const juce::String& reply)
                  {
                      if (callback)
                          callback (readCreateReply (status, reply));
                  });
}

void CloudProjectsClient::requestAsync (const juce::String& method, const juce::String& path, const juce::String& body,
                                        std::function<void (int, const juce::String&)> callback)
{
    requestJsonAsync (baseUrl, sessionToken, aliveFlag, method, path, body, std::move (callback));
}
} // namespace VirodadCollab
