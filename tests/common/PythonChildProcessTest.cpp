/*
 * Runs real Python children and checks what the caller gets back: the start result, the exit code,
 * the collected output and the pieces handed to the callback while the child runs. Further tests
 * cover cancelling, including a child that ignores the stop request, and the environment a child
 * sees. The remaining tests feed text directly to the parsers for progress and status lines and to
 * the assembler that builds lines from pieces. Several process tests depend on pauses in the
 * child, so their time limits and sleeps belong together.
 */
#include "Common/ChildOutputLines.h"
#include "Common/PythonChildProcess.h"
#include "Common/StrictUtf8.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

using namespace Virodad;

namespace
{
juce::String python()
{
    return "/usr/bin/python3";
}

// What one run produced. The exit code starts at a value none of these children return, so a run
// that never writes it stands out.
struct Run
{
    bool started = false;
    juce::String output;
    int32_t exitCode = 12345;
    juce::StringArray pieces;
};

// Collects each callback piece beside the full output, so a test can compare what arrived during
// the run with what was there at its end.
Run runPython (const juce::String& program, PythonChildProcess::CancelPredicate cancel = {},
               const juce::StringPairArray& env = {})
{
    Run r;
    r.started = PythonChildProcess::run (
        {python(), "-c", program}, env, r.output, r.exitCode, [&r] (const juce::String& piece) { r.pieces.add (piece); },
        std::move (cancel));
    return r;
}
} // namespace

TEST (PythonChildProcessTest, MissingInterpreterFailsWithTheCommandAndNoCallback)
{
    // The output and code start with stale values to show that a failed start overwrites both, not
    // just returns false.
    juce::String output = "left over";
    int32_t code = 7;
    int calls = 0;
    const juce::StringArray command{"/nonexistent/python3", "-c", "print(1)"};
    EXPECT_FALSE (PythonChildProcess::run (command, output, code, [&] (const juce::String&) { ++calls; }));
    EXPECT_EQ (code, -1);
    EXPECT_EQ (output, "Failed to start command:\n/nonexistent/python3 -c print(1)");
    EXPECT_EQ (calls, 0);
}

TEST (PythonChildProcessTest, ExitCodeOutputAndOneCallback)
{
    auto r = runPython ("import sys; sys.stdout.write('x'); sys.exit(3)");
    EXPECT_TRUE (r.started);
    EXPECT_EQ (r.exitCode, 3);
    EXPECT_EQ (r.output, "x");
    EXPECT_EQ (r.pieces, juce::StringArray{"x"});
}

TEST (PythonChildProcessTest, StandardErrorSharesThePipeAndArgumentsPassUnchanged)
{
    juce::String output;
    int32_t code = 0;
    // An apostrophe, blanks and a dollar sign reach the child as one argument each.
    const juce::StringArray command{python(), "-c", "import sys; print(repr(sys.argv[1:])); print('e', file=sys.stderr)",
                                    "it's a $HOME", "two words"};
    ASSERT_TRUE (PythonChildProcess::run (command, output, code));
    EXPECT_EQ (code, 0);
    // Python's repr switches to double quotes because the first argument holds an apostrophe. The
    // dollar sign is still literal, so no shell has expanded it.
    EXPECT_TRUE (output.contains ("[\"it's a $HOME\", 'two words']")) << output;
    // Just the presence of the error text is checked, not its place, since Python buffers standard
    // output to a pipe differently from standard error.
    EXPECT_TRUE (output.contains ("e\n"));
}

TEST (PythonChildProcessTest, PiecesArriveAsWrittenNotAsLines)
{
    // The flush and the half-second pause split one line over two writes. The first piece must be
    // delivered although its line is unfinished, and the full output joins both halves again.
    auto r = runPython ("import sys, time\n"
                        "sys.stdout.write('STATUS: hal'); sys.stdout.flush(); time.sleep(0.5)\n"
                        "sys.stdout.write('f\\nPROGRESS: 5\\n'); sys.stdout.flush()\n");
    ASSERT_TRUE (r.started);
    ASSERT_EQ (r.pieces.size(), 2) << r.pieces.joinIntoString ("|");
    EXPECT_EQ (r.pieces[0], "STATUS: hal");
    EXPECT_EQ (r.pieces[1], "f\nPROGRESS: 5\n");
    EXPECT_EQ (r.output, "STATUS: half\nPROGRESS: 5\n");
}

