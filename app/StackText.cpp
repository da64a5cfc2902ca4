#include "app/StackText.h"

#include "platform/ModuleSymbols.h"
#include "platform/StackCapture.h"
#include "platform/UnloadedModules.h"

#include <dlfcn.h>
#include <set>

namespace CrashReporter
{
juce::String formatStackFrames (void* const* frames, int count)
{
    // This process is alive and outside any signal handler: its files are named here directly.
    Virodad::Platform::ModuleSymbols symbols;
    std::set<std::uintptr_t> added;
    juce::String text;
    for (int i = 0; i < count; ++i)
    {
        const auto address = (std::uintptr_t) frames[i];
        text << i << ": ";
        Dl_info info{};
        const bool known = dladdr (frames[i], &info) != 0 && info.dli_fname != nullptr;
        const auto module = known ? juce::File (juce::String::fromUTF8 (info.dli_fname)).getFileName() : juce::String();
        // The program itself may be named as it was started (a relative path).
        if (known && added.insert ((std::uintptr_t) info.dli_fbase).second)
            symbols.addModule (info.dli_fname[0] == '/'
                                   ? juce::String::fromUTF8 (info.dli_fname)
                                   : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                               (std::uint64_t) info.dli_fbase);
        const auto symbol = known ? symbols.lookUp (address, i > 0) : Virodad::Platform::SymbolAt();
        if (known)
            text << module << "!";
        if (symbol.found)
        {
            text << symbol.function;
            if (symbol.offset != 0)
                text << " + 0x" << juce::String::toHexString ((juce::int64) symbol.offset);
        }
        else if (known && info.dli_sname != nullptr)
        {
            text << Virodad::Platform::demangle (info.dli_sname);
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
        else if (const auto gone = Virodad::Platform::findUnloadedModule (address); !known && gone.found)
            text << " (unloaded " << juce::File (juce::String::fromUTF8 (gone.path)).getFileName() << "+0x"
                 << juce::String::toHexString ((juce::int64) (address - gone.start)) << ")";
        if (symbol.sourceFile.isNotEmpty())
            text << " [" << symbol.sourceFile << ":" << symbol.line << "]";
        text << "\n";
    }
    return text;
}

juce::String captureOtherThreadStacks (int skipThreadId, bool& captured)
{
    Virodad::Platform::prepareStackCapture();
    std::vector<Virodad::Platform::ThreadStack> stacks (256);
    bool busy = false;
    int listError = 0;
    const int n = Virodad::Platform::captureOtherThreadStacks (skipThreadId, stacks.data(), (int) stacks.size(), busy,
                                                               listError);
    juce::String text;
    captured = !busy;
    if (busy)
        return {};
    if (listError != 0)
        return "Failed to create thread snapshot. Error: " + juce::String (listError) + "\n";
    for (int i = 0; i < n; ++i)
    {
        text << "\n=== THREAD " << stacks[(size_t) i].threadId << " ===\n";
        const auto& stack = stacks[(size_t) i];
        bool stopped = false;
        const int listed = Virodad::Platform::framesBeforeGeneratedCode (stack.frames, stack.count, stopped);
        text << (stack.count == 0 ? juce::String ("(No stack frames captured)\n") : formatStackFrames (stack.frames, listed));
        if (stopped)
            text << "(walk stopped at dynamically-generated code)\n";
    }
    text << (n > 0 ? "\n(" + juce::String (n) + " other thread(s) captured)\n" : juce::String ("(No other threads found)\n"));
    return text;
}
} // namespace CrashReporter
