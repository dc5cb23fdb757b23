# Debian's JUCE builds its audio-format and image code against the system codec libraries but
# leaves them out of its CMake targets, so they are linked here through pkg-config.
find_package (PkgConfig REQUIRED)
pkg_check_modules (MISTREL_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg zlib libpng libjpeg)

add_library (MistrelSystemCodecs INTERFACE)
target_link_libraries (MistrelSystemCodecs INTERFACE PkgConfig::MISTREL_CODECS)

# HTTPS on Linux goes through libcurl (JUCE_USE_CURL=1); Debian's JUCE does not link it either.
pkg_check_modules (MISTREL_CURL REQUIRED IMPORTED_TARGET libcurl)

add_library (MistrelCurl INTERFACE)
target_link_libraries (MistrelCurl INTERFACE PkgConfig::MISTREL_CURL)
