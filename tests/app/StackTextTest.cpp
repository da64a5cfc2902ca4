#include "app/StackText.h"

#include "platform/StackCapture.h"
#include "platform/UnloadedModules.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
#if defined(__x86_64__)
// A thread that waits inside code written at run time, in memory that no file
// backs: its unwound stack reaches that code and can go no further.
TEST (StackText, AThreadInGeneratedCodeEndsItsWalkThereWithTheLine)
{
    // loop: mov rax, [rdi]; test rax, rax; jz loop; ret
    const unsigned char code[] = {0x48, 0x8b, 0x07, 0x48, 0x85, 0xc0, 0x74, 0xf8, 0xc3};
    void* page = mmap (nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE (page, MAP_FAILED);
    std::memcpy (page, code, sizeof (code));
    const auto spin = reinterpret_cast<void (*) (volatile long*)> (page);
    volatile long release = 0;
    std::atomic<int> spinner{0};
    std::thread waiting ([&] {
        spinner = Virodad::Platform::currentThreadId();
        spin (&release);
    });
    while (spinner == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for (std::chrono::milliseconds (20)); // well inside the loop

    bool captured = false;
    const auto text = CrashReporter::captureOtherThreadStacks (0, captured);
    release = 1;
    waiting.join();
    munmap (page, 4096);

    ASSERT_TRUE (captured);
    const auto heading = "=== THREAD " + juce::String (spinner.load()) + " ===";
    ASSERT_TRUE (text.contains (heading)) << text;
    // The thread's lines run to the blank line before the next thread or the count.
    const auto section = text.fromFirstOccurrenceOf (heading + "\n", false, false).upToFirstOccurrenceOf ("\n\n", false, false);
    const auto lines = juce::StringArray::fromLines (section.trim());
    ASSERT_GE (lines.size(), 2) << section;
    EXPECT_EQ (lines[lines.size() - 1], "(walk stopped at dynamically-generated code)") << section;
    // The address that stopped it is the last frame, with no module.
    const auto last = lines[lines.size() - 2];
    const auto address = last.fromFirstOccurrenceOf ("0x", false, false).getHexValue64();
    EXPECT_TRUE (last.fromFirstOccurrenceOf (": ", false, false).startsWith ("0x")) << last;
    EXPECT_GE (address, (juce::int64) (std::uintptr_t) page) << last;
    EXPECT_LT (address, (juce::int64) (std::uintptr_t) page + (juce::int64) sizeof (code)) << last;

    // Other threads' walks reach no generated code and end without the line.
    EXPECT_EQ (text.indexOf ("(walk stopped"), text.lastIndexOf ("(walk stopped")) << text;
}
#endif

// A thread waiting deep in a recursion lists only its newest 32 addresses.
__attribute__ ((noinline)) int recurseThenWait (int depth, std::atomic<bool>& ready, std::atomic<bool>& release)
{
    volatile int frame[4] = {depth, 0, 0, 0}; // a real frame per level, not a loop
    if (depth > 0)
        frame[1] = recurseThenWait (depth - 1, ready, release);
    else
    {
        ready = true;
        while (!release)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return frame[0] + frame[1];
}

TEST (StackText, AnotherThreadsStackListsAtMostThirtyTwoFrames)
{
    std::atomic<bool> ready{false}, release{false};
    std::atomic<int> id{0};
    volatile int sink = 0;
    std::thread deep ([&] {
        id = Virodad::Platform::currentThreadId();
        sink = recurseThenWait (80, ready, release);
    });
    while (!ready)
        std::this_thread::yield();

    bool captured = false;
    const auto text = CrashReporter::captureOtherThreadStacks (0, captured);
    release = true;
    deep.join();

    ASSERT_TRUE (captured);
    const auto heading = "=== THREAD " + juce::String (id.load()) + " ===";
    ASSERT_TRUE (text.contains (heading)) << text;
    const auto section = text.fromFirstOccurrenceOf (heading + "\n", false, false).upToFirstOccurrenceOf ("\n\n", false, false);
    const auto lines = juce::StringArray::fromLines (section.trim());
    EXPECT_EQ (lines.size(), 32) << section;
    EXPECT_TRUE (lines[31].startsWith ("31: ")) << section;
}

// A frame in a file that was mapped and then unloaded is named by where that file was.
TEST (StackText, AFrameInAnUnloadedModuleNamesItAsUnloaded)
{
    const auto file = juce::File::createTempFile (".so").getSiblingFile ("GoneModule.so");
    ASSERT_TRUE (file.replaceWithData (std::string (8192, 'x').data(), 8192));
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (fd, 0);
    void* view = mmap (nullptr, 8192, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close (fd);
    ASSERT_NE (view, MAP_FAILED);
    void* inside = static_cast<char*> (view) + 0x123;
    Virodad::Platform::recordModuleUnload (inside);
    munmap (view, 8192);
    file.deleteFile();

    void* const frames[] = {inside};
    const auto line = CrashReporter::formatStackFrames (frames, 1);
    EXPECT_TRUE (line.startsWith ("0: 0x" + juce::String::toHexString ((juce::int64) (std::uintptr_t) inside))) << line;
    EXPECT_TRUE (line.contains (" (unloaded GoneModule.so+0x123)")) << line;
}

TEST (StackText, FramesUpToTheFirstOutsideEveryMappedFile)
{
    void* inProgram = reinterpret_cast<void*> (&CrashReporter::formatStackFrames);
    void* const frames[] = {inProgram, inProgram, (void*) 0x10, inProgram};
    bool stopped = false;
    EXPECT_EQ (Virodad::Platform::framesBeforeGeneratedCode (frames, 4, stopped), 3);
    EXPECT_TRUE (stopped);
    EXPECT_EQ (Virodad::Platform::framesBeforeGeneratedCode (frames, 2, stopped), 2);
    EXPECT_FALSE (stopped);
}
} // namespace
