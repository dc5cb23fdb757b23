# Debian's JUCE builds its audio-format and image code against the system codec libraries but
# leaves them out of its CMake targets, so they are linked here through pkg-config.
find_package (PkgConfig REQUIRED)
pkg_check_modules (MISTREL_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg zlib libpng libjpeg)

add_library (MistrelSystemCodecs INTERFACE)
target_link_libraries (MistrelSystemCodecs INTERFACE PkgConfig::MISTREL_CODECS)

# HTTPS on Linux goes through the system's libcurl, loaded only when a request runs (the update
# check's own client, and JUCE's with JUCE_LOAD_CURL_SYMBOLS_LAZILY), so the bundle does not link it
# and loads where it is missing: only its headers are needed here.
pkg_check_modules (MISTREL_CURL REQUIRED libcurl)

add_library (MistrelCurl INTERFACE)
target_include_directories (MistrelCurl INTERFACE ${MISTREL_CURL_INCLUDE_DIRS})
target_link_libraries (MistrelCurl INTERFACE ${CMAKE_DL_LIBS})
