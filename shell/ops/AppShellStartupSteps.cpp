// What the user sees first after start-up: the project named on the command
// line, the shipped first song of a new version, the offer to send the
// crash report the previous run left and to open what it backed up unsaved.

#include "shell/AppShell.h"
#include "Common/ShortLivedThreads.h"
#include "app/settings/SettingsFile.h"
#include "shell/ops/ProjectStorage.h"
#include "sync/ProjectLoadRequest.h"

#include "Common/AppLog.h"
#include "app/CrashLogOffer.h"
#include "app/CrashReporter.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ops/StartupSteps.h"
#include "shell/ops/StorageSessions.h"
#include "widgets/ThemedDialog.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/state/WindowOps.h"

using Virodad::AppLog::write;

namespace
{
juce::String applicationVersion()
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    return app != nullptr ? app->getApplicationVersion() : juce::String();
}
} // namespace

// Its steps (shell/ops/AppShellStartupSteps.cpp). The project named on the
// command line, once; none of them but that one runs in test mode.
void AppShell::openRequestedProjectIfAny()
{
    if (requestedProjectFile == juce::File())
        return;
    const auto file = std::exchange (requestedProjectFile, juce::File()); // used once
    if (!file.existsAsFile())
    {
        write ("[STARTUP] requested project does not exist: " + file.getFullPathName());
        Virodad::ThemedDialog::showMessage (TRANS ("Open Project"),
                                            TRANS ("This project file could not be found:") + "\n\n" + file.getFullPathName(),
                                            this);
        return;
    }
    write ("[STARTUP] opening requested project " + file.getFullPathName());
    openProjectFile (file);
}

// Once per version key (major.minor): the shipped first song, copied into the projects folder.
void AppShell::loadFirstSongForNewVersion()
{
    if (testMode || juce::JUCEApplicationBase::getInstance() == nullptr)
        return;
    const auto key = Virodad::StartupSteps::firstSongVersionKey (applicationVersion());
    if (key.isEmpty() || key == values.firstSongLoadedForVersion)
        return;
    const auto shipped = Virodad::StartupSteps::findShippedFirstSong (Virodad::StartupSteps::firstSongSearchFolders());
    if (shipped == juce::File())
    {
        // Not remembered, so the next start looks again.
        write ("[FirstSong] no Projects/FirstSong.kelv found for version " + key + "; keeping the default project");
        return;
    }
    juce::String note;
    const auto choice = Virodad::StartupSteps::chooseFirstSongCopy (shipped, resolveProjectsFolder(), key, note);
    if (note.isNotEmpty())
        write (note);
    values.firstSongLoadedForVersion = key;
    saveSettings();
    write ("[FirstSong] first start of version " + key + ": loading " + choice.file.getFullPathName());
    if (projectLifecycle == nullptr)
        return;
    ProjectLoadRequest request;
    request.file = choice.file;
    request.resetClipboard = false;
    request.notifyOpened = false;
    request.applyLegacyTrackColors = true;
    request.adoptAsProjectFile = choice.copied; // the shipped file loaded in place gets no path
    request.fromCollaboration = false;
    projectLifecycle->startProjectLoad (std::move (request));
}

void AppShell::offerPreviousCrashReportIfAny()
{
    if (testMode)
        return;
    const auto offer = CrashReporter::findCrashLogToOffer ("Virodad", values.lastCrashReportOffered,
                                                           juce::Time::currentTimeMillis());
    if (!offer.has_value())
        return;
    const auto report = offer->log;
    values.lastCrashReportOffered = report.getFileName(); // offered once
    saveSettings();
    write ("[Crash] previous session left a crash report: " + report.getFullPathName()
           + (offer->lastBreadcrumb.isNotEmpty() ? " | last action: " + offer->lastBreadcrumb : juce::String()));
    Virodad::ThemedDialog::showOkCancel (
        TRANS ("The last session crashed"),
        Virodad::StartupSteps::crashOfferText (report, CrashReporter::crashLogFolder ("Virodad"), offer->lastBreadcrumb),
        [safe = juce::WeakReference<AppShell> (this), report] (bool send)
        {
            if (auto* shell = safe.get(); send && shell != nullptr)
                shell->sendCrashReportInBackground (report);
        },
        this, TRANS ("Send report"), TRANS ("Dismiss"));
}

// After a run that did not end cleanly: its newest backup newer than the
// project's last save is offered once, opened as a project of its own.
void ShellWindowOps::offerRecoveryOfInterruptedWork (AppShell& shell)
{
    if (shell.testMode)
        return;
    juce::Array<juce::File> roots{Virodad::ProjectStorage::defaultProjectsFolder()};
    roots.addIfNotAlreadyThere (shell.resolveProjectsFolder());
    const auto offer = Virodad::StorageSessions::findRecovery (roots);
    if (!offer.has_value())
        return;
    // Offered once: whatever the answer, those runs count as handled.
    Virodad::StorageSessions::markHandled (offer->storages);
    if (offer->backup == juce::File())
        return;
    write ("[Recovery] an earlier run did not end cleanly; its newest backup: " + offer->backup.getFullPathName()
           + (offer->projectPath.isNotEmpty() ? " (of " + offer->projectPath + ")" : juce::String()));
    Virodad::ThemedDialog::showOkCancel (
        TRANS ("Recover Unsaved Work"), Virodad::StorageSessions::recoveryQuestion (*offer),
        [safe = juce::WeakReference<AppShell> (&shell), backup = offer->backup,
         project = juce::File::isAbsolutePath (offer->projectPath) ? juce::File (offer->projectPath) : juce::File()] (bool open)
        {
            auto* shell = safe.get();
            if (!open || shell == nullptr || shell->projectLifecycle == nullptr || !backup.existsAsFile())
                return;
            write ("[Recovery] opening " + backup.getFullPathName());
            // Saved, it goes where its project is, never into the backups folder.
            shell->projectLifecycle->openAsUnsavedWork (backup, project);
        },
        &shell, TRANS ("Open Backup"), TRANS ("Not Now"));
}

void AppShell::sendCrashReportInBackground (const juce::File& report)
{
    // The thread touches no shell state; its result comes back through the
    // message loop and is dropped when the shell has gone by then.
    Virodad::ShortLivedThreads::launch (
        [safe = juce::WeakReference<AppShell> (this), report, version = applicationVersion()]
        {
            const auto result = CrashReporter::appendUploadPromptResult (report, "Virodad", version);
            juce::MessageManager::callAsync (
                [safe, report, result]
                {
                    auto* shell = safe.get();
                    if (shell == nullptr)
                        return;
                    if (result.sent)
                    {
                        write ("[Crash] report sent: " + report.getFullPathName());
                        Virodad::ThemedDialog::showMessage (TRANS ("Crash report sent"),
                                                            TRANS ("Thank you - the report was sent."), shell);
                        return;
                    }
                    write ("[Crash] report send FAILED: " + report.getFullPathName() + " | " + result.error);
                    Virodad::ThemedDialog::showMessageWithDetails (TRANS ("Crash report not sent"),
                                                                   Virodad::StartupSteps::crashNotSentText (report),
                                                                   result.error, shell);
                });
        });
}
