// Update-check replies: whatever the bytes, reading them finishes, and only a
// JSON object can say that an update is available.

#include "fuzz/FuzzInput.h"

#include "dialogs/SoftwareUpdateChecker.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto body = VirodadFuzz::textFromBytes (data, size);
    SoftwareUpdateChecker::UpdateInfo info;
    SoftwareUpdateChecker::readReply (body, info);
    if (!juce::JSON::parse (body).isObject())
        VirodadFuzz::check (!info.updateAvailable && info.latestVersion.isEmpty(), "a non-object reads nothing");
    return 0;
}
