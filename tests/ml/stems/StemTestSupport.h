#pragma once

// What the stem separation tests share: a home of their own (so the user
// packages folder is the test's), a log file of their own, an interpreter
// that is Debian's python3 with only the stand-in packages the test chooses,
// a folder served over HTTP on 127.0.0.1, and WAV files to separate.

#include "support/TemporaryHome.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace VirodadTest
{
juce::File stemPythonFolder(); // tests/ml/stems/python in the source tree

// The test's own application log for as long as it lives.
class StemLog
{
public:
    StemLog();
    ~StemLog();
    juce::StringArray lines() const;
    bool contains (const juce::String& text) const;

private:
    juce::TemporaryFile file;
    juce::File saved;
};

struct InterpreterChoice
{
    bool pip = false;     // the stand-in pip importable from the start
    bool runtime = false; // torch and demucs stand-ins importable from the start
    juce::File control;   // the stand-in pip's control folder
    juce::String extraEnvironment; // further "export" lines
};

// A shell script that runs /usr/bin/python3 without its site folders (so
// Debian's own pip is hidden) but with numpy, soundfile and tqdm.
juce::File writeInterpreter (const juce::File& folder, const InterpreterChoice& choice);

// Serves folder on 127.0.0.1 until destroyed.
class LocalFileServer
{
public:
    explicit LocalFileServer (const juce::File& folder);
    ~LocalFileServer();
    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String (port) + "/"; }
    bool isRunning() const { return port > 0; }

private:
    juce::ChildProcess process;
    juce::TemporaryFile portFile;
    int port = 0;
};

// A stereo 16-bit WAV: 100 Hz and 1 kHz on the left, 6 kHz on the right.
juce::File writeToneWav (const juce::File& file, double seconds = 2.0);
// Peak of one channel of a WAV, or -1 when it cannot be read.
float wavPeak (const juce::File& file, int channel);
} // namespace VirodadTest