TEST (PythonChildProcessTest, MultibyteCharacterSplitAcrossWritesStaysWhole)
{
    // The euro sign takes three bytes, so cutting off the last two leaves its lead byte alone at
    // the end of the first write. The reader has to hold that byte back until the rest arrives.
    auto r = runPython ("import sys, time\n"
                        "b = 'Stimme \\u00e4\\u20ac'.encode()\n"
                        "sys.stdout.buffer.write(b[:-2]); sys.stdout.flush(); time.sleep(0.3)\n"
                        "sys.stdout.buffer.write(b[-2:]); sys.stdout.flush()\n");
    ASSERT_TRUE (r.started);
    EXPECT_EQ (r.output, juce::String (juce::CharPointer_UTF8 ("Stimme \xc3\xa4\xe2\x82\xac")));
    // Decoding each write by itself would put a replacement character into a piece.
    for (const auto& piece : r.pieces)
        EXPECT_FALSE (piece.containsChar (0xFFFD));
}

// Overlong forms, stray continuation bytes, a surrogate, a zero byte and a
// lead byte cut off at the end: what arrives is well-formed text, every bad
// byte a U+FFFD, and the status line after them still parses.
TEST (PythonChildProcessTest, MalformedOutputArrivesAsWellFormedText)
{
    auto r = runPython ("import sys\n"
                        "sys.stdout.buffer.write(b'\\xc0\\xaf\\xe0\\x80\\xaf\\xf0\\x80\\x80\\xaf\\x80\\xbf\\xed\\xa0\\x80ok\\x00\\n')\n"
                        "sys.stdout.buffer.write(b'STATUS: \\xc1\\xbfhalf\\n\\xf0\\x9f')\n");
    ASSERT_TRUE (r.started);
    const auto* raw = r.output.toRawUTF8();
    EXPECT_TRUE (isStrictUtf8 (raw, std::strlen (raw))) << r.output;
    for (const auto& piece : r.pieces)
        EXPECT_TRUE (isStrictUtf8 (piece.toRawUTF8(), std::strlen (piece.toRawUTF8())));
    const auto lines = juce::StringArray::fromLines (r.output);
    ASSERT_GE (lines.size(), 3) << r.output;
    const auto bad = juce::String::charToString ((juce::juce_wchar) 0xFFFD);
    // The bad bytes before "ok" come in groups of 2, 3, 4, 2 and 3, which makes 14 replacements.
    // The zero byte after "ok" adds one more, as it would otherwise end the string early.
    EXPECT_EQ (lines[0], juce::String::repeatedString (bad, 14) + "ok" + bad);
    EXPECT_EQ (parseStatusLine (lines[1]), juce::String (bad + bad + "half"));
    EXPECT_EQ (lines[2], bad + bad);
}

TEST (ChildLineParsersTest, ChildOutputTextMakesEveryByteSequenceText)
{
    const auto bad = juce::String::charToString ((juce::juce_wchar) 0xFFFD);
    // The bytes are held in a std::string because its length survives a zero byte: "a\0b" is built
    // with an explicit size of 3. The sequence starting with f4 90 lies above the last Unicode
    // code point, so its four bytes become four replacements, and a character cut short gives one
    // for each byte present.
    const struct
    {
        std::string bytes;
        juce::String text;
    } cases[] = {
        {"plain", "plain"},
        {"\xc3\xa4", juce::String (juce::CharPointer_UTF8 ("\xc3\xa4"))},
        {std::string ("a\0b", 3), "a" + bad + "b"},
        {"\xc0\x80", bad + bad},
        {"\xf4\x90\x80\x80", juce::String::repeatedString (bad, 4)},
        {"\xe2\x82", bad + bad},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        const auto text = childOutputText (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (text, c.text) << c.text;
        EXPECT_TRUE (isStrictUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())));
    }
}

TEST (PythonChildProcessTest, SilentChildGetsTwoHeartbeatsIn12Seconds)
{
    // With even spacing, two heartbeats in 12 seconds mean an interval of more than four and at
    // most six seconds. Changing the interval or the sleep needs a new expected count.
    auto r = runPython ("import time; time.sleep(12)");
    ASSERT_TRUE (r.started);
    EXPECT_EQ (r.exitCode, 0);
    // Heartbeats go to the callback and stay out of the collected output.
    EXPECT_TRUE (r.output.isEmpty());
    EXPECT_EQ (r.pieces, (juce::StringArray{"[process still running]", "[process still running]"}));
}

