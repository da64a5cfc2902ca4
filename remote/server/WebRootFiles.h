#pragma once

// Which file of the browser interface's folder a GET path names: only files
// below that folder, reached without "..", absolute paths or symbolic links.
#include <juce_core/juce_core.h>

namespace Virodad
{
struct WebRootAnswer
{
    int status = 404; // 200, 403 or 404
    juce::File file;
};

WebRootAnswer resolveWebRootFile (const juce::File& webRoot, const juce::String& requestPath);
juce::String mimeTypeForExtension (const juce::File& file);

// The page served while no browser-interface folder exists.
juce::String controlDiagnosticPage (int port);
} // namespace Virodad
