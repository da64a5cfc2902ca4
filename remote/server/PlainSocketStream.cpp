/*
 * Moves plain bytes over an accepted control socket without waiting in a read or write, and holds
 * the socket helpers that the TLS streams share. The constructor copies the socket's handle into
 * net.fd and makes it non-blocking; from then on net.fd is the open flag that read, write and
 * waitUntilReady test first. Callers wait in waitUntilReady, then read or write, and take 0 as try
 * again.
 */
#include "remote/server/SocketStream.h"

#if JUCE_WINDOWS
 #include <winsock2.h>
#else
 #include <cerrno>
 #include <netinet/in.h>
 #include <netinet/tcp.h>
 #include <sys/socket.h>
#endif

namespace Virodad
{
int sendOnSocketWithoutSignal (void* netContext, const unsigned char* data, size_t size)
{
#if defined (MSG_NOSIGNAL)
    const int fd = static_cast<mbedtls_net_context*> (netContext)->fd;
    const auto n = ::send (fd, data, size, MSG_NOSIGNAL);
    if (n >= 0)
        return static_cast<int> (n);
    // These mean try later, not a failure. Mbed TLS expects this code from a send callback, and
    // PlainSocketStream::write turns it into 0.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    return errno == EPIPE || errno == ECONNRESET ? MBEDTLS_ERR_NET_CONN_RESET : MBEDTLS_ERR_NET_SEND_FAILED;
#else
    return mbedtls_net_send (netContext, data, size);
#endif
}

void prepareControlSocket (void* netContext)
{
    auto* net = static_cast<mbedtls_net_context*> (netContext);
    mbedtls_net_set_nonblock (net);
    // Replies are small and answer requests: waiting to coalesce them only adds delay.
    int on = 1;
    ::setsockopt (net->fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*> (&on), sizeof (on));
}

int pollSocket (void* netContext, bool forReading, int timeoutMs)
{
    // A negative time-out becomes 0, a check without waiting: cast as it is, -1 would tell
    // mbedtls_net_poll to wait without end.
    const int r = mbedtls_net_poll (static_cast<mbedtls_net_context*> (netContext),
                                    forReading ? MBEDTLS_NET_POLL_READ : MBEDTLS_NET_POLL_WRITE,
                                    static_cast<uint32_t> (juce::jmax (0, timeoutMs)));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

WebSocketControlServer::PlainSocketStream::PlainSocketStream (std::unique_ptr<juce::StreamingSocket> s)
    : socket (std::move (s))
{
    net.fd = socket != nullptr ? socket->getRawSocketHandle() : -1;
    if (net.fd >= 0)
        prepareControlSocket (&net);
}

void WebSocketControlServer::PlainSocketStream::close()
{
    // The handle number may be reused at once: forget it before it goes.
    net.fd = -1;
    if (socket != nullptr)
        socket->close();
}

int WebSocketControlServer::PlainSocketStream::read (void* buffer, int maxBytes)
{
    if (net.fd < 0)
        return -1;
    const int n = mbedtls_net_recv (&net, static_cast<unsigned char*> (buffer), static_cast<size_t> (maxBytes));
    if (n > 0)
        return n;
    // Receiving 0 bytes means the peer closed its side, so it gives -1 and not the 0 that stands
    // for try again.
    return n == MBEDTLS_ERR_SSL_WANT_READ ? 0 : -1;
}

int WebSocketControlServer::PlainSocketStream::write (const void* data, int size)
{
    if (net.fd < 0)
        return -1;
    const int n = sendOnSocketWithoutSignal (&net, static_cast<const unsigned char*> (data), static_cast<size_t> (size));
    if (n > 0)
        return n;
    return n == MBEDTLS_ERR_SSL_WANT_WRITE ? 0 : -1;
}

int WebSocketControlServer::PlainSocketStream::waitUntilReady (bool forReading, int timeoutMs)
{
    return net.fd < 0 ? -1 : pollSocket (&net, forReading, timeoutMs);
}
} // namespace Virodad