TEST (PythonChildProcessTest, CancelOfAChildThatExitsZeroGivesMinusOne)
{
    // Atomic because the helper thread writes it while the cancel predicate reads it.
    std::atomic<bool> cancel{false};
    std::thread later ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (600));
        cancel = true;
    });
    const auto started = juce::Time::getMillisecondCounter();
    // The child turns the stop request into a clean exit with 0. A cancelled run must still not
    // look like a success, so -1 is expected. "ready" is printed after the handler is installed,
    // and the 600 ms delay gives the child time to get there.
    auto r = runPython ("import signal, sys, time\n"
                        "signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))\n"
                        "print('ready', flush=True)\n"
                        "time.sleep(30)\n",
                        [&] { return cancel.load(); });
    later.join();
    // Far below the child's 30-second sleep, so the run must have ended through the cancel.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
    ASSERT_TRUE (r.started);
    EXPECT_EQ (r.exitCode, -1);
    EXPECT_TRUE (r.output.endsWith ("\nCancelled by user."));
    EXPECT_TRUE (r.output.startsWith ("ready\n"));
    ASSERT_GE (r.pieces.size(), 2);
    // The piece just before the cancellation note has to be the child's own output, so nothing
    // written earlier was lost or reordered. The closing "Cancelled by user." is added to the
    // output but is not sent as a piece.
    EXPECT_EQ (r.pieces[r.pieces.indexOf ("[process cancellation requested]") - 1], "ready\n");
    EXPECT_FALSE (r.pieces.contains ("\nCancelled by user."));
}

