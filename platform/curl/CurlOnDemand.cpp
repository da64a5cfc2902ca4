// The libcurl functions this program calls, each opening the library at its
// first call instead of at process start. Linked directly, libcurl brings
// about twenty-five more libraries (TLS, Kerberos, LDAP, ...) whose loading and
// symbol binding cost every start about 6 ms, while only a network request
// (a crash report upload, the API server, an update) needs them.
//
// A function missing here fails the link: add it beside the others.
// Without the library, creating a handle fails and a request reports that.

#define CURL_DISABLE_TYPECHECK 1 // the option checks are macros over the names defined here
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <initializer_list>

#ifndef VIRODAD_CURL_LIBRARY
#define VIRODAD_CURL_LIBRARY "libcurl.so.4"
#endif

namespace
{
using AnyFunction = void (*)();

struct CurlLibrary
{
    decltype (&::curl_easy_init) easyInit = nullptr;
    CURLcode (*easySetopt) (CURL*, CURLoption, ...) = nullptr;
    decltype (&::curl_easy_perform) easyPerform = nullptr;
    decltype (&::curl_easy_cleanup) easyCleanup = nullptr;
    CURLcode (*easyGetinfo) (CURL*, CURLINFO, ...) = nullptr;
    decltype (&::curl_easy_strerror) easyStrerror = nullptr;
    decltype (&::curl_slist_append) slistAppend = nullptr;
    decltype (&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype (&::curl_version_info) versionInfo = nullptr;
    decltype (&::curl_multi_init) multiInit = nullptr;
    decltype (&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype (&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype (&::curl_multi_perform) multiPerform = nullptr;
    decltype (&::curl_multi_fdset) multiFdset = nullptr;
    decltype (&::curl_multi_timeout) multiTimeout = nullptr;
    decltype (&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype (&::curl_multi_cleanup) multiCleanup = nullptr;
};

template <typename Function> void find (void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function> (dlsym (library, name));
}

// The library the program was built against first, then the usual name of
// either build; opened once, by whichever thread asks first, and never closed.
CurlLibrary openLibrary()
{
    CurlLibrary api;
    void* library = nullptr;
    for (const char* name : {VIRODAD_CURL_LIBRARY, "libcurl.so.4", "libcurl-gnutls.so.4"})
        if ((library = dlopen (name, RTLD_NOW | RTLD_LOCAL)) != nullptr)
            break;
    if (library == nullptr)
        return api;
    find (library, api.easySetopt, "curl_easy_setopt");
    find (library, api.easyPerform, "curl_easy_perform");
    find (library, api.easyCleanup, "curl_easy_cleanup");
    find (library, api.easyGetinfo, "curl_easy_getinfo");
    find (library, api.easyStrerror, "curl_easy_strerror");
    find (library, api.slistAppend, "curl_slist_append");
    find (library, api.slistFreeAll, "curl_slist_free_all");
    find (library, api.versionInfo, "curl_version_info");
    find (library, api.multiAddHandle, "curl_multi_add_handle");
    find (library, api.multiRemoveHandle, "curl_multi_remove_handle");
    find (library, api.multiPerform, "curl_multi_perform");
    find (library, api.multiFdset, "curl_multi_fdset");
    find (library, api.multiTimeout, "curl_multi_timeout");
    find (library, api.multiInfoRead, "curl_multi_info_read");
    find (library, api.multiCleanup, "curl_multi_cleanup");
    // Handles are made only when every function they may meet was found.
    if (api.easySetopt && api.easyPerform && api.easyCleanup && api.easyGetinfo && api.easyStrerror
        && api.slistAppend && api.slistFreeAll && api.versionInfo && api.multiAddHandle && api.multiRemoveHandle
        && api.multiPerform && api.multiFdset && api.multiTimeout && api.multiInfoRead && api.multiCleanup)
    {
        find (library, api.easyInit, "curl_easy_init");
        find (library, api.multiInit, "curl_multi_init");
    }
    return api;
}

const CurlLibrary& curl()
{
    static const CurlLibrary api = openLibrary();
    return api;
}
} // namespace

extern "C"
{
CURL* curl_easy_init()
{
    return curl().easyInit != nullptr ? curl().easyInit() : nullptr;
}

// The value is passed on as the type the library reads for the option's range.
CURLcode curl_easy_setopt (CURL* handle, CURLoption option, ...)
{
    const auto set = curl().easySetopt;
    if (set == nullptr)
        return CURLE_FAILED_INIT;
    va_list value;
    va_start (value, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = set (handle, option, va_arg (value, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = set (handle, option, va_arg (value, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = set (handle, option, va_arg (value, AnyFunction));
    else if (option < CURLOPTTYPE_BLOB)
        result = set (handle, option, va_arg (value, curl_off_t));
    else
        result = set (handle, option, va_arg (value, void*));
    va_end (value);
    return result;
}

CURLcode curl_easy_perform (CURL* handle)
{
    return curl().easyPerform != nullptr ? curl().easyPerform (handle) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup (CURL* handle)
{
    if (curl().easyCleanup != nullptr)
        curl().easyCleanup (handle);
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo (CURL* handle, CURLINFO info, ...)
{
    const auto get = curl().easyGetinfo;
    if (get == nullptr)
        return CURLE_FAILED_INIT;
    va_list where;
    va_start (where, info);
    const auto result = get (handle, info, va_arg (where, void*));
    va_end (where);
    return result;
}

const char* curl_easy_strerror (CURLcode code)
{
    return curl().easyStrerror != nullptr ? curl().easyStrerror (code) : "the network library could not be opened";
}

curl_slist* curl_slist_append (curl_slist* list, const char* text)
{
    return curl().slistAppend != nullptr ? curl().slistAppend (list, text) : nullptr;
}

void curl_slist_free_all (curl_slist* list)
{
    if (curl().slistFreeAll != nullptr)
        curl().slistFreeAll (list);
}

curl_version_info_data* curl_version_info (CURLversion version)
{
    return curl().versionInfo != nullptr ? curl().versionInfo (version) : nullptr;
}

CURLM* curl_multi_init()
{
    return curl().multiInit != nullptr ? curl().multiInit() : nullptr;
}

CURLMcode curl_multi_add_handle (CURLM* multi, CURL* handle)
{
    return curl().multiAddHandle != nullptr ? curl().multiAddHandle (multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle (CURLM* multi, CURL* handle)
{
    return curl().multiRemoveHandle != nullptr ? curl().multiRemoveHandle (multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform (CURLM* multi, int* running)
{
    return curl().multiPerform != nullptr ? curl().multiPerform (multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_fdset (CURLM* multi, fd_set* read, fd_set* write, fd_set* error, int* maxFd)
{
    return curl().multiFdset != nullptr ? curl().multiFdset (multi, read, write, error, maxFd) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_timeout (CURLM* multi, long* milliseconds)
{
    return curl().multiTimeout != nullptr ? curl().multiTimeout (multi, milliseconds) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read (CURLM* multi, int* waiting)
{
    return curl().multiInfoRead != nullptr ? curl().multiInfoRead (multi, waiting) : nullptr;
}

CURLMcode curl_multi_cleanup (CURLM* multi)
{
    return curl().multiCleanup != nullptr ? curl().multiCleanup (multi) : CURLM_INTERNAL_ERROR;
}
}
