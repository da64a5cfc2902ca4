#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// The base of background jobs that run behind a modal progress window with
// Cancel. The job's run() works on its own thread and reports through
// setProgress and setStatus; a 50 ms tick on the message thread mirrors them
// into the window, sees cancellation and, once the thread has ended, closes
// the window and calls finished(cancelled) once. The worker never touches a
// component. The job object outlives its window; finished may delete it.
namespace Virodad
{
class ProgressDialogContent;

class ThemedProgressWindow : public juce::Thread, private UiClockedTimer
{
public:
    // Hand-off between the worker, the tick and the Cancel button: progress and
    // the cancel flag are atomics, status is guarded by statusLock. The state
    // lives as long as its last holder (job or window content).
    struct SharedState
    {
        std::atomic<double> progress{0.0};
        std::atomic<bool> cancelRequested{false};
        juce::CriticalSection statusLock;
        juce::String status;
    };

    ThemedProgressWindow (const juce::String& title, const juce::String& initialStatus, juce::Component* parent);
    ~ThemedProgressWindow() override;

    // Shows the window, starts the thread and the tick. Message thread.
    void openWindow();

    // Any thread. A progress outside 0..1 (jobs use -1) shows an open-length bar.
    void setProgress (double progress);
    void setStatus (const juce::String& status);

    // Message thread, once, after the thread ended and the window closed.
    virtual void finished (bool cancelled);

    juce::DocumentWindow* getWindow() const { return window.getComponent(); }
    ProgressDialogContent* getContent() const;
    bool isCancelling() const noexcept { return cancelled; }

    // Message thread: cancels every running job and waits for its thread,
    // running meanwhile what the jobs hand over to the message thread. The
    // owner of the jobs' window calls it as it closes.
    static void cancelAndWaitForAll();

    static constexpr int tickMs = 50;
    // How long the destructor waits for each check of a thread that ignores
    // cancellation; it never gives up (the job's object must outlive run).
    static constexpr int destructorWaitMs = 10000;

private:
    void timerCallback() override;
    void closeWindow();
    void cancelAndWaitForThread();
    // Once the thread is over: the window goes and finished() runs (once).
    void endAfterThread();

    juce::String title, initialStatus;
    juce::Component* parent;
    std::shared_ptr<SharedState> state;
    juce::Component::SafePointer<juce::DocumentWindow> window;
    juce::Component::SafePointer<juce::Component> content;
    bool hadWindow = false;
    bool cancelled = false;
};

// One window's content: status line, progress bar and Cancel.
class ProgressDialogContent : public juce::Component
{
public:
    ProgressDialogContent (const juce::String& status, std::shared_ptr<std::atomic<bool>> cancelFlag);
    ~ProgressDialogContent() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    void showCancelling();

    double progress = 0.0;
    juce::Label statusLabel;
    juce::ProgressBar bar{progress};
    juce::TextButton cancelButton{"Cancel"};

private:
    std::shared_ptr<std::atomic<bool>> cancelFlag;
};
} // namespace Virodad
