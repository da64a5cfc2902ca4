/*
 * Builds a crash report around one real address inside this test program, passes it through
 * symboliseReport and checks line by line what came back. The address comes from functionToName
 * and the load base from mappingOf; both go into the stack frames and into the module list, so the
 * two sections agree. Frames that cannot be looked up and text outside the stack traces must keep
 * their wording.
 */
#include "app/CrashSymbolise.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace CrashReporter;

namespace
{
__attribute__ ((noinline)) int functionToName (int x)
{
    return x * 3 + 1;
}

struct Mapped
{
    juce::String path;
    std::uintptr_t base = 0;
};

Mapped mappingOf (const void* address)
{
    // The mapped files' list holds absolute paths; dladdr names the program as it was started.
    Dl_info info{};
    // The base is where the module was loaded; a run-time address minus this base is the offset
    // printed after the module's name.
    dladdr (address, &info);
    return {juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
            (std::uintptr_t) info.dli_fbase};
}

juce::String hex (std::uintptr_t value)
{
    return juce::String::toHexString ((juce::int64) value);
}
} // namespace

TEST (CrashSymbols, FramesAreNamedFromTheListedFilesAndOthersStayAsTheyWere)
{
    // Four bytes past the entry, so the expected name has to carry "+ 0x4" rather than match a
    // function's start.
    const auto address = (std::uintptr_t) &functionToName + 4;
    const auto file = mappingOf ((const void*) &functionToName);
    const auto module = juce::File (file.path).getFileName();
    const auto frame = module + "!0x" + hex (address) + " (" + module + "+0x" + hex (address - file.base) + ")";
    // The report goes in with CRLF line ends and the checks below expect LF. Its last line repeats
    // the resolvable address outside a stack trace, where it has to stay a bare number.
    const juce::String report = "=== STACK TRACE (Crashing Thread) ===\r\n"
                                "0: " + frame + "\r\n"
                                "1: 0x1234\r\n"
                                "2: libgone.so!0x7f0000001000 (libgone.so+0x1000)\r\n\r\n"
                                "=== OTHER THREADS ===\r\n\r\n=== THREAD 7 ===\r\n"
                                "0: " + frame + "\r\n\r\n"
                                "=== LOADED MODULES ===\r\n"
                                "0x" + hex (file.base) + "-0x" + hex (file.base + 0x10000000) + " " + file.path + "\r\n"
                                "0x7f0000000000-0x7f0000100000 /nonexistent/libgone.so\r\n\r\n"
                                "Not a frame: 0x" + hex (address) + "\r\n";
    const auto named = symboliseReport (report);
    const auto lines = juce::StringArray::fromLines (named);

    const auto expectedStart = "0: " + module + "!(anonymous namespace)::functionToName(int) + 0x4 (" + module + "+0x"
                               + hex (address - file.base) + ") [";
    EXPECT_TRUE (lines[1].startsWith (expectedStart)) << lines[1];
    // Only the tail of the source path is compared, as the folder before it depends on where the
    // build ran.
    EXPECT_TRUE (lines[1].contains ("/tests/app/CrashSymboliseTest.cpp:")) << lines[1];
    EXPECT_EQ (lines[2], "1: 0x1234");
    EXPECT_EQ (lines[3], "2: libgone.so!0x7f0000001000 (libgone.so+0x1000)");
    EXPECT_EQ (lines[7], "=== THREAD 7 ===");
    EXPECT_TRUE (lines[8].startsWith (expectedStart)) << lines[8];
    EXPECT_TRUE (named.contains ("\n=== LOADED MODULES ===\n0x" + hex (file.base) + "-0x" + hex (file.base + 0x10000000) + " "
                                 + file.path + "\n0x7f0000000000-0x7f0000100000 /nonexistent/libgone.so\n\n"));
    EXPECT_TRUE (named.endsWith ("Not a frame: 0x" + hex (address) + "\n"));

    // Naming twice changes nothing.
    EXPECT_EQ (symboliseReport (named), named);
}
