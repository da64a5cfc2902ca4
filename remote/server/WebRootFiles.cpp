/*
 * Turns the path of a GET request into an HTTP status and a file below a given folder, picks a
 * content type by file ending, and builds the HTML page that explains the control port. A path is
 * first judged as text, then followed on disk one step at a time, and a path that names no file
 * falls back to the start page. File contents are neither read nor sent here.
 */
#include "remote/server/WebRootFiles.h"

namespace Virodad
{
namespace
{
// Every step below the root must be a plain folder or file: a link could
// lead anywhere on the disk.
bool staysInsideWithoutLinks (const juce::File& root, const juce::StringArray& parts, juce::File& result)
{
    // isSymbolicLink looks at the last component only, so each step is tested on its own: for
    // assets/app.js first assets, then app.js.
    auto current = root;
    for (const auto& part : parts)
    {
        current = current.getChildFile (part);
        if (current.isSymbolicLink())
            return false;
    }
    // getChildFile drops the path so far when a part counts as absolute, as a leading ~ does
    // outside Windows, so the place reached is compared with the root once more.
    if (! current.isAChildOf (root))
        return false;
    result = current;
    return true;
}
} // namespace

WebRootAnswer resolveWebRootFile (const juce::File& webRoot, const juce::String& requestPath)
{
    auto path = requestPath;
    if (path.isEmpty() || path == "/")
        path = "/index.html";
    const auto relative = path.fromFirstOccurrenceOf ("/", false, false);
    // Judged before the disk is touched. "//x" is refused because its relative part still starts
    // with a slash, and "/a..b" because two dots in a row are enough.
    const bool refused = path.contains ("..") || ! path.startsWithChar ('/') || path.containsChar ('\\')
                      || path.containsChar (':') || relative.startsWithChar ('/') || path.containsChar (0);
    if (refused)
        return {403, {}};

    juce::StringArray parts;
    parts.addTokens (relative, "/", {});
    parts.removeEmptyStrings();
    juce::File file;
    if (! staysInsideWithoutLinks (webRoot, parts, file))
        return {403, {}};
    // A folder or a missing name goes on to the start page, so 404 is left for a root without a
    // usable index.html.
    if (file.existsAsFile())
        return {200, file};

    // Routes of the browser interface load its start page.
    const auto index = webRoot.getChildFile ("index.html");
    if (index.existsAsFile() && ! index.isSymbolicLink())
        return {200, index};
    return {404, {}};
}

// The ending is compared with its dot and without regard to case: LOGO.PNG gives image/png, and
// app.json does not match .js.
juce::String mimeTypeForExtension (const juce::File& file)
{
    static const std::pair<const char*, const char*> types[] {
        {".html", "text/html; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".js", "application/javascript; charset=utf-8"}, {".json", "application/json; charset=utf-8"},
        {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"}, {".woff2", "font/woff2"}, {".woff", "font/woff"}, {".ttf", "font/ttf"},
    };
    const auto name = file.getFileName();
    for (const auto& [ending, type] : types)
        if (name.endsWithIgnoreCase (ending))
            return type;
    return "application/octet-stream";
}
juce::String controlDiagnosticPage (int port)
{
    const auto address = "wss://127.0.0.1:" + juce::String (port) + "/v1/control";
    return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Virodad WebSocket Control</title>"
           "<style>body{font-family:Segoe UI,Arial,sans-serif;margin:32px;line-height:1.45;max-width:820px}"
           "code,pre{background:#f4f4f4;border-radius:4px}code{padding:2px 4px}pre{padding:12px;overflow:auto}"
           "</style></head><body>"
           "<h1>Virodad WebSocket Control</h1>"
           "<p>This port is the WebSocket control endpoint. Typing the URL in a browser address bar sends a normal "
           "HTTP request, not a WebSocket command.</p>"
           "<p>Use JavaScript or a WebSocket client to connect to <code>" + address + "</code>.</p>"
           "<pre>const ws = new WebSocket(\"" + address + "\");\n"
           "ws.onopen = () =&gt; ws.send(JSON.stringify({\"type\":\"hello\",\"id\":\"hello-1\"}));\n"
           "ws.onmessage = event =&gt; console.log(JSON.parse(event.data));</pre>"
           "<p>The browser web UI bundle was not found. Build it with <code>./build.sh web</code>, or copy it to a "
           "<code>web</code> directory next to the executable.</p>"
           "</body></html>\n";
}
} // namespace Virodad
