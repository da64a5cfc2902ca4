/*
 * Downloads an update file on a background thread and gives it its final name only after its
 * checks pass. start stores the request and launches the thread; run calls transfer, which opens
 * the address, fills a ".part" file, checks it and moves it into place. Progress and the single
 * outcome travel back as calls posted to the message thread, each guarded by the shared alive
 * flag. The free functions check addresses, choose file names and word the texts for the user.
 * transfer is static and gets all it needs as arguments, so it also runs without a thread.
 */
#include "dialogs/UpdateDownload.h"

#include "platform/ExclusiveFile.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace Virodad
{
bool isSecureDownloadUrl (const juce::String& url)
{
    const juce::URL parsed (url.trim());
    // The prefix test ignores case and surrounding spaces. The domain test turns away an address
    // that has the scheme but no host.
    return url.trim().startsWithIgnoreCase ("https://") && parsed.isWellFormed() && parsed.getDomain().isNotEmpty();
}

bool isSha256Hex (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
}

juce::String updateFileNameFromUrl (const juce::String& url)
{
    auto name = url.fromLastOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false);
    // Unescaping has to come before the legal-name step, so that an escaped separator is removed
    // as well: "files/..%2Fx.zip" gives "..%2Fx.zip", then "../x.zip", then "..x.zip", and the
    // loop below leaves "x.zip".
    name = juce::URL::removeEscapeChars (name).trim();
    name = juce::File::createLegalFileName (name).trim();
    while (name.startsWithChar ('.'))
        name = name.substring (1);
    return name.isEmpty() ? juce::String ("Virodad-update") : name;
}

juce::File freeDownloadTarget (const juce::File& folder, const juce::String& fileName)
{
    // A name whose ".part" sibling exists counts as taken, because transfer must be able to create
    // that sibling itself.
    const auto isFree = [] (const juce::File& f) { return !f.exists() && !f.getSiblingFile (f.getFileName() + ".part").exists(); };
    auto candidate = folder.getChildFile (fileName);
    const auto stem = candidate.getFileNameWithoutExtension();
    const auto extension = candidate.getFileExtension();
    // Numbering starts at 2: with "app.zip" taken, "app (2).zip" is tried next. Just the last
    // extension is split off, so "app.tar.gz" becomes "app.tar (2).gz". The highest number tried
    // is 9999.
    for (int n = 2; !isFree (candidate) && n < 10000; ++n)
        candidate = folder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);
    return candidate;
}

juce::String formatByteSize (juce::int64 n)
{
    // Units step by 1024: 1023 gives "1023 B" and 1536 gives "1.5 KB".
    if (n < 1024)
        return juce::String (n) + " B";
    if (n < 1048576)
        return juce::String ((double) n / 1024.0, 1) + " KB";
    if (n < 1073741824)
        return juce::String ((double) n / 1048576.0, 1) + " MB";
    return juce::String ((double) n / 1073741824.0, 2) + " GB";
}

juce::String downloadProgressText (juce::int64 received, juce::int64 total, double speed)
{
    auto text = formatByteSize (received);
    if (total > 0)
        text << " / " << formatByteSize (total);
    // A speed of 512 bytes per second or less hides both the speed and the time left. transfer
    // passes 0 during the first 0.2 seconds, when an average would jump about.
    if (speed > 512.0)
    {
        text << juce::String::fromUTF8 ("  \xc2\xb7  ") << formatByteSize ((juce::int64) speed) << "/s";
        if (total > 0)
        {
            // Clamped at zero in case more arrives than was announced. With 1 MB of 3 MB received
            // at 1 MB/s this is 2 and reads "2s"; 90 seconds reads "1m 30s".
            const double seconds = juce::jmax (0.0, (double) (total - received) / speed);
            const auto remaining = seconds < 60.0 ? juce::String ((int) std::ceil (seconds)) + "s"
                                                  : juce::String ((int) (seconds / 60.0)) + "m "
                                                        + juce::String ((int) seconds % 60) + "s";
            text << juce::String::fromUTF8 ("  \xc2\xb7  ~") << remaining << " remaining";
        }
    }
    return text;
}

// The file matters for saved alone; the other results ignore it.
juce::String downloadResultText (UpdateDownloadResult result, const juce::File& file)
{
    switch (result)
    {
        case UpdateDownloadResult::saved: return TRANS ("Saved to ") + file.getFullPathName();
        case UpdateDownloadResult::networkError: return TRANS ("Download failed (network error).");
        case UpdateDownloadResult::writeError: return TRANS ("Could not write to Downloads folder.");
        case UpdateDownloadResult::incomplete: return TRANS ("Download failed (incomplete).");
        case UpdateDownloadResult::verificationFailed: return TRANS ("Download failed (verification failed).");
        case UpdateDownloadResult::insecureAddress: return TRANS ("Download refused: the address is not https.");
        case UpdateDownloadResult::cancelled: return TRANS ("Download cancelled.");
    }
    return {};
}

std::unique_ptr<juce::InputStream> UpdateDownloader::openWithVerifiedTls (const juce::URL& url, int& status)
{
    // libcurl verifies the server certificate by default; redirects are not
    // followed, so the file comes from the https address the server named.
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withHttpRequestCmd ("GET")
                                             .withConnectionTimeoutMs (10000)
                                             .withNumRedirectsToFollow (0)
                                             .withStatusCode (&status));
    return std::unique_ptr<juce::InputStream> (stream.release());
}

