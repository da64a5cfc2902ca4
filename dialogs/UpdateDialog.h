#pragma once

#include "dialogs/SoftwareUpdateChecker.h"
#include "dialogs/UpdateDownload.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Offers a newer build: release name, versions, date and notes, a link to the
// release page, the download (verified, see UpdateDownloader) and "Skip This
// Version", which keeps the start-up check quiet about that version from then on.
class UpdateDialogContent : public juce::Component
{
public:
    explicit UpdateDialogContent (SoftwareUpdateChecker::UpdateInfo info);

    static juce::String titleFor (const SoftwareUpdateChecker::UpdateInfo& info);
    // The part of an ISO 8601 date and time before its "T" (all of it when that part is empty).
    static juce::String releaseDateText (const juce::String& isoDate);

    void skipThisVersion();
    void closeDialog();
    void startDownload();

    // Where downloads go; tests point it elsewhere.
    juce::File downloadsFolder;
    Virodad::UpdateDownloader& getDownloader() noexcept { return downloader; }
    // Kept for tests: they press Download as a user would.
    juce::TextButton& downloadButtonRef() noexcept { return download; }
    const juce::Label& statusLabel() const noexcept { return status; }
    const juce::File& savedFile() const noexcept { return saved; }

    // Kept for tests: they press the buttons and read the texts.
    juce::TextButton& skipButton() noexcept { return skip; }
    juce::TextButton& closeButton() noexcept { return close; }
    const juce::Label& titleLabel() const noexcept { return title; }
    const juce::Label& versionLabel() const noexcept { return versions; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    const SoftwareUpdateChecker::UpdateInfo info;
    juce::Label title, versions, date, status;
    juce::TextEditor notes;
    juce::TextButton releasePage{juce::String::fromUTF8 ("Release Page \xe2\x86\x97")}, download{"Download"},
        skip{"Skip This Version"}, close{"Close"};
    juce::File saved;
    void downloadFinished (const Virodad::UpdateDownloadOutcome& outcome);
    double progress = 0.0;
    juce::ProgressBar progressBar{progress};
    Virodad::UpdateDownloader downloader; // last: stopped before the controls go
};

// Opens the update dialog for the record, whatever was skipped.
juce::DialogWindow* launchUpdateDialog (const SoftwareUpdateChecker::UpdateInfo& info);
// The start-up presentation: nothing (null) for a non-critical update the user skipped.
juce::DialogWindow* showUpdateDialogUnlessSkipped (const SoftwareUpdateChecker::UpdateInfo& info);
