#pragma once

#include <JuceHeader.h>

// The user's folders, asked of the operating system. On Linux they follow the environment (HOME,
// XDG_CONFIG_HOME, TMPDIR), so tests point them at temporary folders.

// The user's Documents folder, or an empty juce::File when it cannot be found. On Windows the shell's
// "My Documents" (CSIDL_PERSONAL); on Linux the XDG Documents folder, else ~/Documents.
juce::File getUserDocumentsFolder();

// The folder for temporary files: GetTempPathW on Windows, $TMPDIR or /tmp on Linux.
juce::File getUserTempFolder();

// XDG_DOCUMENTS_DIR from the text of a user-dirs.dirs file, with a leading $HOME replaced by
// homePath. Empty when the text sets none (the last setting wins, as for the shell that sources it).
juce::String readXdgDocumentsDir (const juce::String& userDirsText, const juce::String& homePath);
