// The cloud account and the shared document's fingerprint for the cloud
// commands. Saving and opening cloud projects and the collaboration session
// belong to the cloud workflows; until the shell has them the host's
// defaults answer that they are not available.

#include "cloud/CloudSamplesClient.h"
#include "cloud/collab/SharedDocHash.h"
#include "shell/AppShell.h"
#include "shell/ShellControlHost.h"

namespace Virodad
{
CloudAccountFacts ShellControlHost::getCloudAccount()
{
    auto account = shell.cloudAccount;
    if (account.sessionToken.isEmpty())
        account.sessionToken = shell.settings.cloudSessionToken;
    return account;
}

void ShellControlHost::setCloudSession (const juce::String& token, const juce::String& email)
{
    shell.cloudAccount.sessionToken = token;
    shell.cloudAccount.email = email;
    CloudSamplesClient::instance().setSessionToken (token);
    shell.browserSlot.setCloudAuthToken (token);
}

juce::String ShellControlHost::getDocumentHash()
{
    return VirodadCollab::computeSharedDocHash (shell.store.getState()).docHashText();
}
} // namespace Virodad
