// Projects of other applications: DAWproject and Reaper files imported as a
// new native project that then opens, and the project exported as one
// ".dawproject" archive. The converters run behind a spinner window; their
// results reach the message thread after the job's thread has ended.

#include "shell/AppShell.h"
#include "shell/state/StatusLineState.h"
#include "shell/ops/ProjectImportKind.h"
#include "app/settings/SettingsFile.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ProjectLifecycleController.h"

#include "Common/AppLog.h"
#include "Common/TrackColourThemes.h"
#include "interchange/dawproject/DawProjectExport.h"
#include "interchange/dawproject/DawProjectImport.h"
#include "interchange/rpp/ReaperImport.h"
#include "shell/ops/ProjectInterchangeTexts.h"
#include "sync/StateStoreProjectPersistence.h"
#include "widgets/BackgroundSpinnerTask.h"
#include "widgets/ThemedDialog.h"
#include "shell/state/DialogOps.h"

// The project import's own steps, which only this file calls.
namespace
{
struct InterchangeTag;
}
template <>
struct AppShell::Steps<InterchangeTag>
{
    static void browseAndImportProject (AppShell& shell, ProjectImportKind kind);
};

namespace
{
// Filled by the job's thread, read by the completion once that thread has
// ended: the window's tick orders the two, so no lock guards it.
struct ConverterOutcome
{
    bool success = false;
    juce::String projectFile;
    juce::StringArray warnings;
    juce::String errorMessage;
};

struct ImportTexts
{
    const char* title;
    const char* question;
    const char* pattern;
    const char* fallbackError;
    const char* logHeading;
};

const ImportTexts& textsFor (AppShell::ProjectImportKind kind)
{
    static const ImportTexts dawProject{"Import DAW Project",
                                        "Importing a .dawproject opens it as a new project. Any unsaved changes will be lost.",
                                        "*.dawproject", "Could not import the .dawproject file.",
                                        "dawproject import warnings:\n"};
    static const ImportTexts reaper{"Import Reaper Project",
                                    "Importing a .rpp opens it as a new project. Any unsaved changes will be lost.", "*.rpp",
                                    "Could not import the .rpp file.", "Reaper import warnings:\n"};
    return kind == AppShell::ProjectImportKind::reaper ? reaper : dawProject;
}

constexpr int openOneFile = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
} // namespace

// Keeps `chooser` as the shell's current one, sets the open flag and
// launches it; `chosen` gets the result (empty when cancelled) after the
// flag is cleared, only while the shell lives.
void ShellDialogOps::launchShellFileChooser (AppShell& shell, std::unique_ptr<juce::FileChooser> chooser, int flags,
                                            std::function<void (const juce::File&)> chosen)
{
    shell.fileChooser = std::move (chooser);
    shell.nativeDialogOpen = true;
    auto done = [safe = juce::WeakReference<AppShell> (&shell), chosen] (const juce::File& result)
    {
        if (safe == nullptr)
            return;
        ShellDialogOps::setFileChooserOpen (*safe, false);
        chosen (result);
    };
    // The project's dialogs run every chooser of the shell, so a test answers them in one place.
    if (shell.projectLifecycle != nullptr && shell.projectLifecycle->dialogs.runChooser)
        shell.projectLifecycle->dialogs.runChooser (*shell.fileChooser, flags, std::move (done));
    else
        shell.fileChooser->launchAsync (flags, [done] (const juce::FileChooser& fc) { done (fc.getResult()); });
}

// Sets or clears the open-chooser flag; on closing, the main window comes
// to the front with the keys home, as the dialog does not give them back.
void ShellDialogOps::setFileChooserOpen (AppShell& shell, bool open)
{
    shell.nativeDialogOpen = open;
    if (open || shell.shuttingDown)
        return;
    auto* window = shell.getTopLevelComponent();
    if (window == nullptr || !window->isOnDesktop() || !window->isVisible())
        return;
    window->toFront (true);
    shell.handleMainWindowActiveChanged (true);
}

namespace
{
// Shown with details (a hook reads title and text in tests).
void showShellMessageWithDetails (AppShell& shell, const juce::String& title, const juce::String& text,
                                  const juce::String& details)
{
    if (shell.shellMessageHook)
        shell.shellMessageHook (title, text);
    else
        Virodad::ThemedDialog::showMessageWithDetails (title, text, details, &shell);
}
} // namespace

void AppShell::browseAndImportDawproject() { Steps<InterchangeTag>::browseAndImportProject (*this, ProjectImportKind::dawProject); }

void AppShell::browseAndImportReaper() { Steps<InterchangeTag>::browseAndImportProject (*this, ProjectImportKind::reaper); }

void AppShell::Steps<InterchangeTag>::browseAndImportProject (AppShell& shell, ProjectImportKind kind)
{
    const auto& texts = textsFor (kind);
    // The question runs its answer through the cloud-save guard.
    shell.confirmDiscardUnsavedChanges (texts.title, texts.question, [&shell, kind]
    {
        const auto& t = textsFor (kind);
        ShellDialogOps::launchShellFileChooser (shell, std::make_unique<juce::FileChooser> (t.title, juce::File(), t.pattern, true),
                                                openOneFile, [&shell, kind] (const juce::File& f) { shell.completeProjectImportChoice (kind, f); });
    });
}

