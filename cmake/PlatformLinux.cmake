# The Linux build, where the plug-in is developed and tested: Debian's JUCE, with the system's
# codecs linked statically and kept inside the bundle, and HTTPS through the system's libcurl,
# loaded only when a request runs (cmake/SystemCodecs.cmake).
include (${CMAKE_CURRENT_LIST_DIR}/SystemCodecs.cmake)
include (${CMAKE_CURRENT_LIST_DIR}/Expat.cmake)

# JUCE's settings for this system: its own web stream loads libcurl lazily too.
set (MISTREL_PLATFORM_DEFINITIONS JUCE_USE_CURL=1 JUCE_LOAD_CURL_SYMBOLS_LAZILY=1)

# What the plug-in links besides JUCE's modules.
set (MISTREL_PLATFORM_LIBRARIES MistrelSystemCodecs MistrelCurl)

# What a program that compiles JUCE's graphics module itself (the test host) links for its images.
set (MISTREL_JUCE_IMAGE_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# The VST3 module: the archives' symbols stay inside it, and so does everything but the three entry
# points a host calls. The C++ library's template instantiations would otherwise be exported as weak
# symbols, to which the dynamic loader could bind a host's own uses of them.
function (mistrel_set_up_vst3_bundle target)
    mistrel_keep_codecs_private (${target})

    set (exports "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LinuxVst3Exports.map")
    target_link_options (${target} PRIVATE "-Wl,--version-script=${exports}")
    set_property (TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${exports}")

    # The sanitizer runtime lives in the executable that loads the plug-in, so an instrumented
    # bundle leaves those symbols to be resolved when it is loaded.
    if (MISTREL_SANITIZE OR MISTREL_TSAN)
        target_link_options (${target} PRIVATE -Wl,-z,undefs)
    endif()
endfunction()
