#pragma once

// The control server's own TLS identity: a self-signed leaf certificate
// (RSA 2048, server authentication only, 397 days) that names localhost, the
// product's local host name and every address the machine has had, with its
// key. Kept in the credentials folder as "control-cert.pem",
// "control-key.pem" (mode 0600, folder 0700) and "control-cert-sans.txt";
// renewed when it no longer covers this machine, misnames one of its
// addresses, is a CA, lives too long or is within 30 days of its end. Runs on whichever thread asks (the server
// asks once per run, under its credentials lock).
#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
struct TlsCredentials
{
    juce::String certificatePem;
    juce::String privateKeyPem;
    bool isValid() const { return certificatePem.isNotEmpty() && privateKeyPem.isNotEmpty(); }
};

constexpr int controlCertificateLifetimeDays = 397;
constexpr int controlCertificateRenewDays = 30;

// 127.0.0.1, ::1, then the machine's addresses, each once.
juce::StringArray currentLocalAddresses();

// Loads the stored credentials when they still fit, else makes and stores new
// ones; an empty result when no credentials could be made.
TlsCredentials loadOrCreateTlsCredentials (const juce::File& folder, const juce::StringArray& localAddresses,
                                           const std::function<void (const juce::String&)>& log);

// One new certificate and key; the error text says which step failed.
TlsCredentials generateSelfSignedCertificate (const juce::StringArray& sanAddresses, juce::String& error);

juce::String mbedTlsErrorText (int code);
} // namespace Virodad