// Projects of other applications in and out (shell/ops/AppShellInterchange.cpp):
// the commands ask, open their chooser and hand the chosen file to the
// completions, which run the converter behind a progress window.
void AppShell::completeProjectImportChoice (ProjectImportKind kind, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    const auto destination = resolveProjectsFolder();
    auto outcome = std::make_shared<ConverterOutcome>();
    auto work = [kind, chosen, destination, outcome]
    {
        if (kind == ProjectImportKind::reaper)
        {
            auto r = Virodad::importReaperProject (chosen, destination);
            *outcome = {r.ok, r.projectFile.getFullPathName(), std::move (r.warnings), std::move (r.error)};
        }
        else
        {
            auto r = Virodad::importDawProject (chosen, destination);
            *outcome = {r.ok, std::move (r.projectFile), std::move (r.warnings), std::move (r.error)};
        }
    };
    auto done = [safe = juce::WeakReference<AppShell> (this), kind, outcome] (bool cancelled)
    {
        if (cancelled || safe == nullptr || safe->shuttingDown)
            return;
        const auto& texts = textsFor (kind);
        if (!outcome->success)
        {
            ShellDialogOps::showShellMessage (*safe, "Import Failed",
                                              outcome->errorMessage.isNotEmpty() ? outcome->errorMessage : juce::String (texts.fallbackError));
            return;
        }
        const auto& warnings = outcome->warnings;
        if (!warnings.isEmpty())
            Virodad::AppLog::write (texts.logHeading + warnings.joinIntoString ("\n"));
        if (safe->projectLifecycle != nullptr)
        {
            auto request = Virodad::ProjectLifecycleController::openRequestFor (juce::File (outcome->projectFile));
            request.resetClipboard = false;
            safe->projectLifecycle->startProjectLoad (std::move (request));
        }
        if (!warnings.isEmpty())
            showShellMessageWithDetails (*safe, "Import Notes",
                                         kind == ProjectImportKind::reaper ? Virodad::reaperImportNotes (warnings.size())
                                                                           : Virodad::dawProjectImportNotes (warnings),
                                         warnings.joinIntoString ("\n"));
    };
    new Virodad::BackgroundSpinnerTask (textsFor (kind).title, "Importing project...", this, std::move (work), std::move (done));
}

juce::File AppShell::defaultDawProjectExportFile() const
{
    const auto current = projectLifecycle != nullptr ? projectLifecycle->getCurrentProjectFile() : juce::File();
    auto base = juce::File::createLegalFileName (defaultExportBaseName());
    if (base.isEmpty())
        base = "project";
    auto folder = current != juce::File() ? current.getParentDirectory() : resolveProjectsFolder();
    if (!folder.isDirectory())
        folder.createDirectory();
    return folder.getChildFile (base + ".dawproject");
}

void AppShell::browseAndExportDawproject()
{
    ShellDialogOps::launchShellFileChooser (*this, std::make_unique<juce::FileChooser> ("Export DAW Project", defaultDawProjectExportFile(),
                                                                 "*.dawproject", true),
                            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                            [this] (const juce::File& f) { completeDawProjectExportChoice (f); });
}

void AppShell::completeDawProjectExportChoice (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    const auto target = chosen.hasFileExtension (".dawproject") ? chosen : chosen.withFileExtension (".dawproject");
    // The copies the job reads; the hosted plug-ins' states are read here, on the message thread.
    auto state = std::make_shared<const VirodadStore::AppState> (store.getState());
    std::vector<juce::uint32> palette;
    for (const auto& c : Virodad::trackColorThemeColours (values.trackMixerColorTheme))
        palette.push_back (c.getARGB());
    auto plugins = VirodadStore::StateStoreProjectPersistence::capturePluginEntries (*state, engine);
    auto outcome = std::make_shared<ConverterOutcome>();
    auto work = [state, palette, target, plugins, outcome]
    {
        auto r = Virodad::exportDawProject (*state, palette, target, plugins);
        *outcome = {r.ok, {}, std::move (r.warnings), std::move (r.error)};
    };
    auto done = [safe = juce::WeakReference<AppShell> (this), target, outcome] (bool cancelled)
    {
        if (cancelled || safe == nullptr || safe->shuttingDown)
            return;
        if (!outcome->success)
        {
            ShellDialogOps::showShellMessage (*safe, "Export Failed", outcome->errorMessage.isNotEmpty() ? outcome->errorMessage
                                                                                         : juce::String ("Could not export the project."));
            return;
        }
        const auto& warnings = outcome->warnings;
        if (!warnings.isEmpty())
            Virodad::AppLog::write ("dawproject export warnings:\n" + warnings.joinIntoString ("\n"));
        safe->statusLine->statusLabel.setText ("Exported: " + target.getFileName(), juce::dontSendNotification);
        if (!warnings.isEmpty())
            showShellMessageWithDetails (*safe, "Export Notes", Virodad::dawProjectExportNotes (warnings.size()),
                                         warnings.joinIntoString ("\n"));
    };
    new Virodad::BackgroundSpinnerTask ("Export DAW Project", "Exporting project...", this, std::move (work), std::move (done));
}
