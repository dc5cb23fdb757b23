# Expat reads every XML document the plug-in did not write itself: a host's saved state and the
# chord set files (processor/storage/UntrustedXml.cpp). On Linux it is Debian's static archive
# (libexpat1-dev), linked like the codecs (SystemCodecs.cmake, included before this file) and kept
# private to the bundle with them, so the bundle still needs only the C and C++ runtime. The Windows
# build takes the expat of the user's install instead (PlatformWindows.cmake).
mistrel_add_codec_archive (MistrelExpatArchive libexpat.a)

add_library (MistrelExpat INTERFACE)
target_link_libraries (MistrelExpat INTERFACE MistrelExpatArchive)
