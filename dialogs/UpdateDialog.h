#pragma once

#include "dialogs/SoftwareUpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Offers a newer build: release name, versions, date and notes, a link to the
// release page, and "Skip This Version", which keeps the start-up check quiet
// about that version from then on.
class UpdateDialogContent : public juce::Component
{
public:
    explicit UpdateDialogContent (SoftwareUpdateChecker::UpdateInfo info);

    static juce::String titleFor (const SoftwareUpdateChecker::UpdateInfo& info);
    // The part of an ISO 8601 date and time before its "T" (all of it when that part is empty).
    static juce::String releaseDateText (const juce::String& isoDate);

    void skipThisVersion();
    void closeDialog();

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
    juce::TextButton releasePage{juce::String::fromUTF8 ("Release Page \xe2\x86\x97")}, skip{"Skip This Version"},
        close{"Close"};
    double progress = 0.0;
    juce::ProgressBar progressBar{progress};
};

// Opens the update dialog for the record, whatever was skipped.
juce::DialogWindow* launchUpdateDialog (const SoftwareUpdateChecker::UpdateInfo& info);
// The start-up presentation: nothing (null) for a non-critical update the user skipped.
juce::DialogWindow* showUpdateAvailableDialog (const SoftwareUpdateChecker::UpdateInfo& info);
