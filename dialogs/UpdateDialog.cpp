/*
 * Shows one update record in a dialog and drives its download. The constructor adds just the rows
 * the record has data for and grows the height to match, and resized later reads each control's
 * visibility to decide which rows to lay out. The download button leads to startDownload, which
 * hands the address, hash and folder to the downloader; progress and the outcome come back on the
 * message thread and change the progress bar, the status line and the button. Once a file is
 * saved, the same button shows it in its folder. The free functions at the end open the dialog,
 * with or without asking first whether the version was skipped.
 */
#include "dialogs/UpdateDialog.h"

#include "dialogs/DialogLaunch.h"
#include "platform/DesktopOpen.h"
#include "platform/ExclusiveFile.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

namespace
{
// Closes the dialog window around the content with result 0. Content that sits in no DialogWindow
// is left as it is, so the button handlers also work on a bare component.
void endEnclosingDialog (juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

// The release page comes from the server: only web addresses are handed to the browser.
bool isWebAddress (const juce::String& url)
{
    // The case of the scheme does not matter. With another scheme, or none, a click on the release
    // page button does nothing.
    return url.startsWithIgnoreCase ("https://") || url.startsWithIgnoreCase ("http://");
}
} // namespace

// The record is moved into the const member first, so everything below reads info and not the
// emptied parameter.
UpdateDialogContent::UpdateDialogContent (SoftwareUpdateChecker::UpdateInfo record) : info (std::move (record))
{
    const auto& palette = ThemePalette::instance();
    title.setText (info.releaseName.isNotEmpty() ? info.releaseName
                                                 : "New Version " + info.latestVersion + " Available",
                   juce::dontSendNotification);
    title.setFont (juce::Font (17.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, palette.dialog.titleText);
    addAndMakeVisible (title);

    versions.setText ("Current: " + info.currentVersion + juce::String::fromUTF8 ("    \xe2\x86\x92    New: ")
                          + info.latestVersion,
                      juce::dontSendNotification);
    versions.setFont (juce::Font (13.0f));
    versions.setColour (juce::Label::textColourId, palette.dialog.titleText);
    addAndMakeVisible (versions);

    // 168 is what the fixed rows need: margins 32, title 34, versions 28, progress bar 24, status
    // 28 and buttons 22. Each optional row adds its height plus its gap of 8, as resized takes
    // them: 28 for the date, 128 for the notes, 28 for the release page. With all three the dialog
    // is 352 high.
    int height = 168;
    if (info.releaseDate.isNotEmpty())
    {
        date.setText ("Released: " + releaseDateText (info.releaseDate), juce::dontSendNotification);
        date.setFont (juce::Font (13.0f));
        date.setColour (juce::Label::textColourId, palette.dialog.subduedText);
        addAndMakeVisible (date);
        height += 28;
    }
    if (info.releaseNotes.isNotEmpty())
    {
        notes.setMultiLine (true, true);
        notes.setReadOnly (true);
        notes.setScrollbarsShown (true);
        notes.setFont (juce::Font (13.0f));
        notes.setColour (juce::TextEditor::backgroundColourId, palette.dialog.inputBg);
        notes.setColour (juce::TextEditor::outlineColourId, palette.combo.outline);
        notes.setColour (juce::TextEditor::textColourId, palette.dialog.titleText);
        notes.setText (info.releaseNotes, false);
        addAndMakeVisible (notes);
        height += 128;
    }
    if (info.releasePageUrl.isNotEmpty())
    {
        releasePage.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        releasePage.setColour (juce::TextButton::textColourOffId, palette.accent.primary);
        // Captures a copy of the address, so the handler needs nothing from the dialog.
        releasePage.onClick = [url = info.releasePageUrl]
        {
            if (isWebAddress (url))
                Virodad::Platform::openWithDesktop (url); // as one argument: the address came from a server
        };
        addAndMakeVisible (releasePage);
        height += 28;
    }

    // The download's progress and status; hidden until a download runs.
    addChildComponent (progressBar);
    status.setFont (juce::Font (12.0f));
    status.setColour (juce::Label::textColourId, palette.dialog.subduedText);
    addChildComponent (status);

    // Read when a download starts, so a folder assigned after construction still takes effect.
    downloadsFolder = Virodad::Platform::userDownloadsFolder();
    // Without a download address the button is never added; it stays invisible and resized gives
    // it no space.
    if (info.downloadUrl.isNotEmpty())
    {
        Virodad::ThemedDialog::styleSecondaryButton (download);
        download.onClick = [this] { startDownload(); };
        addAndMakeVisible (download);
    }
    Virodad::ThemedDialog::styleProgressBar (progressBar);

    skip.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    skip.setColour (juce::TextButton::textColourOffId, palette.dialog.subduedText);
    skip.onClick = [this] { skipThisVersion(); };
    addAndMakeVisible (skip);
    Virodad::ThemedDialog::stylePrimaryButton (close);
    close.onClick = [this] { closeDialog(); };
    addAndMakeVisible (close);

    // Must follow the rows above: resized runs from here and looks at which controls are visible.
    setSize (480, height);
}

juce::String UpdateDialogContent::titleFor (const SoftwareUpdateChecker::UpdateInfo& info)
{
    return info.isCritical ? "Required Update Available" : "Update Available";
}

juce::String UpdateDialogContent::releaseDateText (const juce::String& isoDate)
{
    // Text without a "T" comes back whole. Text that starts with "T" gives an empty day, and the
    // line below then shows the full input.
    const auto day = isoDate.upToFirstOccurrenceOf ("T", false, false);
    return day.isNotEmpty() ? day : isoDate;
}

void UpdateDialogContent::skipThisVersion()
{
    // The folder is created first, because the file cannot be written into one that does not
    // exist. The file holds just the version, so skipping another one replaces the earlier choice.
    const auto file = skippedVersionFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText (info.latestVersion);
    endEnclosingDialog (*this);
}

void UpdateDialogContent::closeDialog()
{
    // Only raises a flag, so closing does not wait here; the transfer notices it between two
    // reads.
    downloader.cancel();
    endEnclosingDialog (*this);
}

// One button, three cases: after a save it reveals the file, during a transfer it does nothing,
// and otherwise it starts or retries the download.
void UpdateDialogContent::startDownload()
{
    if (saved != juce::File())
    {
        // Shows the folder in the file browser; the file itself is never opened.
        saved.revealToUser();
        return;
    }
    if (downloader.isRunning())
        return;
    download.setEnabled (false);
    download.setButtonText ("Downloading...");
    // A value outside 0 to 1 makes juce::ProgressBar show activity without a percentage. The bar
    // holds a reference to progress, so assigning the variable is enough to update it.
    progress = -1.0;
    progressBar.setVisible (true);
    status.setText ("Connecting...", juce::dontSendNotification);
    status.setVisible (true);
    downloader.start (
        info.downloadUrl, info.downloadSha256, downloadsFolder,
        [this] (double fraction, const juce::String& text)
        {
            progress = fraction;
            status.setText (text, juce::dontSendNotification);
        },
        [this] (const Virodad::UpdateDownloadOutcome& outcome) { downloadFinished (outcome); });
}

// Sets the controls for the next click. A refused address keeps the button disabled, since the
// same address would be refused again; the other results enable it.
void UpdateDialogContent::downloadFinished (const Virodad::UpdateDownloadOutcome& outcome)
{
    using R = Virodad::UpdateDownloadResult;
    status.setText (Virodad::downloadResultText (outcome.result, outcome.file), juce::dontSendNotification);
    status.setVisible (true);
    download.setEnabled (outcome.result != R::insecureAddress);
    if (outcome.result == R::saved)
    {
        // From now on startDownload takes its first branch and reveals this file, which is why the
        // button text changes too.
        saved = outcome.file;
        progress = 1.0;
        download.setButtonText ("Open Downloads Folder");
        return;
    }
    progressBar.setVisible (false);
    download.setButtonText (outcome.result == R::cancelled ? "Download" : "Retry");
}

void UpdateDialogContent::resized()
{
    auto area = getLocalBounds().reduced (16);
    // Cuts a row and the gap below it off the top, each limited to the height that is left, so
    // rows that no longer fit become empty.
    const auto row = [&area] (int height, int gap)
    {
        auto r = area.removeFromTop (juce::jmin (height, area.getHeight()));
        area.removeFromTop (juce::jmin (gap, area.getHeight()));
        return r;
    };
    title.setBounds (row (26, 8));
    versions.setBounds (row (20, 8));
    if (date.isVisible())
        date.setBounds (row (20, 8));
    if (notes.isVisible())
        notes.setBounds (row (120, 8));
    if (releasePage.isVisible())
        releasePage.setBounds (row (20, 8).withWidth (juce::jmin (160, area.getWidth())));
    // The bar and the status keep their rows while hidden, so nothing moves when a download
    // starts.
    progressBar.setBounds (row (20, 4));
    status.setBounds (row (20, 8));
    auto buttons = row (22, 0);
    skip.setBounds (buttons.removeFromLeft (juce::jmin (130, buttons.getWidth())));
    // Close is taken from the right edge first, so the download button lands to its left. Of 448
    // units the three buttons and the gap use 398.
    close.setBounds (buttons.removeFromRight (juce::jmin (80, buttons.getWidth())));
    if (download.isVisible())
    {
        buttons.removeFromRight (juce::jmin (8, buttons.getWidth()));
        download.setBounds (buttons.removeFromRight (juce::jmin (180, buttons.getWidth())));
    }
}

void UpdateDialogContent::paint (juce::Graphics& g) { g.fillAll (ThemePalette::instance().dialog.background); }

juce::DialogWindow* launchUpdateDialog (const SoftwareUpdateChecker::UpdateInfo& info)
{
    return Virodad::launchThemedDialog (std::make_unique<UpdateDialogContent> (info),
                                        UpdateDialogContent::titleFor (info), false, nullptr);
}

juce::DialogWindow* showUpdateDialogUnlessSkipped (const SoftwareUpdateChecker::UpdateInfo& info)
{
    if (isUpdateSkipped (info))
        return nullptr;
    return launchUpdateDialog (info);
}