// Checks come in order of cost: the address, then the response, then the disk. Nothing is written
// before the server has answered with 200.
UpdateDownloadOutcome UpdateDownloader::transfer (const juce::String& address, const juce::String& hash,
                                                  const juce::File& folder, const Opener& open,
                                                  const std::atomic<bool>& cancel,
                                                  const std::function<bool()>& shouldExit, const Progress& progress)
{
    using R = UpdateDownloadResult;
    if (!isSecureDownloadUrl (address))
        return {R::insecureAddress, {}};
    int status = 0;
    auto stream = open ? open (juce::URL (address.trim()), status) : nullptr;
    // Any other status counts as a network error, redirects included, as they are not followed.
    if (stream == nullptr || status != 200)
        return {R::networkError, {}};

    if (!folder.isDirectory() && !folder.createDirectory())
        return {R::writeError, {}};
    const auto target = freeDownloadTarget (folder, updateFileNameFromUrl (address));
    const auto part = target.getSiblingFile (target.getFileName() + ".part");
    // Negative when the server announces no length; the fraction reported is then -1 and the
    // length comparison is left out.
    const juce::int64 total = stream->getTotalLength();
    juce::int64 received = 0;
    // Set when a write to the ".part" file fails; reported as writeError after the loop.
    bool readFailed = false;
    {
        // The block closes the stream before the file is hashed, moved or deleted. A null result
        // returns without deleting anything, since an existing ".part" file was not made by this
        // transfer.
        auto out = Platform::createFileExclusively (part);
        if (out == nullptr)
            return {R::writeError, {}};
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::HeapBlock<char> buffer (65536);
        // Cancelling takes effect between reads, so a read that is waiting for data has to return
        // first.
        while (!cancel && !(shouldExit && shouldExit()))
        {
            const int n = stream->read (buffer.get(), 65536);
            // Ends the loop at the end of the data and on a read error alike; the byte count below
            // tells a short file from a full one when a length was announced.
            if (n < 1)
                break;
            if (!out->write (buffer.get(), (size_t) n))
            {
                readFailed = true;
                break;
            }
            received += n;
            const double elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            if (progress)
                progress (total >= 1 ? (double) received / (double) total : -1.0,
                          downloadProgressText (received, total, elapsed > 0.2 ? (double) received / elapsed : 0.0));
        }
        out->flush();
    }
    // Failures from here on remove the partial file, which this transfer created.
    const auto fail = [&part] (R result) { part.deleteFile(); return UpdateDownloadOutcome{result, {}}; };
    // Tested before the other results, so a transfer the user stopped is reported as cancelled and
    // not as incomplete.
    if (cancel || (shouldExit && shouldExit()))
        return fail (R::cancelled);
    if (readFailed)
        return fail (R::writeError);
    // An empty file is refused whatever length was announced. With 1000 bytes announced, 900
    // received is incomplete.
    if (received == 0 || (total >= 0 && received != total))
        return fail (R::incomplete);
    if (isSha256Hex (hash) && !juce::SHA256 (part).toHexString().equalsIgnoreCase (hash.trim()))
        return fail (R::verificationFailed);
    // The target may have appeared meanwhile: never overwrite a file.
    const auto final = target.exists() ? freeDownloadTarget (folder, target.getFileName()) : target;
    if (!part.moveFileTo (final))
        return fail (R::writeError);
    return {R::saved, final};
}

UpdateDownloader::UpdateDownloader() : juce::Thread ("Downloader") {}

UpdateDownloader::~UpdateDownloader()
{
    // The order matters: queued calls are disarmed first, then the read loop is told to stop, then
    // the thread is waited for, up to 5 seconds. The wait belongs in this body because run uses
    // members that are destroyed right after it.
    alive->store (false);
    cancelRequested = true;
    stopThread (5000);
}

bool UpdateDownloader::start (const juce::String& address, const juce::String& hash, const juce::File& into,
                              Progress progress, Done done)
{
    // run reads the members below without a lock, so they may change only while no thread is
    // running.
    if (isThreadRunning())
        return false;
    url = address;
    sha256 = hash;
    folder = into;
    onProgress = std::move (progress);
    onDone = std::move (done);
    // Clears an earlier cancel, which would otherwise end the new download before its first read.
    cancelRequested = false;
    startThread();
    return true;
}

void UpdateDownloader::run()
{
    // Each posted call keeps its own share of the flag, so it can be tested after the downloader
    // is gone. Test and call are two steps, so the downloader must be destroyed on the message
    // thread, where no posted call can be halfway through.
    const auto post = [flag = alive] (std::function<void()> call)
    {
        juce::MessageManager::callAsync ([flag, call = std::move (call)]
                                         {
                                             if (flag->load())
                                                 call();
                                         });
    };
    // Progress notes are posted at most every 100 ms, the last one always.
    double lastPost = 0.0;
    const auto outcome = transfer (
        url, sha256, folder, opener, cancelRequested, [this] { return threadShouldExit(); },
        [&] (double fraction, const juce::String& text)
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (now - lastPost < 100.0 || !onProgress)
                return;
            lastPost = now;
            post ([this, fraction, text] { onProgress (fraction, text); });
        });
    // Posted after the progress calls, so the outcome is the last thing the owner hears of this
    // download.
    post ([this, outcome] {
        if (onDone)
            onDone (outcome);
    });
}
} // namespace Virodad
