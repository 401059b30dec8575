#include "EditorSkin.h"

#include "TessivarLookAndFeel.h"

namespace
{
[[maybe_unused]] juce::Image loadSkinImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// The knob strip is a static shared by every editor. Held until the library's statics
// are destroyed, it outlives JUCE's leak counters, which then report its pixels as
// leaked; so it is let go when JUCE's GUI runtime shuts down (under the Unity client,
// when the last instance is released), and the next editor loads it again.
class KnobFilmStripRelease final : public juce::DeletedAtShutdown
{
public:
    static void ensureRegistered()
    {
        if (registered == nullptr)
            registered = new KnobFilmStripRelease(); // owned and deleted by JUCE at shutdown
    }

    ~KnobFilmStripRelease() override
    {
        TessivarLookAndFeel::knobFilmStrip = {};
        registered = nullptr;
    }

private:
    static inline KnobFilmStripRelease* registered = nullptr;
};
} // namespace

EditorSkin EditorSkin::loadEmbedded()
{
    EditorSkin skin;

    // The knob strip stays alive in the look-and-feel's static between editors.
   #if JUCE_TARGET_HAS_BINARY_DATA
    TessivarLookAndFeel::knobFilmStrip = loadSkinImage (BinaryData::tessivar_knob_filmstrip_png,
                                                        BinaryData::tessivar_knob_filmstrip_pngSize);
   #else
    TessivarLookAndFeel::knobFilmStrip = {};
   #endif
    TessivarLookAndFeel::knobFilmStripFrames = knobFilmStripFrames;
    KnobFilmStripRelease::ensureRegistered();

   #if JUCE_TARGET_HAS_BINARY_DATA
    skin.powerFilmStrip = loadSkinImage (BinaryData::tessivar_power_filmstrip_png,
                                         BinaryData::tessivar_power_filmstrip_pngSize);
    skin.headerPlate = loadSkinImage (BinaryData::panel_header_png, BinaryData::panel_header_pngSize);
    skin.knobsPlate = loadSkinImage (BinaryData::panel_knobs_png, BinaryData::panel_knobs_pngSize);
    skin.meterPlate = loadSkinImage (BinaryData::panel_meter_png, BinaryData::panel_meter_pngSize);
    skin.thdPlate = loadSkinImage (BinaryData::panel_thd_png, BinaryData::panel_thd_pngSize);
   #endif
    return skin;
}
