#pragma once

// The dialogs of the crash-report process: the crash dialog (what happened,
// the report's summary, "Send crash report", "Copy to clipboard", "Close"),
// the contact dialog (an optional e-mail address, "Send report", "Back") and
// the upload's outcome. Shown by a process of their own, started with the
// crash log, because nothing may be shown from the crashed one. Message thread.

#include "app/CrashUpload.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace CrashReporter
{
// A task-dialog-like window: title, main instruction, content, optional
// details behind "Show details", footer and a row of buttons.
class TaskDialogWindow final : public juce::DocumentWindow
{
public:
    struct Button
    {
        int id;
        juce::String caption;
    };
    struct Setup
    {
        enum class Icon
        {
            none,
            information,
            error
        };
        juce::String title, mainInstruction, content, expandedInformation, footer;
        Icon icon = Icon::none;
        std::vector<Button> buttons;
        int defaultButton = 0;
    };

    // onButton gets the id; it returns true to keep the window open (a copy button).
    TaskDialogWindow (const Setup& setup, std::function<bool (int)> onButton);
    ~TaskDialogWindow() override;

    juce::TextButton* findButton (int id) const;
    void closeButtonPressed() override;

private:
    class Content;
    Content* content = nullptr;
};

// "Your email address (optional)." with its field, "Send report" and "Back".
class ContactDialogWindow final : public juce::DocumentWindow
{
public:
    // onDone gets true and the address for "Send report", false for "Back" (also Escape and the close box).
    ContactDialogWindow (const juce::String& title, std::function<void (bool, juce::String)> onDone);
    ~ContactDialogWindow() override;

    // Kept for tests: they type an address as a user would.
    juce::TextEditor& addressField();
    juce::TextButton& sendButton();
    juce::TextButton& backButton();
    void setSending (bool sending);
    void closeButtonPressed() override;

private:
    class Content;
    Content* content = nullptr;
};

// The crash dialog's whole course, from the crash dialog to the notification
// record. Uploads run on a thread of their own; the answer comes back here.
class CrashDialogFlow
{
public:
    struct Setup
    {
        juce::String report; // the full report, as in the log
        juce::File logFile;  // may not exist
        juce::String applicationName, applicationVersion;
    };

    CrashDialogFlow (Setup setup, std::function<void()> onFinished);
    ~CrashDialogFlow();

    void start();
    bool isFinished() const noexcept { return finished; }

    // The window on screen now, for tests and screenshots.
    juce::Component* currentWindow() const;

    enum ids
    {
        sendId = 1001,
        copyId = 1002,
        closeId = 8,
        copyDetailsId = 2001
    };

private:
    void showCrashDialog();
    bool onCrashDialogButton (int id);
    void showContactDialog();
    void startUpload (const juce::String& address);
    void uploadFinished (const UploadResult& result);
    void finish (bool sendOffered, bool reportSent);
    juce::String title() const;

    Setup setup;
    std::function<void()> onFinished;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<juce::Thread> uploader;
    juce::String resultText;
    bool lastSent = false, finished = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace CrashReporter
