/*
 * Builds the surroundings the stem tests run in: a redirected log, a python3 wrapper script with a
 * chosen module path, a child process that serves a folder, and WAV files to write and measure.
 * The log and the server follow object lifetime, set up by the constructor and undone by the
 * destructor. The links to Debian's packages sit in one fixed temporary folder, which later calls
 * use again.
 */
#include "ml/stems/StemTestSupport.h"

#include "Common/AppLog.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace VirodadTest
{
juce::File stemPythonFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/ml/stems/python");
}

// The earlier log path is read here, before the body redirects the log. The destructor puts it
// back, so nested instances must end in reverse order.
StemLog::StemLog() : saved (Virodad::AppLog::getLogFile())
{
    Virodad::AppLog::setLogFile (file.getFile());
}

StemLog::~StemLog()
{
    Virodad::AppLog::setLogFile (saved);
}

juce::StringArray StemLog::lines() const
{
    juce::StringArray result;
    file.getFile().readLines (result);
    return result;
}

bool StemLog::contains (const juce::String& text) const
{
    for (const auto& line : lines())
        if (line.contains (text))
            return true;
    return false;
}

namespace
{
// numpy, soundfile (with its cffi backend) and tqdm from Debian, nothing else.
juce::File debianSiteSubset()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-test-python-site");
    folder.createDirectory();
    const juce::File dist ("/usr/lib/python3/dist-packages");
    juce::Array<juce::File> entries{dist.getChildFile ("numpy"), dist.getChildFile ("tqdm"), dist.getChildFile ("soundfile.py"),
                                    dist.getChildFile ("_soundfile.py")};
    entries.addArray (dist.findChildFiles (juce::File::findFiles, false, "_cffi_backend*.so"));
    for (const auto& e : entries)
        if (const auto link = folder.getChildFile (e.getFileName()); !link.exists())
            e.createSymbolicLink (link, false);
    return folder;
}

juce::String quoted (const juce::String& text)
{
    // A quote in the text closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    return "'" + text.replace ("'", "'\\''") + "'";
}
} // namespace

juce::File writeInterpreter (const juce::File& folder, const InterpreterChoice& choice)
{
    const auto python = stemPythonFolder();
    juce::StringArray path{debianSiteSubset().getFullPathName()};
    if (choice.pip)
        path.add (python.getChildFile ("fakepip").getFullPathName());
    if (choice.runtime)
        path.add (python.getChildFile ("packages").getFullPathName());
    juce::String script;
    // The caller's PYTHONPATH comes before the chosen folders. The extra lines go in unquoted
    // after the other exports, so they must be valid shell and can override them. With -S Python
    // skips its site folders, and exec gives it the shell's process, so the exit code is Python's
    // own.
    script << "#!/bin/sh\n"
           << "export FAKE_PIP_CONTROL=" << quoted (choice.control.getFullPathName()) << "\n"
           << "export FAKE_PIP_SOURCE=" << quoted (python.getChildFile ("fakepip").getFullPathName()) << "\n"
           << "export FAKE_PACKAGES_SOURCE=" << quoted (python.getChildFile ("packages").getFullPathName()) << "\n"
           << "export PYTHONPATH=\"${PYTHONPATH}:\"" << quoted (path.joinIntoString (":")) << "\n"
           << choice.extraEnvironment << "\n"
           << "exec /usr/bin/python3 -S \"$@\"\n";
    const auto file = folder.getChildFile ("python3");
    // JUCE's default line ending is CR LF, which would break the shebang line.
    file.replaceWithText (script, false, false, "\n");
    file.setExecutePermission (true);
    return file;
}

LocalFileServer::LocalFileServer (const juce::File& folder)
{
    portFile.getFile().deleteFile();
    if (!process.start (juce::StringArray{"/usr/bin/python3", stemPythonFolder().getChildFile ("serve_folder.py").getFullPathName(),
                                          folder.getFullPathName(), portFile.getFile().getFullPathName()},
                        0))
        return;
    // Waits at most 200 x 25 ms = 5 s. An absent or empty port file reads as 0, so after a timeout
    // isRunning() is false.
    for (int i = 0; i < 200 && port == 0; ++i)
    {
        juce::Thread::sleep (25);
        port = portFile.getFile().loadFileAsString().trim().getIntValue();
    }
}

LocalFileServer::~LocalFileServer()
{
    process.kill();
}

juce::File writeToneWav (const juce::File& file, double seconds)
{
    const double rate = 44100.0;
    const int n = (int)(rate * seconds);
    juce::AudioBuffer<float> audio (2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        audio.setSample (0, i, (float)(0.3 * std::sin (juce::MathConstants<double>::twoPi * 100.0 * t)
                                       + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t)));
        audio.setSample (1, i, (float)(0.3 * std::sin (juce::MathConstants<double>::twoPi * 6000.0 * t)));
    }
    // FileOutputStream appends to an existing file, so old content has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the WAV header when it is destroyed, before the
    // caller gets control back.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, n);
    return file;
}

float wavPeak (const juce::File& file, int channel)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr || channel >= (int)reader->numChannels)
        return -1.0f;
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, (int)reader->lengthInSamples, 0, true, true);
    return audio.getMagnitude (channel, 0, audio.getNumSamples());
}
} // namespace VirodadTest
