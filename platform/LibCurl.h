#pragma once

#include <curl/curl.h>

// The system's libcurl, loaded the first time a request needs it and never at module load, so the
// plug-in loads on a machine without it (its requests then fail quietly). Once loaded it stays
// loaded: a name lookup it started may still be running on a thread of its own after a request
// has been abandoned.
struct LibCurl
{
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt) (CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo) (CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup) (CURL*) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiAddHandle) (CURLM*, CURL*) = nullptr;
    CURLMcode (*multiRemoveHandle) (CURLM*, CURL*) = nullptr;
    CURLMcode (*multiPerform) (CURLM*, int*) = nullptr;
    CURLMcode (*multiPoll) (CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
    CURLMcode (*multiWakeup) (CURLM*) = nullptr;
    CURLMsg* (*multiInfoRead) (CURLM*, int*) = nullptr;
    CURLMcode (*multiCleanup) (CURLM*) = nullptr;

    // Null when no libcurl with everything above (7.68 or later) can be loaded.
    static const LibCurl* get();
};
