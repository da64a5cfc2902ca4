/*
 * Runs the update download against a loopback HTTP server or an in-memory stream and checks two
 * things: the reported result and how many files stay in a throwaway folder. Most cases go through
 * fetch(), which hands UpdateDownloader::transfer an opener that redirects the https address to
 * the local port. The last test drives the whole dialog instead, swapping in the same opener and a
 * temporary downloads folder before it clicks the button. File naming and the progress texts are
 * checked without any transfer.
 */
#include "dialogs/UpdateDialog.h"
#include "dialogs/UpdateDownload.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"

#include <juce_cryptography/juce_cryptography.h>
#include <gtest/gtest.h>

namespace
{
using Virodad::UpdateDownloader;
using Virodad::UpdateDownloadResult;

// The fake API server speaks plain HTTP on loopback: the opener maps the
// https address the dialog checks onto it.
UpdateDownloader::Opener loopbackOpener (int port)
{
    // The port is captured by value, so the opener can be stored in the dialog's downloader and
    // run after this function has returned.
    return [port] (const juce::URL& url, int& status) -> std::unique_ptr<juce::InputStream>
    {
        const juce::URL plain ("http://127.0.0.1:" + juce::String (port) + "/" + url.getSubPath());
        auto stream = plain.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                   .withConnectionTimeoutMs (3000)
                                                   .withStatusCode (&status));
        return std::unique_ptr<juce::InputStream> (stream.release());
    };
}

// TemporaryFile only lends a unique path here; the constructor makes a directory of it. The name
// must stay declared before the folder, which is initialised from it. The destructor body runs
// before the members are destroyed, so the directory and its contents are gone by the time
// TemporaryFile cleans up its path.
struct Folder
{
    juce::TemporaryFile name;
    juce::File folder = name.getFile();
    Folder() { folder.createDirectory(); }
    ~Folder() { folder.deleteRecursively(); }
    // Counts subdirectories as well as files, but no hidden entries.
    int files() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles); }
};

juce::String sha256Of (const juce::String& text)
{
    // Hashes the UTF-8 bytes without the terminating zero, as the server body is compared by
    // content only. The hex digits come out in lower case.
    return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
}

UpdateDownloadResult fetch (const juce::String& url, const juce::String& hash, Folder& f, int port,
                            std::atomic<bool>* cancel = nullptr, juce::File* saved = nullptr)
{
    // Stands in when the caller passes no flag. It is a local, which is enough because transfer
    // returns its outcome only when it is done.
    std::atomic<bool> none{false};
    const auto outcome = UpdateDownloader::transfer (url, hash, f.folder, loopbackOpener (port), cancel ? *cancel : none,
                                                     {}, {});
    if (saved != nullptr)
        *saved = outcome.file;
    return outcome.result;
}

TEST (UpdateDownload, AGoodFileIsSavedWithAndWithoutAHash)
{
    const juce::String body = "the new build's bytes";
    // No hash, a lower-case hash and an upper-case one must all end in a saved file, so the
    // comparison may not depend on the case of the digits.
    for (const auto& hash : {juce::String(), sha256Of (body), sha256Of (body).toUpperCase()})
    {
        Folder f;
        VirodadTest::LoopbackHttpServer server (200, body);
        juce::File saved;
        EXPECT_EQ (fetch ("https://updates.example/files/Virodad-2.0.tar.gz?sig=1", hash, f, server.port(), nullptr, &saved),
                   UpdateDownloadResult::saved);
        EXPECT_EQ (saved.getFileName(), "Virodad-2.0.tar.gz");
        EXPECT_EQ (saved.loadFileAsString(), body);
        EXPECT_EQ (f.files(), 1); // no ".part" left behind
    }
}

