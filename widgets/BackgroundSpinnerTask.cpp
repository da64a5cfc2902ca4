/*
 * Passes a caller's two functions to the progress window's hooks, either of which may be empty.
 */
#include "widgets/BackgroundSpinnerTask.h"

namespace Virodad
{
BackgroundSpinnerTask::BackgroundSpinnerTask (const juce::String& title, const juce::String& status,
                                              juce::Component* parent, std::function<void()> w,
                                              std::function<void (bool)> f)
    : ThemedProgressWindow (title, status, parent), work (std::move (w)), onFinished (std::move (f))
{
    // Comes after both functions are stored, because run and finished read them.
    openWindow();
}

void BackgroundSpinnerTask::run()
{
    setProgress (-1.0);
    if (work)
        work();
}

void BackgroundSpinnerTask::finished (bool cancelled)
{
    if (onFinished)
        onFinished (cancelled);
    // Must stay last: no member may be touched after it.
    delete this;
}
} // namespace Virodad
