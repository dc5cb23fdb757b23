/* The stream that the codec archives' default message printers write to (see
   cmake/SystemCodecs.cmake): the C library's standard error, reached through a pointer of the
   bundle's own. Hidden, so that every reference to it resolves inside the bundle. */
#include <stdio.h>

__attribute__ ((visibility ("hidden"))) FILE* mistrel_codec_stderr;

__attribute__ ((constructor)) static void pointCodecMessagesAtStandardError (void)
{
    mistrel_codec_stderr = stderr;
}
