#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

namespace Virodad
{
// A thread-pool job that runs one function once; the function gets the job
// so that it can ask `shouldExit()` between its steps.
class FunctionPoolJob : public juce::ThreadPoolJob
{
public:
    FunctionPoolJob (const juce::String& name, std::function<void (juce::ThreadPoolJob&)> work)
        : juce::ThreadPoolJob (name), fn (std::move (work))
    {
    }

    JobStatus runJob() override
    {
        fn (*this);
        return jobHasFinished;
    }

private:
    std::function<void (juce::ThreadPoolJob&)> fn;
};
} // namespace Virodad
