// The question asked before another project replaces one whose "Save to
// Cloud" has not been confirmed yet. Message thread.

#include "shell/AppShell.h"

#include "widgets/ThemedDialog.h"

// While a "Save to Cloud" upload is still unconfirmed (the cloud session
// answers; no session: never), asks before the continuation runs; else
// runs it at once (shell/ops/AppShellCloudSaveGuard.cpp).
void AppShell::guardUnconfirmedCloudSave (std::function<void()> continuation)
{
    if (!continuation)
        return;
    if (!isCloudSaveUnconfirmed || !isCloudSaveUnconfirmed())
    {
        continuation();
        return;
    }
    Virodad::ThemedDialog::showOkCancel (
        juce::translate ("Save still uploading"),
        juce::translate ("Your last \"Save to Cloud\" hasn't finished uploading yet. Opening another project now may "
                         "discard it.\n\nOpen anyway?"),
        [safe = juce::WeakReference<AppShell> (this), continuation] (bool openAnyway)
        {
            // After the dialog has closed, so the load never runs inside its callback.
            if (openAnyway && safe != nullptr && !safe->shuttingDown)
                safe->runAfterDialogDismissal ([safe, continuation]
                                               {
                                                   if (!safe->shuttingDown)
                                                       continuation();
                                               });
        },
        this, juce::translate ("Open anyway"), juce::translate ("Wait"));
}
