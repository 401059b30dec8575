#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

#if __has_include(<BinaryData.h>)
 #include <BinaryData.h>
#endif

// Every editor of a session shows the same decoded skin: a second editor must not
// decode (and hold) its own copy of the plates and the knob film strip.

namespace
{

TEST (SkinSharing, TwoEditorsHoldTheSameDecodedPlatesAndFilmStrip)
{
    editortest::EditorRig first, second;
    first.build();
    second.build();

    const std::pair<const char*, juce::Image EditorSkin::*> plates[] = {
        { "header", &EditorSkin::headerPlate },
        { "knobs panel", &EditorSkin::knobsPlate },
        { "meter panel", &EditorSkin::meterPlate },
        { "THD panel", &EditorSkin::thdPlate },
    };

    for (const auto& [name, plate] : plates)
    {
        const auto& a = first.editor->getSkin().*plate;
        const auto& b = second.editor->getSkin().*plate;
        ASSERT_TRUE (a.isValid()) << name;
        EXPECT_EQ (a.getPixelData(), b.getPixelData()) << name;
    }

#if __has_include(<BinaryData.h>)
    // The film strip is the cache's one copy, which every editor's knobs draw from.
    const auto cached = juce::ImageCache::getFromMemory (BinaryData::tessivar_knob_filmstrip_png,
                                                         BinaryData::tessivar_knob_filmstrip_pngSize);
    ASSERT_TRUE (cached.isValid());
    EXPECT_EQ (TessivarLookAndFeel::knobFilmStrip.getPixelData(), cached.getPixelData());
#endif
}
} // namespace