TEST (UpdateDownload, ABadHashATruncatedBodyACancelAndAnHttpAddressLeaveNoFile)
{
    const juce::String body = "0123456789";
    struct Case
    {
        const char* what;
        juce::String url, hash;
        // The length the server announces. Only the "closed early" row sets one, 1000 against a
        // body of ten bytes.
        juce::int64 declared;
        bool cancel;
        // Two results are accepted per row; rows with a single valid outcome repeat it.
        UpdateDownloadResult expected, alsoAllowed;
    };
    const Case cases[]{
        {"wrong hash", "https://h/u.bin", sha256Of ("other"), -1, false, UpdateDownloadResult::verificationFailed,
         UpdateDownloadResult::verificationFailed},
        // Whether the HTTP stack fails the reply cut short or hands over the
        // short body for the length check depends on when the close arrives.
        {"closed early", "https://h/u.bin", {}, 1000, false, UpdateDownloadResult::networkError,
         UpdateDownloadResult::incomplete},
        {"cancelled", "https://h/u.bin", {}, -1, true, UpdateDownloadResult::cancelled, UpdateDownloadResult::cancelled},
        {"plain http", "http://h/u.bin", {}, -1, false, UpdateDownloadResult::insecureAddress,
         UpdateDownloadResult::insecureAddress},
        {"no scheme", "ftp://h/u.bin", {}, -1, false, UpdateDownloadResult::insecureAddress,
         UpdateDownloadResult::insecureAddress},
    };
    for (const auto& c : cases)
    {
        Folder f;
        VirodadTest::LoopbackHttpServer server (200, body, c.declared);
        // The flag is already set when the transfer starts, so this row covers a cancel before any
        // data, not one halfway through.
        std::atomic<bool> cancel{c.cancel};
        const auto result = fetch (c.url, c.hash, f, server.port(), &cancel);
        EXPECT_TRUE (result == c.expected || result == c.alsoAllowed) << c.what << ": " << (int) result;
        EXPECT_EQ (f.files(), 0) << c.what;
        // Guards the wording: no failure may show the same text as a successful save.
        EXPECT_NE (Virodad::downloadResultText (c.expected, {}), Virodad::downloadResultText (UpdateDownloadResult::saved, {}));
    }
    // A stream that ends before its announced length.
    struct ShortStream : juce::MemoryInputStream
    {
        // Delivers ten bytes and then ends while claiming 1000, which reaches the length check
        // every time, without the timing of a real connection.
        ShortStream() : juce::MemoryInputStream ("0123456789", 10, true) {}
        juce::int64 getTotalLength() override { return 1000; }
    };
    {
        Folder f;
        std::atomic<bool> no{false};
        const auto outcome = UpdateDownloader::transfer (
            "https://h/u.bin", {}, f.folder,
            [] (const juce::URL&, int& status)
            {
                // No HTTP reply fills in the status here, so the opener has to report success
                // itself.
                status = 200;
                return std::make_unique<ShortStream>();
            },
            no, {}, {});
        EXPECT_EQ (outcome.result, UpdateDownloadResult::incomplete);
        EXPECT_EQ (f.files(), 0);
    }

    Folder f;
    // The 404 body arrives complete and no hash is given, so the status alone must keep "gone"
    // from being saved as the update.
    VirodadTest::LoopbackHttpServer missing (404, "gone");
    EXPECT_EQ (fetch ("https://h/u.bin", {}, f, missing.port()), UpdateDownloadResult::networkError);
    EXPECT_EQ (f.files(), 0);
}

TEST (UpdateDownload, FileNamesAreLegalAndNeverReplaceAFile)
{
    // The query is cut off, and an empty, "." or ".." last segment falls back to a fixed name.
    // Percent escapes are decoded before these checks: %2E%2E counts as "..", and a%2Fb loses its
    // slash and becomes "ab".
    const std::pair<const char*, const char*> names[]{{"https://h/a/Virodad.zip?x=1", "Virodad.zip"},
                                                      {"https://h/a/", "Virodad-update"},
                                                      {"https://h/?q", "Virodad-update"},
                                                      {"https://h/..", "Virodad-update"},
                                                      {"https://h/.", "Virodad-update"},
                                                      {"https://h/%2E%2E", "Virodad-update"},
                                                      {"https://h/a%2Fb", "ab"}};
    for (const auto& [url, name] : names)
        EXPECT_EQ (Virodad::updateFileNameFromUrl (url), name) << url;

    Folder f;
    f.folder.getChildFile ("u.bin").replaceWithText ("mine");
    EXPECT_EQ (Virodad::freeDownloadTarget (f.folder, "u.bin").getFileName(), "u (2).bin");
    f.folder.getChildFile ("u (2).bin.part").replaceWithText ("left over");
    // A name is also taken when only its ".part" file exists, so "u (2).bin" is passed over
    // although no such finished file is there.
    EXPECT_EQ (Virodad::freeDownloadTarget (f.folder, "u.bin").getFileName(), "u (3).bin");
    EXPECT_EQ (Virodad::formatByteSize (1536), "1.5 KB");
    // 68 MB remain at 2.5 MB/s, which is 27.2 seconds, rounded up to 28.
    EXPECT_EQ (Virodad::downloadProgressText (12 * 1048576, 80 * 1048576, 2.5 * 1048576),
               juce::String::fromUTF8 ("12.0 MB / 80.0 MB  \xc2\xb7  2.5 MB/s  \xc2\xb7  ~28s remaining"));
}

TEST (UpdateDownload, TheDialogSavesOnlyAVerifiedFile)
{
    const juce::String body = "payload";
    struct Case
    {
        juce::String hash, status, button;
    };
    for (const auto& c : {Case{sha256Of (body), "Saved to ", "Open Downloads Folder"},
                          Case{sha256Of ("x"), "Download failed (verification failed).", "Retry"}})
    {
        // Declared before the dialog, as is the server, so that the dialog is destroyed first
        // while both still exist.
        Folder f;
        VirodadTest::LoopbackHttpServer server (200, body);
        SoftwareUpdateChecker::UpdateInfo info;
        info.success = info.updateAvailable = true;
        info.latestVersion = "2.0";
        info.downloadUrl = "https://updates.example/Virodad-2.0.bin";
        info.downloadSha256 = c.hash;
        UpdateDialogContent dialog (info);
        // The folder and the opener must be replaced before the click, or the download would use
        // the real ones.
        dialog.downloadsFolder = f.folder;
        dialog.getDownloader().opener = loopbackOpener (server.port());
        dialog.downloadButtonRef().triggerClick();
        // The click and the download finish through the message loop, so the test pumps it until
        // the button text shows the end state, for at most eight seconds.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&] { return dialog.downloadButtonRef().getButtonText() == c.button; }, 8000));
        EXPECT_TRUE (dialog.statusLabel().getText().startsWith (c.status)) << dialog.statusLabel().getText();
        EXPECT_EQ (f.files(), c.button == "Retry" ? 0 : 1);
    }
}
} // namespace
