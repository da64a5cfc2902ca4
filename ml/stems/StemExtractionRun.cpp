/*
 * Carries one stem separation from job folder to completion. run() writes the script, starts the
 * child and, until it exits, reads its two files, checks for a cancel and reports progress. The
 * child has no pipe, so its words arrive through progress.log and demucs_output.log, each followed
 * from a remembered offset. Protocol lines in the first drive the progress mapping; other text
 * goes to the program's log. The offsets, progress and captured text are not reset, so an object
 * serves a single run.
 */
#include "ml/stems/StemExtractionRun.h"

#include "Common/AppLog.h"
#include "Common/PythonChildProcess.h"
#include "Common/DetachedChild.h"
#include "Common/PrivateFolder.h"
#include "ml/stems/PythonPackagesPath.h"
#include "ml/stems/StemWrapperScript.h"

#include <cmath>

namespace Virodad
{
namespace
{
void verbose (const juce::String& message)
{
    AppLog::write ("[VERBOSE] DemucsExtract - " + message);
}

bool isProtocol (const juce::String& line)
{
    return line.startsWith ("STATUS:") || line.startsWith ("PROGRESS:");
}

// The bytes from position to the end, advancing position; a file shorter
// than position was replaced and is read from its start.
juce::String readFrom (const juce::File& file, juce::int64& position)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    const auto size = in.getTotalLength();
    if (size < position)
        position = 0;
    if (size == position || !in.setPosition (position))
        return {};
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t)(size - position));
    // The offset moves by the bytes actually read, so after a short read the rest comes with the
    // next poll.
    position += (juce::int64)bytes.getSize();
    return Virodad::childOutputText ((const char*)bytes.getData(), bytes.getSize());
}
} // namespace

StemExtractionRun::StemExtractionRun (StemSeparationRequest r, juce::File python, Hooks h, juce::File parent)
    : request (std::move (r)), interpreter (std::move (python)), hooks (std::move (h)), tempParent (std::move (parent))
{
}

// The output folder is the job folder itself, which is where run() later searches for the stems.
// The source path is an argument of its own, so spaces in it need no quoting.
juce::StringArray StemExtractionRun::command (const juce::File& python, const juce::File& job, const StemSeparationRequest& r)
{
    return {python.getFullPathName(),
            job.getChildFile ("run_demucs_wrapper.py").getFullPathName(),
            "--progress-file",
            job.getChildFile ("progress.log").getFullPathName(),
            "--log-file",
            job.getChildFile ("demucs_output.log").getFullPathName(),
            "-n",
            r.selection.highQuality ? "htdemucs_ft" : "htdemucs",
            "-o",
            job.getFullPathName(),
            r.sourcePath};
}

// 75 seconds adds "  (1:15)". Minutes are not carried into hours: 3700 seconds adds "  (61:40)".
juce::String StemExtractionRun::withElapsed (const juce::String& text, juce::int64 seconds)
{
    if (seconds < 10)
        return text;
    return text + juce::String::formatted ("  (%d:%02d)", (int)(seconds / 60), (int)(seconds % 60));
}

void StemExtractionRun::handleProtocolLine (const juce::String& line)
{
    // The value loses any fraction in the cast, before the mapping clamps it.
    if (const auto value = parseProgressLine (line))
        mapped.applyProgress ((int)*value);
    else if (const auto text = parseStatusLine (line))
    {
        verbose (*text);
        mapped.applyStatus (*text);
    }
    else
        verbose (line);
}

// With apply false, protocol lines are skipped and only other text is logged. run() uses this for
// the last read, so the bar stays where the final poll left it.
void StemExtractionRun::readProgressFile (bool apply)
{
    const auto text = readFrom (progressFile, progressPosition);
    for (const auto& raw : juce::StringArray::fromLines (text))
    {
        const auto line = raw.trim();
        if (line.isEmpty())
            continue;
        if (apply)
            handleProtocolLine (line);
        else if (!isProtocol (line))
            verbose (line);
    }
}

void StemExtractionRun::reportExtractionProgress (juce::int64 seconds)
{
    const auto text = withElapsed (mapped.status, seconds);
    // The hook is called only for a new text or a move of at least 0.0005. From 10 seconds on the
    // text holds the elapsed time, so a stalled bar still gives a report each time the second
    // changes.
    if (text == lastText && std::abs (mapped.progress - lastProgress) < 0.0005)
        return;
    lastText = text;
    lastProgress = mapped.progress;
    if (hooks.showProgress)
        hooks.showProgress (text, mapped.progress);
}

juce::String StemExtractionRun::readAppendedLogText()
{
    return readFrom (logFile, logPosition);
}

