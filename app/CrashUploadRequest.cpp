/*
 * Performs one blocking POST with libcurl and reports the outcome in WinHTTP terms.
 * postUploadRequest sets up a fresh handle for each call, collects the answer through appendAnswer
 * and returns either an HTTP status with its body or, through describeFailure, a failed step with
 * an error code. An HTTP error status still counts as an answer; judging it is left to the caller.
 * Nothing is kept between calls, and the owning pointers free the handle and header list on every
 * return path.
 */
#include "app/CrashUploadRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace CrashReporter
{
namespace
{
const char* const uploadUserAgent = "BrevoluntCrashReporter/1.0";
constexpr long connectTimeoutMs = 10000; // name resolution and connection
constexpr long stallTimeoutSeconds = 30; // sending the request, waiting for and reading the answer
constexpr size_t maxAnswerBytes = 4 * 1024 * 1024;

size_t appendAnswer (char* data, size_t size, size_t count, void* user)
{
    auto& answer = *static_cast<juce::MemoryOutputStream*> (user);
    // The whole chunk is reported as taken even when it is cut, because libcurl aborts the
    // transfer when the callback returns another count. With 4 bytes of room left, a chunk of 10
    // stores 4 and returns 10.
    const auto bytes = size * count;
    // A longer answer is cut, not failed: the status is what decides.
    const auto room = maxAnswerBytes - std::min (maxAnswerBytes, answer.getDataSize());
    answer.write (data, std::min (bytes, room));
    return bytes;
}

// WinHTTP error codes the library's failures stand for.
constexpr juce::uint32 winHttpTimeout = 12002, winHttpInternalError = 12004, winHttpInvalidUrl = 12005,
                       winHttpNameNotResolved = 12007, winHttpCannotConnect = 12029, winHttpConnectionError = 12030,
                       winHttpInvalidServerResponse = 12152, winHttpSecureFailure = 12175;

// Where a failed transfer stopped, in the steps of the Windows exchange: name resolution,
// connection, TLS and sending belong to sending the request; once the whole body is out,
// what fails is receiving the response.
void describeFailure (UploadExchange& exchange, CURLcode code, bool bodySent)
{
    // Used where the code alone does not tell the step: a timeout and the default case. The other
    // cases name a fixed step, whatever was sent.
    const auto sendOrReceive = bodySent ? "WinHttpReceiveResponse" : "WinHttpSendRequest";
    switch (code)
    {
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            exchange.failedCall = "WinHttpConnect";
            exchange.errorCode = winHttpInvalidUrl;
            return;
        case CURLE_COULDNT_RESOLVE_HOST:
            exchange.failedCall = "WinHttpSendRequest";
            exchange.errorCode = winHttpNameNotResolved;
            return;
        case CURLE_COULDNT_CONNECT:
            exchange.failedCall = "WinHttpSendRequest";
            exchange.errorCode = winHttpCannotConnect;
            return;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            exchange.failedCall = "WinHttpSendRequest";
            exchange.errorCode = winHttpSecureFailure;
            return;
        case CURLE_SEND_ERROR:
            exchange.failedCall = "WinHttpSendRequest";
            exchange.errorCode = winHttpConnectionError;
            return;
        case CURLE_OPERATION_TIMEDOUT:
            exchange.failedCall = sendOrReceive;
            exchange.errorCode = winHttpTimeout;
            return;
        case CURLE_RECV_ERROR:
            exchange.failedCall = "WinHttpReceiveResponse";
            exchange.errorCode = winHttpConnectionError;
            return;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
            exchange.failedCall = "WinHttpReceiveResponse";
            exchange.errorCode = winHttpInvalidServerResponse;
            return;
        // Codes without a case of their own still get a step and a nonzero code, so the user's
        // error text is not empty.
        default:
            exchange.failedCall = sendOrReceive;
            exchange.errorCode = winHttpInternalError;
            return;
    }
}

struct EasyDeleter
{
    void operator() (CURL* handle) const { curl_easy_cleanup (handle); }
};
struct ListDeleter
{
    void operator() (curl_slist* list) const { curl_slist_free_all (list); }
};
} // namespace

UploadExchange postUploadRequest (const juce::String& url, const juce::MemoryBlock& body,
                                  const juce::StringArray& extraHeaders)
{
    UploadExchange exchange;
    std::unique_ptr<CURL, EasyDeleter> handle (curl_easy_init());
    if (handle == nullptr)
    {
        exchange.failedCall = "WinHttpOpen";
        exchange.errorCode = winHttpInternalError;
        return exchange;
    }

    std::unique_ptr<curl_slist, ListDeleter> headers;
    // Appending returns the head of the list, so ownership is released for the call and taken back
    // from its result. libcurl does not copy the list; it has to live until the transfer ends.
    for (const auto& line : extraHeaders)
        headers.reset (curl_slist_append (headers.release(), line.toRawUTF8()));
    // No "Expect: 100-continue" round trip: the body goes with the request.
    headers.reset (curl_slist_append (headers.release(), "Expect:"));

    juce::MemoryOutputStream answer;
    const auto urlText = url.toStdString();
    auto* h = handle.get();
    curl_easy_setopt (h, CURLOPT_URL, urlText.c_str());
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt (h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is returned as its 3xx status, so the report and its token header are not sent on
    // to another address.
    curl_easy_setopt (h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (h, CURLOPT_USERAGENT, uploadUserAgent);
    curl_easy_setopt (h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt (h, CURLOPT_POST, 1L);
    // libcurl reads the body from the caller's memory without copying it, which works because the
    // call blocks until the transfer is over. The size is set explicitly since the block need not
    // end in a zero.
    curl_easy_setopt (h, CURLOPT_POSTFIELDS, body.getData());
    curl_easy_setopt (h, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body.getSize());
    // Only connecting and stalls are bounded; no limit is set on the total time, so a slow
    // transfer that keeps moving may go on.
    curl_easy_setopt (h, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    // Sending and receiving each give up after a stall this long (less than a byte a second).
    curl_easy_setopt (h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt (h, CURLOPT_LOW_SPEED_TIME, stallTimeoutSeconds);
    curl_easy_setopt (h, CURLOPT_WRITEFUNCTION, appendAnswer);
    curl_easy_setopt (h, CURLOPT_WRITEDATA, &answer);

    // CURLE_OK means that the exchange completed, also for a status such as 404 or 500.
    const auto code = curl_easy_perform (h);
    if (code != CURLE_OK)
    {
        curl_off_t sentBytes = 0;
        curl_easy_getinfo (h, CURLINFO_SIZE_UPLOAD_T, &sentBytes);
        // With a body of 2000 bytes, a timeout after 1200 is a failure to send and one after all
        // 2000 a failure to receive. An empty body counts as sent from the start.
        describeFailure (exchange, code, sentBytes >= (curl_off_t) body.getSize());
        return exchange;
    }
    long status = 0;
    curl_easy_getinfo (h, CURLINFO_RESPONSE_CODE, &status);
    exchange.answered = true;
    exchange.status = (int) status;
    exchange.body = juce::String::fromUTF8 (static_cast<const char*> (answer.getData()), (int) answer.getDataSize());
    return exchange;
}
} // namespace CrashReporter
