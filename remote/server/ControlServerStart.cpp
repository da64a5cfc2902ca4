/*
 * Gathers the steps around starting the control server: binding a port, choosing the folder of web
 * files, making the secrets a client can sign in with, and sorting log lines. The functions share
 * no state, except that the token is kept in a function-local static for the rest of the run.
 * Failures come back as values, namely -1, an empty file or an empty string, so a caller has to
 * test for them before going on.
 */
#include "remote/server/ControlServerStart.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/platform_util.h>

#include <cstring>
#include <random>

namespace Virodad
{
int listenOnFirstFreePort (WebSocketControlServer& server, int configuredPort,
                           const std::function<void (const juce::String&, bool)>& log)
{
    // Near the top of the range the second condition ends the loop early: from 65530 it tries
    // 65530 to 65535, six ports instead of ten.
    for (int port = configuredPort; port < configuredPort + controlServerPortAttempts && port <= 65535; ++port)
    {
        if (server.startListening (port))
        {
            log ("[WS CONTROL] HTTPS/WSS server started on port " + juce::String (port), false);
            return port;
        }
        log ("[WS CONTROL] Port " + juce::String (port) + " unavailable, trying next...", true);
    }
    log ("[WS CONTROL] Failed to start on ports " + juce::String (configuredPort) + "-"
             + juce::String (configuredPort + controlServerPortAttempts - 1),
         false);
    return -1;
}

juce::File findControlWebRoot (const juce::File& executable, const juce::File& workingFolder,
                               const std::function<void (const juce::String&)>& verboseLog)
{
    const auto log = [&verboseLog] (const juce::String& line)
    {
        // The header's default argument is an empty std::function, and calling one throws
        // std::bad_function_call.
        if (verboseLog)
            verboseLog (line);
    };
    log ("[WS CONTROL] Executable: " + executable.getFullPathName());
    for (const auto& candidate : {executable.getParentDirectory().getChildFile ("web"), workingFolder.getChildFile ("web")})
    {
        const bool hasIndex = candidate.getChildFile ("index.html").existsAsFile();
        log ("[WS CONTROL] Web dir candidate: " + candidate.getFullPathName() + " index.html=" + (hasIndex ? "yes" : "no"));
        if (! hasIndex)
            continue;
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (candidate, false, "*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());
        // Directory order is unspecified, so sorting keeps the logged list comparable between
        // runs. The names serve the log line only.
        names.sortNatural();
        log ("[WS CONTROL] Serving web UI from " + candidate.getFullPathName() + " files=[" + names.joinIntoString (", ") + "]");
        return candidate;
    }
    return {};
}

juce::String generateRemotePassword()
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_init (&entropy);
    mbedtls_ctr_drbg_init (&drbg);
    unsigned char bytes[16] {};
    const char* personal = "virodad remote password";
    // The && skips drawing bytes from a generator that was not seeded. Both outcomes still reach
    // the two frees below.
    const bool ok = mbedtls_ctr_drbg_seed (&drbg, mbedtls_entropy_func, &entropy,
                                           reinterpret_cast<const unsigned char*> (personal), std::strlen (personal)) == 0
                 && mbedtls_ctr_drbg_random (&drbg, bytes, sizeof (bytes)) == 0;
    mbedtls_ctr_drbg_free (&drbg);
    mbedtls_entropy_free (&entropy);
    if (! ok)
        return {}; // never a weak password: the caller keeps the server locked

    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    juce::String text;
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (auto b : bytes)
    {
        accumulator = (accumulator << 8) | b;
        bits += 8;
        // Bytes are regrouped into 6-bit indexes. A first byte of 0x41 (01000001) gives 010000 =
        // 16, "Q", and its last two bits wait for the next byte. Bits already used stay higher up
        // in the accumulator, where the mask drops them.
        while (bits >= 6)
        {
            bits -= 6;
            text += juce::String::charToString (alphabet[(accumulator >> bits) & 63]);
        }
    }
    // 128 bits make 21 full groups and leave 2 bits, which are shifted up by 4 to form the 22nd
    // character.
    if (bits > 0)
        text += juce::String::charToString (alphabet[(accumulator << (6 - bits)) & 63]);
    mbedtls_platform_zeroize (bytes, sizeof (bytes));
    return text;
}

juce::String localClientTokenForThisRun()
{
    // Initialisation of a local static runs once even when threads race here. An empty result from
    // the catch is kept for the whole run too; there is no second try.
    static const juce::String token = []
    {
        try
        {
            std::random_device device;
            unsigned char bytes[32] {};
            for (auto& b : bytes)
                b = static_cast<unsigned char> (device());
            const auto hex = juce::String::toHexString (bytes, static_cast<int> (sizeof (bytes)), 0);
            mbedtls_platform_zeroize (bytes, sizeof (bytes));
            return hex;
        }
        catch (...)
        {
            return juce::String(); // no token: scripts stay out rather than share a guessable one
        }
    }();
    return token;
}

bool isNormalControlLogLine (const juce::String& line)
{
    // The choice rests on wording alone: "auth failed" counts as normal, "auth succeeded" does
    // not. Rewording a log message can therefore move it between the two levels.
    return line.containsIgnoreCase ("failed") || line.containsIgnoreCase ("exception")
        || line.containsIgnoreCase ("rejected");
}
} // namespace Virodad
