/*
 * Runs a short Python script in a child process and turns its marker line into two flags.
 * ModelCacheCheck does this on a worker thread and posts the flags to the message thread, with one
 * atomic to stop the probe and another, shared with the posted call, to drop a late result.
 */
#include "shell/stems/ModelCacheProbe.h"

#include <juce_events/juce_events.h>

namespace Virodad
{
namespace
{
// Looks for each model's description file and every weight file it lists in
// the packages' local cache; never downloads.
const char* const probeProgram = R"PY(
import sys
def cached(name):
    try:
        from pathlib import Path
        import torch.hub, yaml
        hub = Path(torch.hub.get_dir()) / "checkpoints"
        import demucs, os
        remote = Path(demucs.__file__).parent / "remote"
        desc = remote / (name + ".yaml")
        if not desc.exists():
            return 0
        spec = yaml.safe_load(desc.read_text())
        sigs = spec.get("models", []) if isinstance(spec, dict) else []
        files = list(hub.glob("*.th"))
        for sig in sigs:
            if not any(f.name.startswith(str(sig)) for f in files):
                return 0
        return 1 if sigs else 0
    except Exception:
        return 0
print("VIRODAD_MODEL_CACHE %d %d" % (cached("htdemucs"), cached("htdemucs_ft")))
sys.stdout.flush()
)PY";

// Text that is not a number reads as 0, so it counts as not downloaded.
int flagOf (const juce::String& token) { return token.getIntValue() == 1 ? 1 : 0; }
} // namespace

ModelCacheFlags parseModelCacheOutput (const juce::String& output)
{
    juce::StringArray lines;
    lines.addLines (output);
    for (const auto& line : lines)
        if (line.startsWith ("VIRODAD_MODEL_CACHE"))
        {
            // "VIRODAD_MODEL_CACHE 1 0" splits into three tokens and gives fast 1, best 0. Lines
            // printed before the marker are skipped.
            juce::StringArray tokens;
            tokens.addTokens (line, " ", {});
            tokens.removeEmptyStrings();
            if (tokens.size() >= 3)
                return {flagOf (tokens[1]), flagOf (tokens[2])};
            // A marker line with too few tokens ends the search; later lines are not tried.
            return {};
        }
    return {};
}

ModelCacheFlags probeModelCache (const juce::File& python, int timeoutMs, const std::atomic<bool>* cancel)
{
    if (! python.existsAsFile())
        return {};
    juce::ChildProcess process;
    if (! process.start (juce::StringArray{python.getFullPathName(), "-c", probeProgram}, juce::ChildProcess::wantStdOut))
        return {};
    // The marker line is short: it fits the pipe, so waiting first cannot stall the child.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // Waits in 50 ms slices so that a cancel or the deadline is noticed within about one slice.
    while (! process.waitForProcessToFinish (50))
        if ((cancel != nullptr && cancel->load()) || juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            process.kill();
            return {};
        }
    return parseModelCacheOutput (process.readAllProcessOutput());
}

ModelCacheCheck::ModelCacheCheck (juce::File python, std::function<void (ModelCacheFlags)> onResult, int timeoutMs)
{
    // Started in the constructor body, once the members it uses exist. The token copy keeps the
    // alive flag valid after this object is gone.
    thread = std::thread (
        [this, python, onResult = std::move (onResult), timeoutMs, token = alive]
        {
            const auto flags = probeModelCache (python, timeoutMs, &cancelled);
            if (cancelled.load())
                return;
            // The posted call captures no this pointer, because it may run after destruction.
            juce::MessageManager::callAsync (
                [token, onResult, flags]
                {
                    if (token->load() && onResult)
                        onResult (flags);
                });
        });
}

ModelCacheCheck::~ModelCacheCheck()
{
    // Clearing alive drops a result already queued; setting cancelled ends the wait loop early,
    // which keeps the join short. The join must finish before the members go, as the thread reads
    // cancelled through this.
    alive->store (false);
    cancelled.store (true);
    if (thread.joinable())
        thread.join();
}
} // namespace Virodad
