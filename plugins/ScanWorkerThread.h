#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The plug-in scan's worker thread: runs one function, the scan's body.
class ScanWorkerThread : public juce::Thread
{
public:
    explicit ScanWorkerThread (std::function<void()> body)
        : juce::Thread ("Virodad plugin scan"), work (std::move (body))
    {
    }

    ~ScanWorkerThread() override
    {
        stopThread (-1);
        work = nullptr;
    }

    void run() override
    {
        if (work)
            work();
    }

private:
    std::function<void()> work;
};
