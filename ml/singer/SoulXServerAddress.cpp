#include "ml/singer/SoulXServerAddress.h"

#include <mutex>

namespace Virodad
{
namespace
{
struct ServerAddress
{
    std::mutex mutex;
    juce::String text;
};

ServerAddress& serverAddress()
{
    static ServerAddress address;
    return address;
}
} // namespace

void setSoulXServerAddress (const juce::String& address)
{
    auto normalised = address.trim();
    while (normalised.endsWithChar ('/'))
        normalised = normalised.dropLastCharacters (1);
    auto& a = serverAddress();
    const std::lock_guard<std::mutex> lock (a.mutex);
    a.text = normalised;
}

// Only tests call it: the address is stored and cleared, never read.
juce::String soulXServerAddress()
{
    auto& a = serverAddress();
    const std::lock_guard<std::mutex> lock (a.mutex);
    return a.text;
}
} // namespace Virodad
