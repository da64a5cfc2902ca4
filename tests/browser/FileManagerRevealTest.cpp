// "Show in OS" outside the browser's menus: the address handed to the desktop's
// file-manager call, the order of the programs tried, and that the caller
// never waits for an answer.

#include "browser/FileManagerReveal.h"
#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

namespace
{
namespace Reveal = Virodad::FileManagerReveal;

// Gives each test a real folder, since show treats a folder and a file differently.
class FileManagerReveal : public ::testing::Test
{
protected:
    juce::TemporaryFile temp;
    juce::File folder;

    void SetUp() override
    {
        folder = temp.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (FileManagerReveal, TheAddressEncodesEveryByteAShellOrTheBusToolCouldRead)
{
    // The comma matters most to dbus-send, which splits an array argument at commas: unescaped,
    // "a,b.wav" would arrive as two addresses. Escaping works on UTF-8 bytes, so the one accented
    // letter becomes %C3%A9, while the tilde, underscore, hyphen and dot stay as they are.
    const struct
    {
        const char* name;
        const char* encoded;
    } cases[] = {{"Kick 01.wav", "Kick%2001.wav"},
                 {"a,b.wav", "a%2Cb.wav"},
                 {"q\"x'$(rm);.wav", "q%22x%27%24%28rm%29%3B.wav"},
                 {"Bass~_-.flac", "Bass~_-.flac"},
                 {"caf\xc3\xa9.wav", "caf%C3%A9.wav"}};
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (juce::String::fromUTF8 (c.name));
        const auto uri = Reveal::fileUri (file);
        EXPECT_TRUE (uri.startsWith ("file:///")) << uri;
        EXPECT_TRUE (uri.endsWith (juce::String ("/") + c.encoded)) << uri;
        EXPECT_FALSE (uri.containsAnyOf (" ,\"'$;()")) << uri;
        // Decoding must give back the exact path, which rules out an escape that loses or doubles
        // a character.
        EXPECT_EQ (juce::URL::removeEscapeChars (uri.fromFirstOccurrenceOf ("file://", false, false)),
                   file.getFullPathName());
        const auto call = Reveal::showItemsCall (file);
        EXPECT_EQ (call[0], "dbus-send");
        EXPECT_TRUE (call.contains ("--dest=org.freedesktop.FileManager1"));
        EXPECT_TRUE (call.contains ("org.freedesktop.FileManager1.ShowItems"));
        EXPECT_TRUE (call.contains ("array:string:" + uri)) << "the address is one argument";
    }
}

// A file goes to the file manager's call on the worker while the caller goes
// on; only when the call fails does the file's folder open, on the message thread.
TEST_F (FileManagerReveal, AFileIsSelectedByTheBusCallAndItsFolderOpensOnlyWhenTheCallFails)
{
    const auto file = folder.getChildFile ("Snare.wav");
    ASSERT_TRUE (file.replaceWithText ("x"));
    // Only 0 counts as success; the other two values stand for a failed call and must both open
    // the folder.
    for (const int answer : {0, 1, -1})
    {
        // Holds the fake call open until the test signals, so the state during an unanswered call
        // can be checked. The time limit in the wait keeps a failed test from blocking the worker
        // for good.
        juce::WaitableEvent letGo;
        std::atomic<int> calls{0};
        // Starts as true, so only a call made on another thread can turn it false.
        std::atomic<bool> onMessageThread{true};
        std::mutex m;
        juce::StringArray called;
        juce::StringArray opened;
        const auto run = [&] (const juce::StringArray& args, int)
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            {
                // The list is written on the worker and read by the test. The opened list needs no
                // lock, because the open callback is expected on the message thread, where the
                // test runs too.
                std::lock_guard<std::mutex> lock (m);
                called = args;
            }
            // Counted last, after the thread and the arguments are stored, so both are ready once
            // the test sees the count.
            ++calls;
            letGo.wait (5000);
            return answer;
        };
        const auto open = [&] (const juce::String& what)
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            opened.add (what);
        };
        Reveal::show (file, run, open);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return calls.load() == 1; }, 3000)) << answer;
        EXPECT_FALSE (onMessageThread.load()) << "the call waits on the worker";
        EXPECT_TRUE (opened.isEmpty()) << "nothing opens while the call is unanswered";
        letGo.signal();
        // A failure is passed back to the message thread, so the loop must run before the folder
        // can open.
        VirodadTest::pumpMessages (100);
        {
            std::lock_guard<std::mutex> lock (m);
            EXPECT_TRUE (called.contains ("array:string:" + Reveal::fileUri (file))) << answer;
        }
        if (answer == 0)
            EXPECT_TRUE (opened.isEmpty());
        else
            EXPECT_EQ (opened, juce::StringArray (folder.getFullPathName())) << answer;
    }
}

TEST_F (FileManagerReveal, AFolderOpensAtOnceWithoutTheBusCall)
{
    std::atomic<int> calls{0};
    juce::StringArray opened;
    Reveal::show (folder, [&] (const juce::StringArray&, int) { ++calls; return 0; },
                  [&] (const juce::String& what) { opened.add (what); });
    // Checked before the loop has turned, so the folder must be opened inside show itself. The
    // pumping afterwards gives a stray bus call time to appear.
    EXPECT_EQ (opened, juce::StringArray (folder.getFullPathName()));
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (calls.load(), 0);
}
} // namespace
