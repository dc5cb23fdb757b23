/*
 * Offers the files for copying only; false forbids moving them.
 */
#include "editor/FileDragOut.h"

bool startSystemFileDragOut (const juce::StringArray& files, std::function<void()> finished)
{
    return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, nullptr, std::move (finished));
}
