#include "editor/EditorSlice.h"

EditorSlice::EditorSlice()
{
    setInterceptsMouseClicks (false, true);
}

EditorSlice::~EditorSlice() = default;
