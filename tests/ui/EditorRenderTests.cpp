#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "TessivarAudioProcessor.h"
#include "TessivarAudioProcessorEditor.h"
#include "TessivarComponents.h"
#include "ui/UiTestSupport.h"

#include "dsp/ParameterTable.h"

#include <cstdint>
#include <functional>
#include <memory>

// The whole editor, as a user sees it, at three sizes in five states, against digests of
// the renders kept from before the code was last reshaped: a change of structure must
// not move a pixel. A mismatch writes the render to the temporary folder, to be looked at.
// TESSIVAR_PRINT_EDITOR_DIGESTS=1 prints every digest; TESSIVAR_EDITOR_RENDERS=FOLDER
// writes every render there.
namespace
{
struct EditorSize
{
    int width, height;
};

constexpr EditorSize sizes[] { { 1100, 630 }, { 760, 436 }, { 1500, 860 } };

struct Rig
{
    std::unique_ptr<TessivarAudioProcessor> processor = std::make_unique<TessivarAudioProcessor>();
    std::unique_ptr<TessivarAudioProcessorEditor> editor =
        std::make_unique<TessivarAudioProcessorEditor> (*processor);

    ~Rig() { editor.reset(); }

    void hostSets (std::size_t index, float rawValue)
    {
        auto& p = *processor->parameters.getParameter (tessivar::parameterTable[index].id);
        p.setValueNotifyingHost (p.convertTo0to1 (rawValue));
    }

    // The first control of a type among the editor's components, found as a user's
    // click would find it.
    template <typename ComponentType>
    ComponentType& find()
    {
        std::function<ComponentType* (juce::Component&)> search = [&search] (juce::Component& c) -> ComponentType*
        {
            for (auto* child : c.getChildren())
            {
                if (auto* found = dynamic_cast<ComponentType*> (child))
                    return found;

                if (auto* found = search (*child))
                    return found;
            }

            return nullptr;
        };

        auto* found = search (*editor);
        EXPECT_NE (found, nullptr);
        return *found;
    }

    template <typename ComponentType>
    void clickCentreOf (float xFraction = 0.5f, float yFraction = 0.5f)
    {
        juce::Component& c = find<ComponentType>(); // as the mouse reaches it
        const juce::Point<float> p { (float) c.getWidth() * xFraction, (float) c.getHeight() * yFraction };
        c.mouseDown (uitest::pressAt (c, p));
        c.mouseUp (uitest::pressAt (c, p));
    }

    // What the displays show after the audio has run a while at these levels.
    void meterTicks (int ticks)
    {
        processor->inputLevelDb.store (-4.5f);
        processor->outputLevelDb.store (-7.0f);
        processor->gainReductionDb.store (9.0f);
        processor->thdLevel.store (0.6f);

        for (int i = 0; i < ticks; ++i)
        {
            find<TessivarNeedleVU>().timerCallback();
            find<TessivarThdScope>().timerCallback();
            find<TessivarThdMeter>().timerCallback();
        }
    }
};

struct EditorState
{
    const char* name;
    std::function<void (Rig&)> apply;
};

const EditorState states[] {
    { "defaults", [] (Rig&) {} },
    { "hostSettings",
      [] (Rig& r)
      {
          using namespace tessivar;
          r.hostSets (ParamIndex::input, 12.5f);
          r.hostSets (ParamIndex::output, -6.0f);
          r.hostSets (ParamIndex::attack, 0.3f);
          r.hostSets (ParamIndex::release, 400.0f);
          r.hostSets (ParamIndex::ratio, 5.0f);
          r.hostSets (ParamIndex::scCutoff, 150.0f);
          r.hostSets (ParamIndex::clipDrive, 12.0f);
          r.hostSets (ParamIndex::clipOn, 0.0f);
          r.hostSets (ParamIndex::limit, 0.0f);
      } },
    { "poweredOff",
      [] (Rig& r)
      {
          r.clickCentreOf<TessivarImageButton>();
          r.meterTicks (12);
      } },
    { "metersMoving",
      [] (Rig& r)
      {
          r.clickCentreOf<MeterModeSelector> (0.15f);
          r.clickCentreOf<RatioSelector> (0.5f, 0.05f);
          r.meterTicks (12);
      } },
    { "aboutShown", [] (Rig& r) { r.clickCentreOf<BrisquelMonogram>(); } },
};

// FNV-1a over every pixel's ARGB value, row by row.
std::uint64_t digest (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::uint64_t h = 14695981039346656037ull;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto argb = data.getPixelColour (x, y).getARGB();

            for (int shift = 0; shift < 32; shift += 8)
            {
                h ^= (argb >> shift) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    }

    return h;
}

// Rows in the order of sizes, columns in the order of states.
#if JUCE_WINDOWS
// Windows rasterises the captions' faces its own way; no kept renders there.
constexpr std::uint64_t expectedDigests[3][5] {};
#else
constexpr std::uint64_t expectedDigests[3][5] {
    { 0xbdb7e157d31e8f44ull, 0x75d666a420aec5c1ull, 0xb0f9f293ea1ff4b4ull, 0x0b3f7bd5d9188b87ull, 0xbfd3130ee6a32379ull },
    { 0x38fd47adcf2eb35bull, 0x57c321944eb9d43cull, 0x7137a771aaefa097ull, 0x9320a15a8068cf49ull, 0x8c3b817410932a43ull },
    { 0xef3f0eaef91fb823ull, 0x20dba44179e38e2dull, 0xf68cb5df82e001d6ull, 0x7df2fc44ffbbdacaull, 0xf54c6234ac5d5eecull },
};
#endif
} // namespace

TEST (EditorRenders, EveryStateAtEverySizeIsTheKeptPicture)
{
    const auto print = juce::SystemStats::getEnvironmentVariable ("TESSIVAR_PRINT_EDITOR_DIGESTS", {}).isNotEmpty();
    const auto rendersFolder = juce::SystemStats::getEnvironmentVariable ("TESSIVAR_EDITOR_RENDERS", {});
    const auto writePng = [] (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    };

    for (std::size_t s = 0; s < std::size (sizes); ++s)
    {
        for (std::size_t t = 0; t < std::size (states); ++t)
        {
            Rig rig;
            rig.editor->setSize (sizes[s].width, sizes[s].height);
            states[t].apply (rig);
            const auto image = uitest::render (*rig.editor);
            const auto actual = digest (image);
            const auto fileName = juce::String ("editor-") + juce::String (sizes[s].width) + "x"
                                  + juce::String (sizes[s].height) + "-" + states[t].name + ".png";

            if (rendersFolder.isNotEmpty())
                writePng (image, juce::File (rendersFolder).getChildFile (fileName));

            if (print)
                std::printf ("digest %dx%d %s 0x%016llxull\n", sizes[s].width, sizes[s].height, states[t].name,
                             (unsigned long long) actual);

            if (expectedDigests[s][t] == 0)
                continue;

            if (actual != expectedDigests[s][t])
            {
                const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (fileName);
                writePng (image, file);
                ADD_FAILURE() << states[t].name << " at " << sizes[s].width << " x " << sizes[s].height
                              << " differs from the kept render; this render: " << file.getFullPathName();
            }
        }
    }
}
