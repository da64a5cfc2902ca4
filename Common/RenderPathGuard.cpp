/*
 * Tracks how deeply each thread is nested in render and transport-mutation scopes, and logs calls
 * made in the wrong state. The scope classes raise a depth when built and lower it when destroyed;
 * the two warn functions read those depths, add to process-wide atomic counters and log until a
 * cap is reached. Enter and leave must be paired on one thread, since a depth is visible only to
 * the thread that changed it.
 */
#include "Common/RenderPathGuard.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace Virodad
{
namespace
{
// A depth rather than a flag, so scopes can nest: after two enters and one leave it is 1, and the
// thread still counts as rendering.
thread_local int renderPathDepth = 0;
thread_local int transportMutationDepth = 0;
std::atomic<long long> renderPathWarnings { 0 };
std::atomic<long long> transportMutationWarnings { 0 };
std::atomic<bool> transportMutationStrict { false };

constexpr long long maxRenderPathLines = 8;
constexpr long long maxTransportMutationLines = 16;

juce::String nameOrUnnamed (const char* name)
{
    return name != nullptr ? juce::String (juce::CharPointer_UTF8 (name)) : juce::String ("<unnamed>");
}
} // namespace

RenderPathScope::RenderPathScope() noexcept { enterRenderPath(); }
RenderPathScope::~RenderPathScope() noexcept { leaveRenderPath(); }

TransportMutationScope::TransportMutationScope() noexcept { enterTransportMutationScope(); }
TransportMutationScope::~TransportMutationScope() noexcept { leaveTransportMutationScope(); }

void enterRenderPath() noexcept { ++renderPathDepth; }
void leaveRenderPath() noexcept { --renderPathDepth; }
bool isOnRenderPath() noexcept { return renderPathDepth > 0; }

void warnIfOnRenderPath (const char* qualifiedName)
{
    if (renderPathDepth <= 0)
        return;

    // fetch_add returns the old value, so n is unique to this call even when threads race: the
    // eighth gets 8 and is logged, the ninth is only counted.
    const auto n = renderPathWarnings.fetch_add (1) + 1;
    if (n > maxRenderPathLines)
        return;

    juce::Logger::writeToLog ("[RT-SANITY] non-realtime-safe API entered on the realtime render path: "
                              + nameOrUnnamed (qualifiedName));
}

void enterTransportMutationScope() noexcept { ++transportMutationDepth; }
void leaveTransportMutationScope() noexcept { --transportMutationDepth; }

void warnIfTransportMutationUnsanctioned (const char* qualifiedName)
{
    if (transportMutationDepth >= 1 || isOnRenderPath())
        return;

    // Looking without creating keeps this check from bringing a message manager into being.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
        return;

    const auto n = transportMutationWarnings.fetch_add (1) + 1;
    if (n > maxTransportMutationLines)
        return;

    juce::Logger::writeToLog ("[ENGINE-MUTATION] transport mutator called outside the sanctioned channels "
                              "(store-apply pipeline / TransportCoordinator) (GUI bypass #"
                              + juce::String (n) + "): " + nameOrUnnamed (qualifiedName));
}

void setTransportMutationStrict (bool strict) noexcept { transportMutationStrict = strict; }
bool isTransportMutationStrict() noexcept { return transportMutationStrict; }

long long renderPathWarningCount() noexcept { return renderPathWarnings.load(); }
long long transportMutationWarningCount() noexcept { return transportMutationWarnings.load(); }
} // namespace Virodad