TEST (PythonChildProcessTest, CancelStopsAChildThatIgnoresTheStopRequestAndItsChildren)
{
    // createTempFile picks an unused name without creating the file, so the file exists later only
    // if the grandchild wrote it.
    const auto marker = juce::File::createTempFile (".alive");
    // The child ignores the stop request, and its own child inherits that, since an ignored signal
    // stays ignored in a newly started program. Ending both therefore takes a forced kill that
    // reaches beyond the direct child.
    const juce::String program = "import signal, subprocess, sys, time\n"
                                 "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                 "subprocess.Popen([sys.executable, '-c', 'import time, sys; time.sleep(3); "
                                 "open(sys.argv[1], \"w\").write(\"x\")', sys.argv[1]])\n"
                                 "print('started', flush=True)\n"
                                 "time.sleep(30)\n";
    // Set by the callback once "started" arrives. The child prints that after launching the
    // grandchild, so the cancel cannot come before the grandchild exists.
    std::atomic<bool> started{false};
    juce::String output;
    int32_t code = 0;
    const auto began = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (PythonChildProcess::run (
        {python(), "-c", program, marker.getFullPathName()}, output, code,
        [&] (const juce::String& piece) {
            if (piece.contains ("started"))
                started = true;
        },
        [&] { return started.load(); }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - began, 6000u);
    // A child that had to be killed reports neither success nor the -1 given to a cancelled child
    // that exits with 0.
    EXPECT_NE (code, 0);
    EXPECT_NE (code, -1);
    EXPECT_TRUE (output.endsWith ("\nCancelled by user."));
    // The grandchild writes its file after three seconds. Waiting 3.5 seconds from the end of the
    // run gives a survivor time to do so.
    std::this_thread::sleep_for (std::chrono::milliseconds (3500));
    EXPECT_FALSE (marker.existsAsFile()) << "the grandchild survived the cancel";
    marker.deleteFile();
}

TEST (PythonChildProcessTest, ExtraEnvironmentReachesOnlyThatChild)
{
    juce::StringPairArray env;
    env.set ("VIRODAD_TEST_EXTRA", "one");
    // Printing whether HOME is set shows that the extra variable is added to the inherited
    // environment and does not replace it.
    auto r = runPython ("import os; print(os.environ.get('VIRODAD_TEST_EXTRA'), os.environ.get('HOME') is not None)", {}, env);
    EXPECT_EQ (r.output.trim(), "one True");
    EXPECT_TRUE (juce::SystemStats::getEnvironmentVariable ("VIRODAD_TEST_EXTRA", {}).isEmpty());
}

TEST (PythonChildProcessTest, ExportedPackagesFolderIsInherited)
{
    exportUserPythonPackagesPath();
    EXPECT_TRUE (userPythonPackagesFolder().getFullPathName().endsWith ("/Virodad/PythonPackages"));
    // No extra environment is passed here, so the child must get the variable from the export
    // above.
    auto r = runPython ("import os; print(os.environ['VIRODAD_USER_PY_PACKAGES'])");
    EXPECT_EQ (r.output.trim(), userPythonPackagesFolder().getFullPathName());
}

TEST (ChildLineParsersTest, ProgressLines)
{
    struct Case
    {
        const char* line;
        std::optional<int32_t> expected;
    };
    // After "PROGRESS:" the leading integer counts and the rest is dropped: "45.7" gives 45,
    // "+12x" gives 12, no digits give 0, and a number too large stops at INT32_MAX. Negative
    // values pass through, as limiting is not this parser's job. Without the prefix, the line must
    // begin with digits directly followed by a percent sign.
    const Case cases[] = {
        {"PROGRESS:45", 45},
        {"  PROGRESS:45  ", 45},
        {"PROGRESS:", 0},
        {"PROGRESS: 45.7", 45},
        {"PROGRESS:-3", -3},
        {"PROGRESS:+12x", 12},
        {"PROGRESS:abc", 0},
        {"PROGRESS:99999999999999", INT32_MAX},
        {"100%", 100},
        {"37%|#####     | 37/100", 37},
        {"45", std::nullopt},
        {"45 %", std::nullopt},
        {"%45", std::nullopt},
        {"", std::nullopt},
        {"STATUS: 50%", std::nullopt},
        {"progress:45", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseProgressLine (c.line), c.expected) << c.line;
}

TEST (ChildLineParsersTest, StatusLines)
{
    struct Case
    {
        const char* line;
        std::optional<juce::String> expected;
    };
    // A status with no text is an empty string, which differs from no status at all. Only the
    // first prefix is removed, so a second "STATUS:" stays in the text.
    const Case cases[] = {
        {"STATUS:  Loading audio model...  ", juce::String ("Loading audio model...")},
        {"STATUS:", juce::String()},
        {"  STATUS: a STATUS: b", juce::String ("a STATUS: b")},
        {"status: Loading", std::nullopt},
        {"PROGRESS: 5", std::nullopt},
        {"x STATUS: y", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseStatusLine (c.line), c.expected) << c.line;
}

TEST (ChildOutputLinesTest, AssemblesLinesAcrossPiecesAndEndings)
{
    juce::StringArray texts;
    std::vector<std::optional<int32_t>> progress;
    ChildOutputLines lines ([&] (const ChildOutputLines::Line& l) {
        texts.add (l.text);
        progress.push_back (l.progress);
    });
    // A lone carriage return ends a line, as progress bars use it, but a carriage return and line
    // feed make one ending even when split over two pieces. Counting the last split as two would
    // add an empty sixth line.
    for (const auto* piece : {"STATUS: hal", "f\r\nPROGRESS: 150\n 10%|#\r 20%|##\r", "\nlast"})
        lines.addPiece (piece);
    // "last" has no line ending, so it is delivered only by this call.
    lines.finish();
    EXPECT_EQ (texts, (juce::StringArray{"STATUS: half", "PROGRESS: 150", " 10%|#", " 20%|##", "last"}));
    ASSERT_EQ (progress.size(), 5u);
    EXPECT_EQ (progress[1], 100); // clamped
    EXPECT_EQ (progress[2], 10);
    EXPECT_EQ (progress[3], 20);
}

TEST (ChildOutputLinesTest, EndlessLineIsCutAtTheLimit)
{
    juce::StringArray texts;
    ChildOutputLines lines ([&] (const ChildOutputLines::Line& l) { texts.add (l.text); }, 4);
    // With a limit of 4, ten characters come out as 4, 4 and 2. The cut text is passed on in
    // parts, not dropped.
    lines.addPiece ("abcdefghij\n");
    EXPECT_EQ (texts, (juce::StringArray{"abcd", "efgh", "ij"}));
}
