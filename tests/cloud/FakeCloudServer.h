#pragma once

// A stand-in for the API server on 127.0.0.1: each request goes to a handler
// that the test supplies (fault switches are just handlers). It keeps every
// request line and flags any that carries a token.

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace VirodadTest
{
class FakeCloudServer : public juce::Thread
{
public:
    struct Request
    {
        juce::String verb, path, headers;
        juce::MemoryBlock body;
        juce::String header (const juce::String& name) const;
    };

    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::int64 declaredLength = -1; // -1: the body's own size
        static Response text (int status, const juce::String& text);
    };

    using Handler = std::function<Response (const Request&, int requestIndex)>;

    explicit FakeCloudServer (Handler handler);
    ~FakeCloudServer() override;

    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }
    int requestCount() const;
    std::vector<Request> requests() const;
    // Request lines that named a token: never expected.
    juce::StringArray tokenLeaks() const;

    void run() override;

private:
    void serve (juce::StreamingSocket& client);

    juce::StreamingSocket listener;
    Handler handler;
    mutable juce::CriticalSection lock;
    std::vector<Request> seen;
    juce::StringArray leaks;
};
// The cloud in miniature, as a handler: "POST /v1/projects" creates a
// project, any other PUT or POST keeps its body under its path, GET and HEAD answer from
// what was kept (404 otherwise).
class FakeCloudStore
{
public:
    FakeCloudServer::Handler handler();
    // The kept body of a path; false when none.
    bool find (const juce::String& path, juce::MemoryBlock& body) const;
    juce::StringArray keptPaths() const;
    int projectsCreated() const;

private:
    FakeCloudServer::Response answer (const FakeCloudServer::Request& request);
    mutable juce::CriticalSection lock;
    std::map<juce::String, juce::MemoryBlock> bodies;
    int projects = 0;
};
} // namespace VirodadTest
