#pragma once

#include "fixtures/clap/TestClapProbe.h"

#include <juce_core/juce_core.h>

#include <dlfcn.h>

namespace VirodadTest
{
inline juce::File testClapFile (const char* name)
{
    return juce::File (VIRODAD_TEST_PLUGIN_DIR).getChildFile ("clap").getChildFile (juce::String (name) + ".clap");
}

// Keeps a test module mapped and gives its probe; the module's statics then
// outlive the host's own loads and unloads of it.
class ProbeHandle
{
public:
    explicit ProbeHandle (const juce::File& file)
    {
        handle = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            if (auto* get = reinterpret_cast<TestClapProbe* (*)()> (dlsym (handle, "virodad_test_clap_probe")))
                probe = get();
    }
    ~ProbeHandle()
    {
        if (handle != nullptr)
            dlclose (handle);
    }
    ProbeHandle (const ProbeHandle&) = delete;
    ProbeHandle& operator= (const ProbeHandle&) = delete;

    TestClapProbe* operator->() const { return probe; }
    TestClapProbe* get() const { return probe; }

private:
    void* handle = nullptr;
    TestClapProbe* probe = nullptr;
};
} // namespace VirodadTest
