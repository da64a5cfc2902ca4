#pragma once

#include <juce_core/juce_core.h>

namespace VirodadTest
{
// One-shot HTTP server on the loopback interface: answers the first request
// with a fixed status and body and keeps what it received. A declared length
// other than -1 is sent as the Content-Length whatever the body's size (a
// longer one makes a reply cut short).
class LoopbackHttpServer : public juce::Thread
{
public:
    LoopbackHttpServer (int statusToSend, juce::String bodyToSend, juce::int64 declaredLength = -1);
    ~LoopbackHttpServer() override;

    int port() const { return listener.getBoundPort(); }
    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String (port()); }
    juce::String received() const; // the whole request, empty until one arrived
    juce::String receivedBody() const { return received().fromFirstOccurrenceOf ("\r\n\r\n", false, false); }

    void run() override;

private:
    juce::StreamingSocket listener;
    const int status;
    const juce::String body;
    const juce::int64 declared;
    juce::CriticalSection lock;
    juce::String request;
};

// A loopback port nobody listens on (one just given up).
int closedLoopbackPort();
} // namespace VirodadTest
