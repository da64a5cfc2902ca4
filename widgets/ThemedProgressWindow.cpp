/*
 * Runs a job on its own thread behind a window with a status line, a progress bar and a Cancel
 * button. openWindow() starts window, thread and timer; the worker writes progress and status into
 * a shared state, and the timer copies them into the controls on the message thread. In the other
 * direction the timer turns a press on Cancel or a closed window into an exit request. When the
 * thread has stopped, endAfterThread() closes the window and calls finished(), which may delete
 * the job. cancelAndWaitForAll() drives live jobs to the same end without waiting for a tick.
 */
#include "widgets/ThemedProgressWindow.h"

#include "Common/AppLog.h"
#include "Common/MessageThreadHandover.h"
#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedDialogStyles.h"

#include <algorithm>
#include <vector>

namespace Virodad
{
namespace
{
const char* const cancellingText = "Cancelling...";

// Every job between its construction and its destruction. Message thread only.
std::vector<ThemedProgressWindow*>& liveJobs()
{
    static std::vector<ThemedProgressWindow*> jobs;
    return jobs;
}
} // namespace

ProgressDialogContent::ProgressDialogContent (const juce::String& status,
                                              std::shared_ptr<std::atomic<bool>> flag)
    : cancelFlag (std::move (flag))
{
    statusLabel.setText (status, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, ThemePalette::instance().dialog.titleText);
    statusLabel.setFont (13.0f);
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    ThemedDialog::styleProgressBar (bar);
    cancelButton.setLookAndFeel (&ThemedControls::InstrumentButtonLF::instance());
    cancelButton.onClick = [this]
    {
        // The thread is not signalled here; timerCallback() reads the flag at its next tick and
        // does that. Without a flag the button only changes what is shown.
        if (cancelFlag != nullptr)
            cancelFlag->store (true);
        showCancelling();
    };
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (bar);
    addAndMakeVisible (cancelButton);
    setSize (420, 114);
}

// The looks are shared instances, so the controls let go of them before they are destroyed.
ProgressDialogContent::~ProgressDialogContent()
{
    cancelButton.setLookAndFeel (nullptr);
    bar.setLookAndFeel (nullptr);
}

// May run twice for one cancellation, from the button and then from the timer; the second call
// changes nothing.
void ProgressDialogContent::showCancelling()
{
    cancelButton.setEnabled (false);
    statusLabel.setText (cancellingText, juce::dontSendNotification);
}

// Of the area above the button row, status, gap and bar take 20, 10 and 20 px. The minimums keep
// each from taking more than is left.
void ProgressDialogContent::resized()
{
    auto area = ThemedDialog::layoutButtonRow (getLocalBounds().reduced (16), cancelButton);
    statusLabel.setBounds (area.removeFromTop (juce::jmin (20, area.getHeight())));
    area.removeFromTop (juce::jmin (10, area.getHeight()));
    bar.setBounds (area.removeFromTop (juce::jmin (20, area.getHeight())));
}

void ProgressDialogContent::paint (juce::Graphics& g)
{
    ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

ThemedProgressWindow::ThemedProgressWindow (const juce::String& windowTitle, const juce::String& status,
                                            juce::Component* parentComponent)
    : juce::Thread (windowTitle), UiClockedTimer (nullptr, UiClockedTimer::free), title (windowTitle),
      initialStatus (status), parent (parentComponent), state (std::make_shared<SharedState>())
{
    // Needs no lock, because the thread does not exist yet.
    state->status = status;
    liveJobs().push_back (this);
}

// Stopping the timer first also keeps endAfterThread() from acting, so finished() is not called
// for a job destroyed while running. Members of a derived class are already gone here, so a run()
// that uses them must have ended before.
ThemedProgressWindow::~ThemedProgressWindow()
{
    stopTimer();
    cancelAndWaitForThread();
    closeWindow();
    auto& jobs = liveJobs();
    jobs.erase (std::remove (jobs.begin(), jobs.end(), this), jobs.end());
}

void ThemedProgressWindow::cancelAndWaitForThread()
{
    if (!isThreadRunning())
        return;
    // Only a request: run() has to poll threadShouldExit() and return by itself.
    signalThreadShouldExit();
    // run() still executes on this object: destroying it now would pull the
    // job out from under its thread, so keep waiting, with a log line per
    // wait that ran out. The thread may wait for this thread meanwhile (a
    // render gives the engine back there), which is served here.
    while (!waitServingMessageThreadHandovers ([this] { return !isThreadRunning(); }, destructorWaitMs))
        AppLog::write ("[Progress] job \"" + title + "\" ignores cancellation; still waiting for its thread");
}

void ThemedProgressWindow::cancelAndWaitForAll()
{
    // A copy, because finished() may delete a job, and the destructor erases that job from the
    // live list during the loop.
    const auto jobs = liveJobs();
    // All jobs are asked to stop before any is waited for, so they wind down side by side: three
    // jobs that need 2 s each take about 2 s, not 6.
    for (auto* job : jobs)
        if (job->isThreadRunning())
        {
            // Set here because no tick will do it; finished() then receives true.
            job->cancelled = true;
            job->signalThreadShouldExit();
        }
    for (auto* job : jobs)
        job->cancelAndWaitForThread();
    // Their timers will not tick again when the message loop is ending: finish
    // each now, or a job that deletes itself in finished() is never freed.
    for (auto* job : jobs)
        job->endAfterThread();
}

// A running timer marks a job that was opened and not yet finished, so finished() is called at
// most once per openWindow().
void ThemedProgressWindow::endAfterThread()
{
    if (isThreadRunning() || !isTimerRunning())
        return;
    stopTimer();
    const bool wasCancelled = cancelled;
    closeWindow();
    // Must stay the last statement, since an override may delete the job.
    finished (wasCancelled);
}

ProgressDialogContent* ThemedProgressWindow::getContent() const
{
    return dynamic_cast<ProgressDialogContent*> (content.getComponent());
}

void ThemedProgressWindow::openWindow()
{
    // The content shares ownership of the whole state through its cancel flag.
    std::shared_ptr<std::atomic<bool>> cancelFlag (state, &state->cancelRequested);
    auto made = std::make_unique<ProgressDialogContent> (initialStatus, std::move (cancelFlag));
    auto* madeContent = made.get();
    auto* launched = ThemedDialog::launchWindow (std::move (made), title, false, parent, 28);
    window = launched;
    // When no window could be launched the content pointer is not kept, and the job runs without a
    // display.
    content = launched != nullptr ? madeContent : nullptr;
    // Lets timerCallback() tell a window that was closed from one that never existed; only the
    // first counts as cancelling.
    hadWindow = launched != nullptr;
    startThread();
    startTimer (tickMs);
}

void ThemedProgressWindow::setProgress (double progress)
{
    state->progress.store (progress);
}

void ThemedProgressWindow::setStatus (const juce::String& status)
{
    // The worker writes the string while the timer reads it, and a juce::String cannot be replaced
    // atomically like the progress value. Texts that follow each other between two ticks are lost
    // except the last.
    const juce::ScopedLock lock (state->statusLock);
    state->status = status;
}

// By default nothing happens and the job stays allocated; deleting it is left to an override or
// its owner.
void ThemedProgressWindow::finished (bool) {}

void ThemedProgressWindow::closeWindow()
{
    if (auto* w = window.getComponent())
        w->setVisible (false); // dismisses the modal state, which deletes the window
    // Forgetting both pointers makes a second call harmless, such as the destructor's after
    // endAfterThread().
    window = nullptr;
    content = nullptr;
}

void ThemedProgressWindow::timerCallback()
{
    auto* shown = getContent();
    const bool windowGone = hadWindow && (window == nullptr || !window->isVisible());
    // Entered once per job, as cancelled is then set. It comes before endAfterThread(), so a
    // Cancel noticed in the tick that also finds the thread stopped is still reported as
    // cancelled.
    if (!cancelled && (windowGone || state->cancelRequested.load()))
    {
        cancelled = true;
        signalThreadShouldExit();
        if (shown != nullptr)
            shown->showCancelling();
    }
    if (shown != nullptr)
    {
        shown->progress = state->progress.load();
        shown->bar.repaint();
    }
    // Skipped after cancelling, or the worker's next status would replace the cancelling text. An
    // empty status leaves the previous one standing.
    if (!cancelled && shown != nullptr)
    {
        const juce::ScopedLock lock (state->statusLock);
        if (state->status.isNotEmpty() && state->status != shown->statusLabel.getText())
            shown->statusLabel.setText (state->status, juce::dontSendNotification);
    }
    // Last, because the job may no longer exist when this returns.
    endAfterThread();
}
} // namespace Virodad
