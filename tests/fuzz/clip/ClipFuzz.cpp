// Clip JSON, as the project file, the action documents and clip drag and drop
// carry it: the clip reader, its lyric groups and clip automation, and the
// writer over what was read, whose output must read back to the same clip.

#include "fuzz/FuzzInput.h"

#include "store/json/AutomationLaneJson.h"
#include "store/json/ContentJson.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace VirodadStore;

    const auto clip = contentStateFromVar (VirodadFuzz::jsonFromBytes (data, size));
    automationLanesFromVar (clip.clipAutomationData);

    const auto written = contentStateToVar (clip);
    const auto again = contentStateToVar (contentStateFromVar (written));
    VirodadFuzz::check (juce::JSON::toString (again) == juce::JSON::toString (written),
                        "a written clip reads back to the same clip");
    return 0;
}
