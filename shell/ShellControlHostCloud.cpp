// The cloud account, the cloud project workflows and the collaboration
// session for the cloud commands, and the shared document's fingerprint.

#include "browser/BrowserPanel.h"
#include "cloud/CloudSamplesClient.h"
#include "rack/RackTabComponent.h"
#include "shell/AppShell.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/state/CloudState.h"
#include "store/StateStore.h"

namespace Virodad
{
// Answers the cloud commands by reading or driving the shell's cloud state. The start calls hand
// their work to the shell and return true whatever comes of it, without writing the error string
// they are given. Account and collaboration queries build a fresh facts value on each call, so a
// caller that wants current figures asks again.
CloudAccountFacts ShellControlHost::getCloudAccount()
{
    // A copy: the token, project id and error filled in below don't alter the stored account.
    auto account = shell.cloud->cloudAccount;
    account.sessionToken = shell.cloudSessionToken();
    // Without a cloud projects object, the project id and last error stay as the stored account
    // has them.
    if (const auto* cloud = shell.findCloudProjects())
    {
        account.projectId = cloud->cloudProjectId;
        account.lastError = cloud->lastCloudError;
    }
    return account;
}

// The token has three holders here, the stored account, the samples client and the browser, and
// they must change together or their requests would run under different sessions.
void ShellControlHost::setCloudSession (const juce::String& token, const juce::String& email)
{
    shell.cloud->cloudAccount.sessionToken = token;
    shell.cloud->cloudAccount.email = email;
    CloudSamplesClient::instance().setSessionToken (token);
    shell.browserSlot->setCloudAuthToken (token);
    // The singing voice may come from the account: the piano roll asks again.
    shell.resetSingerVoiceStatus();
    shell.updateCloudStatusLabel();
}

juce::String ShellControlHost::getDocumentHash()
{
    return shell.documentHashText();
}

bool ShellControlHost::startCloudSaveAs (const juce::String& name, const juce::String& visibility,
                                         const juce::String& description, const juce::String& tags, juce::String&)
{
    shell.cloudProjects().createCloudProjectAndPublish (name, visibility, description, tags);
    return true;
}

bool ShellControlHost::startCloudSave (juce::String&)
{
    shell.saveProjectToCloud();
    return true;
}

bool ShellControlHost::startCloudOpen (const juce::String& projectId, const juce::String& title, juce::String&)
{
    shell.openCloudProject (projectId, title);
    return true;
}

std::optional<CollabSessionFacts> ShellControlHost::getActiveCollabSession()
{
    const auto* cloud = shell.findCloudProjects();
    const auto* session = cloud != nullptr ? cloud->getSession() : nullptr;
    // No cloud projects object, no session and an inactive session all give the same empty answer.
    if (session == nullptr || !session->isActive())
        return std::nullopt;
    const auto& s = *session;
    CollabSessionFacts facts;
    facts.connectionState = VirodadCollab::collabConnectionStateName (s.getClient().getState());
    facts.role = s.getProjectRole();
    facts.connId = s.getConnId();
    facts.userId = s.getUserId();
    facts.serverSeq = s.getLastSeq();
    facts.syncing = s.hasUnsyncedWork();
    facts.peers = static_cast<int> (s.getPeers().size());
    facts.divergenceDetected = s.getDivergenceCount();
    facts.unconfirmedSave = s.hasUnconfirmedCloudSave();
    facts.editBlocked = s.getVetoCount();
    facts.lockDenied = s.getLockDeniedCount();
    facts.nestedVetoed = s.getNestedVetoCount();
    facts.outOfOrderAcks = s.getOutOfOrderAcks();
    // The map's key goes unused, since each lock carries its own scope.
    for (const auto& [scope, lock] : s.getLocks())
        facts.locks.push_back ({lock.scope, lock.ownerUser, lock.ownerConn, lock.mode});
    return facts;
}

bool ShellControlHost::applyCollabActionLocally (const VirodadStore::Action& action)
{
    auto* cloud = shell.findCloudProjects();
    auto* session = cloud != nullptr ? cloud->getSession() : nullptr;
    // Tested left to right, so the action reaches only an active session. False means either that
    // there was none or that the session itself returned false; nothing is dispatched to the store
    // here instead.
    return session != nullptr && session->isActive() && session->applyWithoutBroadcast (action);
}
} // namespace Virodad
