#pragma once

#include "instruments/InternalInstrumentProcessor.h"

#include <atomic>
#include <memory>

// What a panel or pop-up keeps of an engine: the raw pointer and a copy of the
// engine's alive flag, tested before every access (message thread).
template <typename Engine> struct InstrumentEngineRef
{
    Engine* engine = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;

    // The engine while it exists, else null.
    Engine* get() const noexcept { return engine != nullptr && alive != nullptr && alive->load() ? engine : nullptr; }
};

template <typename Engine> InstrumentEngineRef<Engine> makeInstrumentEngineRef (Engine* engine)
{
    if (engine == nullptr)
        return {};
    return {engine, engine->getAliveFlag()};
}
