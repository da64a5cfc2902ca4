#pragma once

#include "widgets/ThemedProgressWindow.h"

#include <functional>

// A one-off job behind an open-length progress bar: `work` runs on the job's
// own thread (named after the title), `onFinished` on the message thread once
// that thread has ended. Made with new and opened at once; nobody keeps a
// pointer to it, and it deletes itself after `onFinished`.
namespace Virodad
{
class BackgroundSpinnerTask final : public ThemedProgressWindow
{
public:
    BackgroundSpinnerTask (const juce::String& title, const juce::String& status, juce::Component* parent,
                           std::function<void()> work, std::function<void (bool cancelled)> onFinished);

    void run() override;
    void finished (bool cancelled) override;

private:
    std::function<void()> work;
    std::function<void (bool)> onFinished;
};
} // namespace Virodad
