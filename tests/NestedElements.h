#pragma once

#include <string>

// Elements "a" nested the given number of levels deep, each closed again: XML as deep as it is long.
inline std::string nestedElements (int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += "<a>";

    for (int i = 0; i < levels; ++i)
        text += "</a>";

    return text;
}
