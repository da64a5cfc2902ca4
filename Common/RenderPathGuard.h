#pragma once

// Diagnostics for threads that render audio and for the sanctioned ways of
// changing the transport. Both guards only report; they never refuse a call.

namespace Virodad
{
// Marks the calling thread as rendering audio while it lives.
class RenderPathScope
{
public:
    RenderPathScope() noexcept;
    ~RenderPathScope() noexcept;

    RenderPathScope (const RenderPathScope&) = delete;
    RenderPathScope& operator= (const RenderPathScope&) = delete;
};

// Marks a sanctioned transport change (store-apply pipeline, transport coordinator).
class TransportMutationScope
{
public:
    TransportMutationScope() noexcept;
    ~TransportMutationScope() noexcept;

    TransportMutationScope (const TransportMutationScope&) = delete;
    TransportMutationScope& operator= (const TransportMutationScope&) = delete;
};

void enterRenderPath() noexcept;
void leaveRenderPath() noexcept;
bool isOnRenderPath() noexcept;

// Called first by every message-thread-only operation, with its qualified name
// (may be null). Logs the first 8 violations of a run.
void warnIfOnRenderPath (const char* qualifiedName);

void enterTransportMutationScope() noexcept;
void leaveTransportMutationScope() noexcept;

// Called first by the engine's transport mutators. Logs the first 16
// unsanctioned calls made on the message thread.
void warnIfTransportMutationUnsanctioned (const char* qualifiedName);

void setTransportMutationStrict (bool strict) noexcept;
bool isTransportMutationStrict() noexcept;

// Violations counted so far in this run (never reset).
long long renderPathWarningCount() noexcept;
long long transportMutationWarningCount() noexcept;
} // namespace Virodad
