#include "platform/LibCurl.h"

#include <dlfcn.h>

#include <memory>

namespace
{
template <typename Function>
bool findSymbol (void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function> (dlsym (library, name));
    return function != nullptr;
}

// The names a desktop's libcurl runtime goes by: OpenSSL's and GnuTLS's builds on Debian and its
// derivatives, then the development link.
void* openLibrary()
{
    for (const auto* name : { "libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so" })
        if (auto* library = dlopen (name, RTLD_NOW | RTLD_LOCAL))
            return library;

    return nullptr;
}

std::unique_ptr<LibCurl> load()
{
    auto* library = openLibrary();

    if (library == nullptr)
        return nullptr;

    auto curl = std::make_unique<LibCurl>();
    CURLcode (*globalInit) (long) = nullptr;

    const bool complete = findSymbol (library, "curl_global_init", globalInit)
                          && findSymbol (library, "curl_easy_init", curl->easyInit)
                          && findSymbol (library, "curl_easy_setopt", curl->easySetopt)
                          && findSymbol (library, "curl_easy_getinfo", curl->easyGetinfo)
                          && findSymbol (library, "curl_easy_cleanup", curl->easyCleanup)
                          && findSymbol (library, "curl_multi_init", curl->multiInit)
                          && findSymbol (library, "curl_multi_add_handle", curl->multiAddHandle)
                          && findSymbol (library, "curl_multi_remove_handle", curl->multiRemoveHandle)
                          && findSymbol (library, "curl_multi_perform", curl->multiPerform)
                          && findSymbol (library, "curl_multi_poll", curl->multiPoll)
                          && findSymbol (library, "curl_multi_wakeup", curl->multiWakeup)
                          && findSymbol (library, "curl_multi_info_read", curl->multiInfoRead)
                          && findSymbol (library, "curl_multi_cleanup", curl->multiCleanup);

    // Global set-up once, before any handle exists; it is never undone, as the library stays.
    if (! complete || globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        dlclose (library);
        return nullptr;
    }

    return curl;
}
} // namespace

const LibCurl* LibCurl::get()
{
    // Thread-safe initialisation: the first request of any instance loads it.
    static const std::unique_ptr<LibCurl> curl = load();
    return curl.get();
}
