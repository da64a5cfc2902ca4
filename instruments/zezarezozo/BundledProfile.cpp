/*
 * Parses the embedded profile at most once per process and hands the same shared result, success
 * or failure, to later callers.
 */
#include "instruments/zezarezozo/Profile.h"

#include "resources/BinaryData.h"

#include <mutex>

namespace Virodad::ZezarEzozo
{
std::shared_ptr<const Profile> Profile::loadBundled (juce::String& error)
{
    // One cache for the process; the lock also serialises the first parse.
    static std::mutex lock;
    static std::shared_ptr<const Profile> cached;
    static juce::String cachedError;

    const std::lock_guard<std::mutex> guard (lock);
    // A failure is final too: its stored text stops another parse and comes back with a null
    // pointer.
    if (cached != nullptr || cachedError.isNotEmpty())
    {
        error = cachedError;
        return cached;
    }
    int size = 0;
    const auto* data = BinaryData::getBinaryResource ("MKS50Profile_json", size);
    if (data == nullptr || size <= 0)
    {
        cachedError = "bundled Verezureviv profile is missing from BinaryData";
        error = cachedError;
        return nullptr;
    }
    cached = parse (juce::String::fromUTF8 (data, size), error);
    // The substitute text keeps cachedError non-empty after a failure, which the early return
    // tests.
    if (cached == nullptr)
        cachedError = error.isNotEmpty() ? error : juce::String ("bundled profile failed to parse");
    error = cachedError;
    return cached;
}
} // namespace Virodad::ZezarEzozo
