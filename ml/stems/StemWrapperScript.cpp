/*
 * Carries a whole Python program as a string constant and writes it to a file on request. The
 * writing function takes its text from the other one, so both hand out the same program. When run,
 * the program reads its arguments, points its output at the log, swaps the libraries' progress
 * bars for its own classes, loads the model, separates the audio and saves one WAV file per model
 * source. Messages go through emit, which appends them to the progress file once main has set that
 * global.
 */
#include "ml/stems/StemWrapperScript.h"

namespace Virodad
{
// The pointer refers to static storage: it stays valid for the life of the process and must not be
// freed. Run without a source path, the program exits with code 2 before it imports the large
// packages. The model name and output folder fall back to htdemucs and the current folder.
const char* stemSeparationWrapperScript()
{
    // The order inside main matters. The progress classes go in after demucs.apply is imported,
    // because its tqdm name is what gets replaced, and before get_model and apply_model do their
    // work. pass_total has to be set before apply_model, since each pass takes its slice of 0..100
    // from it: with four models, half of the second pass gives (1 + 0.5) / 4, reported as 38. The
    // mean and deviation that scale the input are applied in reverse to the result, which brings
    // the stems back to the source's level.
    static const char text[] = R"py(
# Separates one audio file into stems with a pretrained model on the CPU.
# Written out by Virodad before every run; reports "STATUS:" and "PROGRESS:"
# lines to standard output and the progress file, everything else to the log.
import os
import sys

progress_file = None


def emit(kind, text):
    line = "%s:%s" % (kind, text)
    try:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()
    except Exception:
        pass
    if progress_file:
        folder = os.path.dirname(progress_file)
        if folder:
            os.makedirs(folder, exist_ok=True)
        with open(progress_file, "a", encoding="utf-8") as f:
            f.write(line + "\n")


def read_arguments(argv):
    options = {"progress": None, "log": None, "name": "htdemucs", "out": ".", "source": None}
    keys = {"--progress-file": "progress", "--log-file": "log", "-n": "name", "--name": "name",
            "-o": "out", "--out": "out"}
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg in keys:
            if i + 1 < len(argv):
                options[keys[arg]] = argv[i + 1]
                i += 2
            else:
                i += 1
            continue
        if not arg.startswith("-"):
            options["source"] = arg
        i += 1
    return options


def redirect_output(log_file):
    if not log_file:
        try:
            sys.stdout.reconfigure(line_buffering=True)
        except Exception:
            pass
        return
    folder = os.path.dirname(log_file)
    if folder:
        os.makedirs(folder, exist_ok=True)
    log = open(log_file, "a", encoding="utf-8", errors="replace", buffering=1)
    try:
        os.dup2(log.fileno(), 1)
        os.dup2(log.fileno(), 2)
    except Exception:
        pass
    sys.stdout = log
    sys.stderr = log


class SeparationProgress:
    """Stands in for the progress bar over one pass's chunks; the passes of a
    bag of models fill consecutive slices of 0..100."""
    pass_count = 0
    pass_total = 1

    def __init__(self, iterable=None, *args, **kwargs):
        self.items = list(iterable) if iterable is not None else []
        self.total = max(1, len(self.items))
        self.index = SeparationProgress.pass_count
        SeparationProgress.pass_count += 1
        passes = max(1, SeparationProgress.pass_total)
        if passes > 1:
            emit("STATUS", "Separating audio (pass %d of %d)..." % (self.index + 1, passes))
        self.report(0)

    def report(self, done):
        passes = max(1, SeparationProgress.pass_total)
        f = min(1.0, max(0.0, (self.index + done / self.total) / passes))
        emit("PROGRESS", "%d" % int(round(100 * f)))

    def __iter__(self):
        done = 0
        for item in self.items:
            yield item
            done += 1
            self.report(done)

    def __len__(self):
        return len(self.items)

    def update(self, *args, **kwargs):
        pass

    def close(self):
        pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False


class DownloadProgress:
    """Stands in for the hub's download bar (which hangs the first run)."""
    count = 0

    def __init__(self, *args, total=None, **kwargs):
        DownloadProgress.count += 1
        self.total = int(total or 0)
        self.done = 0
        self.last = None
        size = " (%d MB)" % (self.total // 1048576) if self.total > 0 else ""
        if DownloadProgress.count == 1:
            label = "Downloading separation model%s" % size
        else:
            label = "Downloading separation model %d%s" % (DownloadProgress.count, size)
        emit("STATUS", label + "...")
        self.send(0)

    def send(self, value):
        if value != self.last:
            self.last = value
            emit("PROGRESS", "%d" % value)

    def update(self, n=1):
        self.done += n
        if self.total > 0:
            self.send(min(100, max(0, int(self.done * 100 / self.total))))

    def close(self):
        self.send(100)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def main():
    global progress_file
    options = read_arguments(sys.argv[1:])
    progress_file = options["progress"]
    redirect_output(options["log"])
    if not options["source"]:
        emit("STATUS", "No source audio file was provided.")
        sys.exit(2)

    emit("STATUS", "Starting Python runtime...")
    import tqdm
    import soundfile
    import torch
    import torch.hub
    import demucs.apply
    import demucs.audio
    import demucs.pretrained

    tqdm.tqdm = SeparationProgress
    applied = getattr(demucs.apply, "tqdm", None)
    if isinstance(applied, type):
        demucs.apply.tqdm = SeparationProgress
    elif applied is not None:
        applied.tqdm = SeparationProgress
    torch.hub.tqdm = DownloadProgress

    emit("STATUS", "Loading audio model...")
    model = demucs.pretrained.get_model(options["name"])
    bag = getattr(demucs.apply, "BagOfModels", None)
    SeparationProgress.pass_total = len(model.models) if bag is not None and isinstance(model, bag) else 1

    emit("STATUS", "Preparing model...")
    model.cpu()
    model.eval()

    emit("STATUS", "Reading source audio...")
    emit("PROGRESS", "0")
    data, rate = soundfile.read(options["source"], dtype="float32", always_2d=True)
    wav = torch.from_numpy(data.T.copy())
    wav = demucs.audio.convert_audio(wav, rate, model.samplerate, model.audio_channels)

    ref = wav.mean(0)
    wav = (wav - ref.mean()) / (ref.std() + 1e-8)

    emit("STATUS", "Separating audio...")
    sources = demucs.apply.apply_model(model, wav[None], device="cpu", split=True, overlap=0.25,
                                       progress=True, num_workers=0)[0]
    sources = sources * (ref.std() + 1e-8) + ref.mean()

    emit("PROGRESS", "100")
    emit("STATUS", "Saving extracted audio...")
    os.makedirs(options["out"], exist_ok=True)
    for source, name in zip(sources, model.sources):
        emit("STATUS", "Saving %s..." % name)
        soundfile.write(os.path.join(options["out"], name + ".wav"), source.cpu().numpy().T,
                        model.samplerate, subtype="PCM_16")
    emit("STATUS", "Finalizing results...")


if __name__ == "__main__":
    main()
)py";
    // The literal opens with a line break straight after its delimiter. Text moved up onto that
    // opening line would lose its first character here.
    return text + 1; // past the first line break
}

// The text is decoded as UTF-8 first, so a character beyond ASCII in the script would survive the
// trip through juce::String.
bool writeStemSeparationWrapperScript (const juce::File& file)
{
    // The outcome of the delete is not looked at, and a file that does not exist is no obstacle.
    // The return value comes from the write alone.
    file.deleteFile();
    // UTF-8 without a byte-order mark; each LF written as CR LF.
    return file.replaceWithText (juce::String::fromUTF8 (stemSeparationWrapperScript()), false, false, "\r\n");
}
} // namespace Virodad
