#include "app/StackText.h"

#include "platform/StackCapture.h"

#include <cxxabi.h>
#include <dlfcn.h>

namespace CrashReporter
{
juce::String formatStackFrames (void* const* frames, int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
    {
        const auto address = (std::uintptr_t) frames[i];
        text << i << ": ";
        Dl_info info{};
        const bool known = dladdr (frames[i], &info) != 0 && info.dli_fname != nullptr;
        const auto module = known ? juce::File (juce::String::fromUTF8 (info.dli_fname)).getFileName() : juce::String();
        if (known)
            text << module << "!";
        if (known && info.dli_sname != nullptr)
        {
            int status = 0;
            char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
            text << (status == 0 && demangled != nullptr ? demangled : info.dli_sname);
            std::free (demangled);
            const auto displacement = address - (std::uintptr_t) info.dli_saddr;
            if (displacement != 0)
                text << " + 0x" << juce::String::toHexString ((juce::int64) displacement);
        }
        else
        {
            text << "0x" << juce::String::toHexString ((juce::int64) address);
        }
        if (known && address >= (std::uintptr_t) info.dli_fbase)
            text << " (" << module << "+0x" << juce::String::toHexString ((juce::int64) (address - (std::uintptr_t) info.dli_fbase))
                 << ")";
        text << "\n";
    }
    return text;
}

juce::String captureOtherThreadStacks (int skipThreadId, bool& captured)
{
    Virodad::Platform::prepareStackCapture();
    std::vector<Virodad::Platform::ThreadStack> stacks (256);
    bool busy = false;
    const int n = Virodad::Platform::captureOtherThreadStacks (skipThreadId, stacks.data(), (int) stacks.size(), busy);
    juce::String text;
    captured = !busy;
    if (busy)
        return {};
    for (int i = 0; i < n; ++i)
    {
        text << "\n=== THREAD " << stacks[(size_t) i].threadId << " ===\n";
        text << (stacks[(size_t) i].count == 0 ? juce::String ("(No stack frames captured)\n")
                                               : formatStackFrames (stacks[(size_t) i].frames, stacks[(size_t) i].count));
    }
    text << (n > 0 ? "\n(" + juce::String (n) + " other thread(s) captured)\n" : juce::String ("(No other threads found)\n"));
    return text;
}
} // namespace CrashReporter
