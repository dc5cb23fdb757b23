#include "editor/Fonts.h"

#include "BinaryData.h"
#include "editor/PortableMetricsTypeface.h"

#include <map>

namespace
{
// JUCE 7 cannot choose weights inside one variable font on every platform, so each weight is a
// static font of its own, and the face that registering it returns is what the editor draws with.
// Looking faces up by family name instead would miss on Linux, where in-memory fonts are not
// added to the system's font list. Each face is named "Montserrat" with its style on every
// platform, and its heights mean the font's own design em there (PortableMetricsTypeface).
struct TypefaceCache
{
    TypefaceCache()
    {
        const struct
        {
            const char* style;
            const char* data;
            int size;
        } embedded[] = {
            { "Regular", BinaryData::Montserrat_Regular_ttf, BinaryData::Montserrat_Regular_ttfSize },
            { "Medium", BinaryData::Montserrat_Medium_ttf, BinaryData::Montserrat_Medium_ttfSize },
            { "SemiBold", BinaryData::Montserrat_SemiBold_ttf, BinaryData::Montserrat_SemiBold_ttfSize },
            { "Bold", BinaryData::Montserrat_Bold_ttf, BinaryData::Montserrat_Bold_ttfSize },
            { "ExtraBold", BinaryData::Montserrat_ExtraBold_ttf, BinaryData::Montserrat_ExtraBold_ttfSize },
            { "Black", BinaryData::Montserrat_Black_ttf, BinaryData::Montserrat_Black_ttfSize },
        };

        for (const auto& font : embedded)
            typefaces[font.style] = PortableMetricsTypeface::createFor (font.data, (size_t) font.size, "Montserrat", font.style);
    }

    juce::Typeface::Ptr get (const juce::String& styleName)
    {
        if (const auto found = typefaces.find (styleName); found != typefaces.end())
            return found->second;

        // Thin, Light, italics: not embedded; they read as Regular, which is what a font system
        // would pick for an unknown style of this family.
        auto face = typefaces["Regular"];
        typefaces[styleName] = face;
        return face;
    }

    std::map<juce::String, juce::Typeface::Ptr> typefaces;
};
} // namespace

juce::Typeface::Ptr getTypefaceForStyle (const juce::String& styleName)
{
    // Created on first use; it and the registered fonts stay until the module unloads.
    static TypefaceCache cache;
    return cache.get (styleName);
}

juce::Font makeFont (const juce::String& styleName, float height)
{
    return juce::Font (getTypefaceForStyle (styleName)).withHeight (height);
}
