/*
 * Runs a small HTTP server on its own thread, plus an in-memory store that can act as its handler.
 * The thread accepts one connection at a time, reads a whole request, records it, asks the handler
 * for a response and closes the connection. Tests read the recorded requests and stored bodies
 * from other threads, so the server and the store each guard their data with their own lock.
 */
#include "cloud/FakeCloudServer.h"

#include "Common/SocketWrites.h"

namespace VirodadTest
{
juce::String FakeCloudServer::Request::header (const juce::String& name) const
{
    // The first line whose name matches, ignoring case, wins. The value starts after the first
    // colon, so a value such as "a:b" stays whole; a missing header gives an empty string.
    for (auto& line : juce::StringArray::fromLines (headers))
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}

FakeCloudServer::Response FakeCloudServer::Response::text (int status, const juce::String& text)
{
    Response r;
    r.status = status;
    r.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return r;
}

FakeCloudServer::FakeCloudServer (Handler h) : juce::Thread ("fake cloud"), handler (std::move (h))
{
    // Port 0 lets the system pick a free port, which baseUrl reads back, so several servers can
    // run at once.
    listener.createListener (0, "127.0.0.1");
    startThread();
}

FakeCloudServer::~FakeCloudServer()
{
    signalThreadShouldExit();
    // Closing the listener ends the blocking wait in run, which then sees a null client and
    // returns. Without it the thread would sit in the wait and not notice the exit flag.
    listener.close();
    stopThread (4000);
}

int FakeCloudServer::requestCount() const
{
    const juce::ScopedLock hold (lock);
    return (int)seen.size();
}

std::vector<FakeCloudServer::Request> FakeCloudServer::requests() const
{
    const juce::ScopedLock hold (lock);
    return seen;
}

juce::StringArray FakeCloudServer::tokenLeaks() const
{
    const juce::ScopedLock hold (lock);
    return leaks;
}

void FakeCloudServer::run()
{
    while (!threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr)
            return;
        serve (*client);
    }
}

void FakeCloudServer::serve (juce::StreamingSocket& client)
{
    juce::MemoryBlock data;
    char buffer[8192];
    // Stays -1 until the blank line after the headers has been found; the body length is unknown
    // before that.
    int headerEnd = -1;
    juce::int64 length = 0;
    for (;;)
    {
        if (client.waitUntilReady (true, 5000) != 1)
            return;
        const int n = client.read (buffer, sizeof (buffer), false);
        if (n <= 0)
            return;
        data.append (buffer, (size_t)n);
        if (headerEnd < 0)
        {
            const auto text = juce::String::fromUTF8 ((const char*)data.getData(), (int)juce::jmin ((size_t)65536, data.getSize()));
            headerEnd = text.indexOf ("\r\n\r\n");
            if (headerEnd >= 0)
            {
                // Without a Content-Length line this yields an empty string, which reads as 0, so
                // the request is complete at the blank line.
                const auto lengthLine = text.substring (0, headerEnd).fromFirstOccurrenceOf ("Content-Length:", false, true);
                length = lengthLine.upToFirstOccurrenceOf ("\r\n", false, false).trim().getLargeIntValue();
            }
        }
        // The 4 is the blank line's "\r\n\r\n". With headers ending at 100 and a length of 20,
        // reading goes on until 124 bytes are in.
        if (headerEnd >= 0 && (juce::int64)data.getSize() >= headerEnd + 4 + length)
            break;
    }
    const auto head = juce::String::fromUTF8 ((const char*)data.getData(), headerEnd);
    Request request;
    const auto requestLine = head.upToFirstOccurrenceOf ("\r\n", false, false);
    request.verb = requestLine.upToFirstOccurrenceOf (" ", false, false);
    // Taking the text between the first and last space drops the HTTP version and keeps the query
    // string as part of the path.
    request.path = requestLine.fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false);
    request.headers = head.fromFirstOccurrenceOf ("\r\n", false, false);
    request.body.append ((const char*)data.getData() + headerEnd + 4, (size_t)length);
    int index = 0;
    {
        // The request is recorded before the handler runs, so its index is its position in arrival
        // order, from 0. Only the request line is searched for "token"; an Authorization header is
        // not flagged.
        const juce::ScopedLock hold (lock);
        index = (int)seen.size();
        seen.push_back (request);
        if (requestLine.containsIgnoreCase ("token"))
            leaks.add (requestLine);
    }
    // Called on the server thread with the lock released, so a handler may itself call
    // requestCount or requests.
    const auto response = handler (request, index);
    // A handler can declare a length that differs from the body: 100 declared with 10 bytes sent
    // looks to the client like a download cut short.
    const auto declared = response.declaredLength >= 0 ? response.declaredLength : (juce::int64)response.body.getSize();
    const auto replyHead = "HTTP/1.1 " + juce::String (response.status) + " X\r\nContent-Length: " + juce::String (declared)
                           + "\r\nConnection: close\r\n\r\n";
    if (!Virodad::writeWholeToSocket (client, replyHead))
        return;
    // A HEAD reply still declares the body's length but sends no body, as HTTP requires.
    if (request.verb != "HEAD" && !response.body.isEmpty())
        Virodad::writeWholeToSocket (client, response.body.getData(), response.body.getSize());
}

FakeCloudServer::Handler FakeCloudStore::handler()
{
    // The handler captures this, so the store must outlive the server that uses it.
    return [this] (const FakeCloudServer::Request& request, int) { return answer (request); };
}

FakeCloudServer::Response FakeCloudStore::answer (const FakeCloudServer::Request& request)
{
    const juce::ScopedLock hold (lock);
    if (request.verb == "POST" && request.path == "/v1/projects")
    {
        const auto asked = juce::JSON::parse (request.body.toString());
        auto* project = new juce::DynamicObject();
        // Ids count up from "proj-1". The new project is not put in bodies, so reading it back by
        // path gives 404 unless something was stored there.
        project->setProperty ("id", "proj-" + juce::String (++projects));
        for (auto* field : {"title", "visibility", "description", "tags"})
            project->setProperty (field, asked.getProperty (field, {}));
        project->setProperty ("role", "owner");
        return FakeCloudServer::Response::text (201, juce::JSON::toString (juce::var (project)));
    }
    if (request.verb == "PUT" || request.verb == "POST")
    {
        // A second write to the same path replaces the first. The key includes any query string,
        // so the same path with another query is a separate entry.
        bodies[request.path] = request.body;
        return FakeCloudServer::Response::text (201, "{}");
    }
    const auto found = bodies.find (request.path);
    if (found == bodies.end())
        return FakeCloudServer::Response::text (404, "");
    FakeCloudServer::Response reply;
    reply.body = found->second;
    return reply;
}

bool FakeCloudStore::find (const juce::String& path, juce::MemoryBlock& body) const
{
    const juce::ScopedLock hold (lock);
    const auto found = bodies.find (path);
    if (found == bodies.end())
        return false;
    body = found->second;
    return true;
}

juce::StringArray FakeCloudStore::keptPaths() const
{
    const juce::ScopedLock hold (lock);
    juce::StringArray paths;
    for (const auto& [path, body] : bodies)
        paths.add (path);
    return paths;
}

int FakeCloudStore::projectsCreated() const
{
    const juce::ScopedLock hold (lock);
    return projects;
}
} // namespace VirodadTest