void StemExtractionRun::drainExtractionLog()
{
    const auto text = readAppendedLogText();
    if (text.isEmpty())
        return;
    for (const auto& raw : juce::StringArray::fromLines (text))
    {
        const auto line = raw.trim();
        if (line.isEmpty() || isProtocol (line))
            continue;
        verbose (line);
        // Cutting back to half the limit means a trim happens once in about 4000 characters
        // instead of at each line. The first line kept may be a partial one.
        capturedLog << line << "\n";
        // Bounded: a chatty run keeps only its most recent lines.
        if (capturedLog.length() > 8000)
            capturedLog = capturedLog.getLastCharacters (4000);
    }
}

StemSeparationCompletion StemExtractionRun::run()
{
    StemSeparationCompletion done;
    // Copied before anything can fail, so an unsuccessful completion still tells which clip it
    // belongs to.
    done.trackIndex = request.trackIndex;
    done.contentId = request.contentId;
    done.clipName = request.clipName;
    done.trackName = request.trackName;
    done.startBeat = request.clipStart;
    const auto stems = selectedStems (request.selection);

    const auto parent = tempParent != juce::File() ? tempParent : juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Private: the source audio's stems are the user's, and nobody else may
    // put a script where the interpreter will run it.
    jobFolder = makeFreshPrivateFolder (parent, "virodad_demucs_");
    if (jobFolder == juce::File())
    {
        done.error = "Could not create a temporary output directory.";
        return done;
    }
    const auto script = jobFolder.getChildFile ("run_demucs_wrapper.py");
    if (!writeStemSeparationWrapperScript (script))
    {
        done.error = "Could not create stem separation wrapper script.";
        return done;
    }
    progressFile = jobFolder.getChildFile ("progress.log");
    logFile = jobFolder.getChildFile ("demucs_output.log");

    const auto cmd = command (interpreter, jobFolder, request);
    verbose ("Running command: " + cmd.joinIntoString (" "));
    DetachedChild child;
    // The installer fills this same folder by default, and the child finds the installed packages
    // through it.
    if (!child.start (cmd, pythonPathWithPackages (userPythonPackagesFolder())))
    {
        done.error = "Could not launch stem separation via the bundled runtime.";
        return done;
    }

    const auto startMs = juce::Time::currentTimeMillis();
    juce::int64 lastHeartbeat = 0;
    while (child.isRunning())
    {
        // Both files are read before the cancel check, so output written up to that point still
        // reaches the log.
        drainExtractionLog();
        readProgressFile (true);
        if (hooks.cancelRequested && hooks.cancelRequested())
        {
            AppLog::write ("[INFO] DemucsExtract - Terminating Demucs process after cancellation request.");
            child.kill();
            // The wait collects the killed child, for at most 5 seconds, before the worker
            // returns.
            child.waitForExit (5000);
            done.error = "Stem extraction cancelled.";
            return done;
        }
        const auto elapsed = juce::Time::currentTimeMillis() - startMs;
        reportExtractionProgress (elapsed / 1000);
        // The heartbeat is for the log and comes at least a second apart, while the loop itself
        // turns every 100 ms.
        if (elapsed - lastHeartbeat >= 1000)
        {
            lastHeartbeat = elapsed;
            verbose ("Extraction still running after " + juce::String (elapsed / 1000) + " seconds. Phase: " + mapped.status);
        }
        juce::Thread::sleep (100);
    }

    // Picks up what the child wrote between the last poll and its exit; the details below are
    // taken only after that.
    readProgressFile (false);
    drainExtractionLog();
    done.details = capturedLog.trimEnd();
    verbose ("Command exit code: " + juce::String (child.exitCode()));
    if (child.exitCode() != 0)
    {
        done.error = "Stem separation exited with code " + juce::String (child.exitCode()) + ".";
        if (capturedLog.isEmpty())
            done.error << " The runtime produced no output, so it failed before it could start.";
        return done;
    }

    juce::StringArray missing;
    for (const auto& stem : stems)
    {
        // The search is recursive, so the script may nest its output at any depth; of several
        // matches the first is used. The paths point into the job folder, which run() therefore
        // leaves in place.
        const auto found = jobFolder.findChildFiles (juce::File::findFiles, true, stem.key + ".wav");
        if (found.isEmpty())
            missing.add (stem.displayName);
        else
            done.stems.push_back ({stem.key, stem.displayName, found.getFirst().getFullPathName()});
    }
    // One missing stem fails the whole run, though those found stay in the list. The next case is
    // reached when the selection named no stems: nothing is missing, yet nothing was collected.
    if (!missing.isEmpty())
        done.error = "Stem separation finished, but these stems were missing: " + missing.joinIntoString (", ");
    else if (done.stems.empty())
        done.error = "Stem separation did not produce any usable stem files.";
    else
        done.success = true;
    return done;
}
} // namespace Virodad
