/*
 * Installs the Python packages for stem separation by running the interpreter in child processes,
 * step by step: folders, pip if it is absent, build tools, then the large packages. Install and
 * download commands go through runInstallStep(), which turns the child's output into status lines
 * and gathers it for the result. A fetched script gets its real name only after its digest
 * matches. A step that fails sets error and returns false, and run() turns that into the Result.
 */
#include "ml/stems/StemRuntimeInstaller.h"

#include "Common/AppLog.h"
#include "Common/ChildOutputLines.h"
#include "Common/PythonChildProcess.h"
#include "ml/stems/PipProgressLines.h"
#include "Common/PrivateFolder.h"
#include "ml/stems/PythonPackagesPath.h"

namespace Virodad
{
namespace
{
void log (const char* level, const juce::String& message)
{
    AppLog::write (juce::String ("[") + level + "] DemucsInstall - " + message);
}

// Address and destination arrive as arguments, never inside the code, so no
// path (an apostrophe in a user's name) can change what runs.
constexpr const char* downloadCode = "import sys, urllib.request; urllib.request.urlretrieve(sys.argv[1], sys.argv[2])";

} // namespace

StemRuntimeInstaller::StemRuntimeInstaller (juce::File python, StemRuntimeSources s, Hooks h)
    : interpreter (std::move (python)), sources (std::move (s)), hooks (std::move (h))
{
}

// Either hook ends a running child, and an unset hook counts as no. Only cancelRequested leads to
// the "cancelled" text in runInstallStep().
bool StemRuntimeInstaller::cancelled() const
{
    return (hooks.cancelRequested && hooks.cancelRequested()) || (hooks.shouldStop && hooks.shouldStop());
}

// Nothing is added below 10 seconds; 83 seconds adds "  (1:23)".
juce::String StemRuntimeInstaller::withElapsed (const juce::String& text, juce::int64 seconds)
{
    if (seconds < 10)
        return text;
    return text + juce::String::formatted ("  (%d:%02d)", (int)(seconds / 60), (int)(seconds % 60));
}

void StemRuntimeInstaller::reportInstallProgress()
{
    // Counted from the start of run(), so the time shown covers the whole install and does not
    // restart with a step.
    const auto elapsed = (juce::Time::currentTimeMillis() - startMs) / 1000;
    if (hooks.showProgress)
        hooks.showProgress (withElapsed (status, elapsed), fraction);
}

// Sets text and fraction together at the start of a step. Lines from pip later replace the text
// alone, so the bar rests at the step's value while its child runs.
void StemRuntimeInstaller::statusStep (const juce::String& text, double value)
{
    status = text;
    fraction = value;
    reportInstallProgress();
}

// The newline goes only between pieces; callers trim the end of theirs, so no blank lines build
// up.
void StemRuntimeInstaller::addToCombinedOutput (const juce::String& text)
{
    if (combinedOutput.isNotEmpty())
        combinedOutput << "\n";
    combinedOutput << text;
}

void StemRuntimeInstaller::handleInstallOutput (const juce::String& piece, ChildOutputLines& lines)
{
    // The markers come between pieces, never inside the child's own output.
    if (piece == PythonChildProcess::heartbeatMarker)
    {
        log ("VERBOSE", "pip install still running...");
        // The text is unchanged here, but reporting again moves the elapsed time on while pip is
        // silent.
        reportInstallProgress();
        return;
    }
    if (piece == PythonChildProcess::cancelMarker)
    {
        // Finished first, so that a line still being assembled is handled before the marker, which
        // is then treated as a line itself.
        lines.finish();
        handleInstallLine (piece);
        return;
    }
    // The pipe's pieces cut lines anywhere: lines are assembled across them.
    lines.addPiece (piece);
}

void StemRuntimeInstaller::handleInstallLine (const juce::String& raw)
{
    const auto line = raw.trim();
    if (line.isEmpty())
        return;
    log ("VERBOSE", line);
    // Trimmed: however deep pip indents a nested requirement's lines.
    const auto next = describePipProgressLine (line);
    // An unchanged status is not reported again, as when pip prints several lines that map to
    // "Building packages...".
    if (next.isNotEmpty() && next != status)
    {
        status = next;
        reportInstallProgress();
    }
}

// Runs one command and judges it in a fixed order: launch failure, the user's cancel, then the
// exit code. The cancel comes before the exit code because a child stopped on request would
// otherwise be reported as a failed command.
bool StemRuntimeInstaller::runInstallStep (const juce::StringArray& command, const juce::String& failureText)
{
    log ("VERBOSE", "Running command: " + command.joinIntoString (" "));
    auto environment = pythonPathWithPackages (packagesFolder);
    // pip unpacks a "--target" install in a temporary folder first: beside the
    // packages, the final move is a rename on the same disk.
    if (stagingFolder != juce::File())
        environment.set ("TMPDIR", stagingFolder.getFullPathName());
    juce::String output;
    int32_t exitCode = -1;
    ChildOutputLines lines ([this] (const ChildOutputLines::Line& line) { handleInstallLine (line.text); });
    const bool started = PythonChildProcess::run (
        command, environment, output, exitCode, [this, &lines] (const juce::String& piece) { handleInstallOutput (piece, lines); },
        [this] { return cancelled(); });
    // A last line without a newline is still held by the assembler and must come out before the
    // outcome is logged.
    lines.finish();
    // A failed or killed pip may leave gigabytes behind.
    if (stagingFolder != juce::File() && stagingFolder.isDirectory())
    {
        stagingFolder.deleteRecursively();
        // Made again at once, because the next step names the same folder as its TMPDIR.
        stagingFolder.createDirectory();
    }
    if (!started)
    {
        error = failureText;
        log ("ERROR", failureText + " Command launch failed.");
        return false;
    }
    // Added before the checks below, so the result also carries the output of a cancelled or
    // failed command.
    if (output.isNotEmpty())
        addToCombinedOutput (output.trimEnd());
    if (hooks.cancelRequested && hooks.cancelRequested())
    {
        error = "Stem separation runtime installation cancelled.";
        log ("INFO", "Install command cancelled by user.");
        return false;
    }
    log ("VERBOSE", "Command exit code: " + juce::String (exitCode));
    if (exitCode != 0)
    {
        error = failureText + " (exit code " + juce::String (exitCode) + ")";
        log ("ERROR", error);
        return false;
    }
    return true;
}

// True means that destination holds a file matching the digest. The address and digest are checked
// before any file is touched; past those checks the old destination is gone, so a failed download
// cannot leave an earlier script to be run.
bool StemRuntimeInstaller::downloadChecked (const juce::String& url, const juce::String& digest,
                                            const juce::File& destination, const juce::String& failureText)
{
    const auto label = destination.getFileName();
    if (!isAcceptedDownloadAddress (url))
    {
        error = "Download of " + label + " was refused: its address must use https.";
        log ("ERROR", error + " (" + url + ")");
        return false;
    }
    // A missing digest is an error, not a reason to skip the comparison.
    if (digest.trim().isEmpty())
    {
        error = "Download of " + label + " has no checksum to check it against.";
        log ("ERROR", error);
        return false;
    }
    destination.deleteFile();
    // Lands under a name nothing runs; only a matching file gets the real one.
    const auto partial = destination.getSiblingFile (label + ".download");
    // For "get-pip.py" this is "get-pip.py.download"; a leftover is removed so that only this
    // download can be compared.
    partial.deleteFile();
    if (!runInstallStep ({interpreter.getFullPathName(), "-c", downloadCode, url, partial.getFullPathName()}, failureText))
    {
        partial.deleteFile();
        return false;
    }
    // The expected digest is trimmed and lower-cased, so stray blanks or capitals in it do not
    // cause a mismatch.
    if (sha256OfFile (partial) != digest.trim().toLowerCase())
    {
        partial.deleteFile();
        error = "Download of " + label + " did not match its checksum.";
        log ("ERROR", error);
        return false;
    }
    // Both names are in one folder, so the move is a rename and not a second copy.
    if (!partial.moveFileTo (destination))
    {
        partial.deleteFile();
        error = failureText;
        log ("ERROR", failureText);
        return false;
    }
    return true;
}

bool StemRuntimeInstaller::bootstrapPip()
{
    statusStep ("Setting up required tools...", 0.2);
    const auto parent = sources.bootstrapParent != juce::File() ? sources.bootstrapParent
                                                                : juce::File::getSpecialLocation (juce::File::tempDirectory);
    // A fresh private folder: in the shared temporary folder a fixed name
    // could hold a script another user planted.
    const auto folder = makeFreshPrivateFolder (parent, "virodad_demucs_bootstrap_");
    if (folder == juce::File())
    {
        error = "Could not create a private folder for the pip bootstrap in: " + parent.getFullPathName();
        log ("ERROR", error);
        return false;
    }
    // The result is held so that the folder goes away after success and failure alike.
    const bool ok = bootstrapFrom (folder);
    folder.deleteRecursively();
    return ok;
}

// Tries the general script first and, if it fails, the one for the interpreter's own version. The
// output of both attempts ends up in the combined output.
bool StemRuntimeInstaller::bootstrapFrom (const juce::File& folder)
{
    const auto target = packagesFolder.getFullPathName();
    const auto rootScript = folder.getChildFile ("get-pip.py");
    log ("INFO", "Downloading get-pip.py to: " + rootScript.getFullPathName());
    statusStep ("Downloading required setup files...", 0.3);
    if (!downloadChecked (sources.bootstrapUrl, sources.bootstrapSha256, rootScript, "Failed to download pip bootstrap script."))
        return false;
    statusStep ("Installing required setup tools...", 0.4);
    log ("INFO", "Installing pip into the user packages folder.");
    if (runInstallStep ({interpreter.getFullPathName(), rootScript.getFullPathName(), "--no-warn-script-location", "--target", target},
                        "Failed to install pip (root bootstrap script)."))
        return true;
    // A cancel also makes the first attempt fail, and must not start the second; the error already
    // set stands.
    if (cancelled())
        return false;

    juce::String versionOutput;
    int32_t versionExit = -1;
    PythonChildProcess::run ({interpreter.getFullPathName(), "-c", "import sys; sys.stdout.write('%d.%d' % sys.version_info[:2])"},
                             versionOutput, versionExit);
    const auto version = versionOutput.trim();
    // The version becomes part of a file name and an address lookup, so only short dotted text
    // passes: "3.9" and "3.11" do, while "3.11.4" has six characters and does not.
    if (versionExit != 0 || !version.containsChar ('.') || version.length() > 5)
    {
        error = "Failed to install pip: the root bootstrap script failed and the runtime's Python version could not be determined.";
        log ("ERROR", error);
        return false;
    }
    log ("INFO", "Root get-pip.py refused this interpreter; retrying with the per-version bootstrap for Python " + version + ".");
    const auto script = folder.getChildFile ("get-pip-" + version + ".py");
    // The order of the two operands matters: the script runs only after its download has passed
    // the check. Whichever fails has set error.
    return downloadChecked (sources.perVersionUrl (version), sources.perVersionDigest (version), script,
                            "Failed to download the per-version pip bootstrap script.")
           && runInstallStep ({interpreter.getFullPathName(), script.getFullPathName(), "--no-warn-script-location", "--target", target},
                              "Failed to install pip into the user packages folder.");
}

// "--upgrade" lets a repeat install replace packages already in the target folder, which pip
// otherwise leaves as they are. With the progress bar off, the output stays plain lines that the
// status parser can read.
juce::StringArray StemRuntimeInstaller::pipInstall (const juce::StringArray& packages, bool withTorchIndex) const
{
    juce::StringArray command{interpreter.getFullPathName(), "-m", "pip", "install", "--upgrade", "--no-warn-script-location",
                              "--disable-pip-version-check", "--progress-bar", "off", "--target", packagesFolder.getFullPathName()};
    if (withTorchIndex)
    {
        // An extra index is searched along with pip's usual one, so packages absent from it are
        // still found. Without build isolation, source builds use the setuptools and wheel already
        // installed, so that step must come first.
        command.add ("--extra-index-url");
        command.add (sources.torchIndexUrl);
        command.add ("--no-build-isolation");
    }
    command.addArray (packages);
    return command;
}

StemRuntimeInstaller::Result StemRuntimeInstaller::run()
{
    startMs = juce::Time::currentTimeMillis();
    packagesFolder = sources.packagesFolder != juce::File() ? sources.packagesFolder : userPythonPackagesFolder();
    // Reads error when called, so error must be set beforehand. It also removes the staging
    // folder, which makes it the way out for each failure below.
    const auto fail = [this]
    {
        Result r;
        r.error = error;
        r.combinedOutput = combinedOutput;
        if (stagingFolder != juce::File())
            stagingFolder.deleteRecursively();
        return r;
    };

    if (const auto made = packagesFolder.createDirectory(); made.failed())
    {
        error = "Could not create the Python packages folder: " + packagesFolder.getFullPathName();
        if (made.getErrorMessage().isNotEmpty())
            error << "\n" << made.getErrorMessage();
        log ("ERROR", error);
        return fail();
    }
    log ("INFO", "Installing runtime packages into: " + packagesFolder.getFullPathName());

    // A packages folder named "site" gets "site-install-tmp" beside it. Leftovers of an
    // interrupted install are cleared first.
    const auto staging = packagesFolder.getSiblingFile (packagesFolder.getFileName() + "-install-tmp");
    if (staging.exists())
        staging.deleteRecursively();
    // Failure here is only a warning: stagingFolder stays empty, and runInstallStep() then leaves
    // TMPDIR alone.
    if (const auto made = staging.createDirectory(); made.wasOk())
    {
        stagingFolder = staging;
        log ("INFO", "pip stages the install in: " + staging.getFullPathName());
    }
    else
        log ("WARN", "Could not create " + staging.getFullPathName() + " (" + made.getErrorMessage()
                         + "); pip stages the install in the system temp dir.");

    log ("INFO", "Checking whether pip is already available.");
    juce::String versionOutput;
    int32_t versionExit = -1;
    // Asked with the packages folder on PYTHONPATH, so a pip put there by an earlier install
    // counts. It must both launch and exit with 0.
    const bool pipPresent = PythonChildProcess::run ({interpreter.getFullPathName(), "-m", "pip", "--version"},
                                                     pythonPathWithPackages (packagesFolder), versionOutput, versionExit)
                            && versionExit == 0;
    if (versionOutput.isNotEmpty())
    {
        addToCombinedOutput (versionOutput.trimEnd());
        log ("VERBOSE", "pip --version output: " + versionOutput.trimEnd());
    }
    log ("INFO", pipPresent ? "pip is already installed." : "pip is missing and will be bootstrapped.");
    if (!pipPresent && !bootstrapPip())
        return fail();

    // The values 0.2 to 0.4 belong to the bootstrap, so with pip present the first fraction
    // reported is 0.55.
    statusStep ("Installing support files...", 0.55);
    log ("INFO", "Installing Python build dependencies: setuptools and wheel.");
    if (!runInstallStep (pipInstall ({"setuptools", "wheel"}, false), "Failed to install Python build dependencies."))
        return fail();

    statusStep ("Installing audio processing files...", 0.7);
    log ("INFO", "Installing PyTorch (CPU build), Demucs and numpy.");
    if (!isAcceptedDownloadAddress (sources.torchIndexUrl))
    {
        error = "The PyTorch package index was refused: its address must use https.";
        log ("ERROR", error + " (" + sources.torchIndexUrl + ")");
        return fail();
    }
    if (!runInstallStep (pipInstall ({"torch", "torchaudio", "demucs==4.0.1", "soundfile", "numpy<2"}, true),
                         "Failed to install the stem separation packages."))
        return fail();

    log ("INFO", "Demucs runtime installation completed successfully.");
    Result r;
    r.success = true;
    r.combinedOutput = combinedOutput;
    if (stagingFolder != juce::File())
        stagingFolder.deleteRecursively();
    return r;
}
} // namespace Virodad
