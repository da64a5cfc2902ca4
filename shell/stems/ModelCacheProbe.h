#pragma once

// Whether the two stem-separation models are already in the local model
// cache: the stem run time's interpreter runs a short check that looks only
// at local files and prints one marker line. A probe that does not finish in
// time is killed and counts both models as not downloaded.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Virodad
{
struct ModelCacheFlags
{
    int fast = 0, best = 0; // 1 downloaded, 0 not
    bool operator== (const ModelCacheFlags&) const = default;
};

// The first line starting "VIRODAD_MODEL_CACHE": its second and third blank-
// separated tokens; anything else gives 0 and 0.
ModelCacheFlags parseModelCacheOutput (const juce::String& output);

// Runs the check with the interpreter; blocks up to timeoutMs (run it off the
// message thread). A missing interpreter, a failed start, a time-out or a
// cancel give 0 and 0; the process is killed when it has not finished.
ModelCacheFlags probeModelCache (const juce::File& python, int timeoutMs = 15000,
                                 const std::atomic<bool>* cancel = nullptr);

// One probe on its own thread; the result is posted to the message thread.
// Hand-off: the thread owns the interpreter path and writes only its result,
// which reaches onResult through a posted call that checks `alive`. Retire
// rule: the destructor cancels (the probe kills its process) and joins, and
// clears `alive` so a result already posted is dropped.
class ModelCacheCheck
{
public:
    ModelCacheCheck (juce::File python, std::function<void (ModelCacheFlags)> onResult, int timeoutMs = 15000);
    ~ModelCacheCheck();

private:
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> cancelled{false};
    std::thread thread;
};
} // namespace Virodad
