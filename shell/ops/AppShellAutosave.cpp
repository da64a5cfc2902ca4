// Backups of a project with unsaved changes at the chosen interval, written
// off the message thread (AutosaveBackups), and the clock task that asks.

#include "shell/AppShell.h"
#include "shell/state/StatusLineState.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/AutosaveState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "sync/StateStoreProjectPersistence.h"
#include "shell/ops/AutosaveBackups.h"

#include "Common/AppLog.h"
#include "widgets/ThemedDialog.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/TakeRecorder.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <utility>

// The autosave's outcomes, which only this file reports.
namespace
{
// Incomplete on purpose: the tag is only a template argument. Sitting in an unnamed namespace, it
// makes this specialisation of AppShell::Steps distinct from those that other source files declare
// with tags of their own.
struct AutosaveTag;
}
template <>
struct AppShell::Steps<AutosaveTag>
{
    // Tells the user of a failed background backup, once per run of failures.
    static void autosaveFailed (AppShell& shell, const juce::String& error);
    static void autosaveSucceeded (AppShell& shell);
};

// Backups at the chosen interval (shell/ops/AppShellAutosave.cpp): the clock
// task's check, and one backup (in the background, or written at once).
void AppShell::checkAutosaveDue()
{
    // A backup begun now would report back into a shell that is closing down.
    if (shuttingDown)
        return;
    const auto now = juce::Time::currentTimeMillis();
    // The decision rests on four values: the interval from the settings, the unsaved-changes flag,
    // the time of the last autosave and the present time.
    switch (Virodad::AutosaveBackups::checkDue (Virodad::AutosaveBackups::intervalMinutes (values.backupInterval),
                                                store.getState().isDirty, autosaveState->lastAutosaveMs, now))
    {
    case Virodad::AutosaveBackups::Due::no: return;
    // Nothing is written here. Only the reference time is set, so the next checks measure from
    // this moment.
    case Virodad::AutosaveBackups::Due::startClock: autosaveState->lastAutosaveMs = now; return;
    case Virodad::AutosaveBackups::Due::now: autosaveProjectToBackup (true); return;
    }
}

// The result means different things in the two modes. With background true it only says whether a
// run was started, and its outcome arrives later in the callback. With background false the file
// has been written when true comes back.
bool AppShell::autosaveProjectToBackup (bool background)
{
    const auto& state = store.getState();
    // Only the clock's request is refused for an unchanged project; a backup asked for directly is
    // written even when nothing is unsaved.
    if (background && !state.isDirty)
        return false;
    if (!ensureProjectStorage())
    {
        // The last autosave time stays: the clock task tries again at its next run.
        const juce::String text = "Could not prepare project backup folder.";
        // A background failure is logged each time but goes through autosaveFailed, which limits
        // the dialogs. The direct request shows its dialog every time, as the caller is waiting
        // for an answer.
        if (background)
        {
            Virodad::AppLog::write ("[Autosave] " + text);
            Steps<AutosaveTag>::autosaveFailed (*this, text);
        }
        else
            Virodad::ThemedDialog::showMessage ("Autosave Error", text, nullptr);
        return false;
    }
    const auto folder = getBackupsFolder();
    // Taken once for both modes, so a background backup is named after the moment it was asked for
    // and not after the moment its writing ends.
    const auto stamp = Virodad::AutosaveBackups::stampFor (juce::Time::getCurrentTime());

    if (!background)
    {
        if (!folder.isDirectory() && !folder.createDirectory())
        {
            Virodad::ThemedDialog::showMessage ("Autosave Error",
                                                "Could not create Backups folder:\n" + folder.getFullPathName(), nullptr);
            return false;
        }
        // The stamp alone may already be in use in the folder, so the final name is settled
        // against what is there.
        const auto target = Virodad::AutosaveBackups::uniqueTarget (folder, stamp);
        const auto saved = VirodadStore::StateStoreProjectPersistence::saveProject (target, state, engine, nullptr);
        if (saved.failed())
        {
            Virodad::ThemedDialog::showMessage ("Autosave Error", saved.getErrorMessage(), nullptr);
            return false;
        }
        // Reached only after a successful save. A failed direct backup leaves the earlier time in
        // place and so does not postpone the clock task's next one.
        autosaveState->lastAutosaveMs = juce::Time::currentTimeMillis();
        statusLine->statusLabel.setText ("Autosaved: " + target.getFileName(), juce::dontSendNotification);
        Virodad::AppLog::write ("Autosaved backup: " + target.getFullPathName());
        return true;
    }

    // One background run at a time. Leaving here before lastAutosaveMs is touched keeps the backup
    // due, so a later check asks again.
    if (autosaveState->autosave.isRunning())
        return false;
    Virodad::AutosaveBackups::Snapshot snapshot;
    snapshot.state = state;
    // Plugin data comes from the live engine, so it is gathered here, before the work leaves the
    // message thread; the run itself gets only the snapshot.
    snapshot.pluginEntries = VirodadStore::StateStoreProjectPersistence::capturePluginEntries (state, engine);
    snapshot.folder = folder;
    snapshot.stamp = stamp;
    // Set before the outcome is known, unlike in the direct mode. Checks made while the run is
    // under way measure from its start, and a failed run keeps this time too.
    autosaveState->lastAutosaveMs = juce::Time::currentTimeMillis();
    // The completion is dropped with the backups object, which the shell owns.
    auto& autosave = autosaveState->autosave;
    // The snapshot is moved from here and must not be read after this call.
    return autosave.start (std::move (snapshot),
                           [this] (const Virodad::AutosaveBackups::Outcome& outcome)
                           {
                               using Kind = Virodad::AutosaveBackups::Outcome::Kind;
                               if (outcome.kind == Kind::written)
                               {
                                   Virodad::AppLog::write ("Autosaved backup: " + outcome.target.getFullPathName());
                                   Steps<AutosaveTag>::autosaveSucceeded (*this);
                               }
                               else if (outcome.kind == Kind::failed)
                               {
                                   Virodad::AppLog::write ("[Autosave] Failed: " + outcome.error);
                                   Steps<AutosaveTag>::autosaveFailed (*this, outcome.error);
                               }
                           });
}

void AppShell::Steps<AutosaveTag>::autosaveFailed (AppShell& shell, const juce::String& error)
{
    // The exchange comes first, so the failure counts as told even when shutdown suppresses the
    // dialog. For the outcomes failed, failed, written, failed, the dialog appears for the first
    // and the fourth.
    if (std::exchange (shell.autosaveState->autosaveFailureTold, true) || shell.shuttingDown)
        return;
    Virodad::ThemedDialog::showMessage (
        "Autosave Failed",
        "The automatic backup of the project could not be written:\n\n" + error
            + "\n\nUntil this is mended nothing is backed up; save the project to keep your work. "
              "This is not shown again until a backup succeeds.",
        &shell);
}

// Clearing the flag lets the next failure be shown again.
void AppShell::Steps<AutosaveTag>::autosaveSucceeded (AppShell& shell)
{ shell.autosaveState->autosaveFailureTold = false; }

Virodad::AutosaveBackups& AppShell::getAutosaveBackups() noexcept { return autosaveState->autosave; }

juce::int64 AppShell::getLastAutosaveMs() const noexcept { return autosaveState->lastAutosaveMs; }
