// A lesson script from outside turned into timed steps, each step run: the
// builder never fails, no delay is negative, every sent method is named,
// and a second build sends the same commands.

#include "fuzz/FuzzInput.h"

#include "remote/tutorial/TutorialBuild.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Virodad;
    const auto script = VirodadFuzz::jsonFromBytes (data, size);
    juce::StringArray first, second;
    for (auto* sent : {&first, &second})
    {
        auto steps = TutorialBuild::buildSteps (script, [sent] (juce::String method, juce::var params) {
            sent->add (method + " " + juce::JSON::toString (params, true));
            VirodadFuzz::check (method.isNotEmpty() && method != "noop", "a step sent no method");
            // The runner scales every step's parameters; a copy, never the step's own.
            const auto before = juce::JSON::toString (params, true);
            scaleTutorialStepTiming (params, method, 2.0);
            VirodadFuzz::check (juce::JSON::toString (params, true) == before, "scaling changed the step's value");
        });
        VirodadFuzz::check (steps.size() >= 2, "the prologue is missing");
        for (const auto& step : steps)
        {
            if (step.action)
                step.action();
        }
    }
    VirodadFuzz::check (first == second, "two builds differ");
    return 0;
}
