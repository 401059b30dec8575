#include "TessivarAudioProcessorEditor.h"

#include <algorithm>

#include "ParamIDs.h"
#include "SkinColours.h"
#include "TessivarAudioProcessor.h"

namespace
{
[[maybe_unused]] juce::Image loadSkinImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Float rectangles become component bounds by rounding each of the four numbers on
// its own, so neighbouring controls keep the proportions of the artwork.
juce::Rectangle<int> roundedBounds (juce::Rectangle<float> r)
{
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
             juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}

// The part of a panel between two corner fractions; every control sits where its
// panel plate has the hole it shows through.
juce::Rectangle<float> relativeRect (juce::Rectangle<float> area, float x0, float y0, float x1, float y1)
{
    return { area.getX() + area.getWidth() * x0, area.getY() + area.getHeight() * y0,
             area.getWidth() * (x1 - x0), area.getHeight() * (y1 - y0) };
}

juce::Rectangle<float> scaledAboutCentre (juce::Rectangle<float> r, float k)
{
    const auto w = r.getWidth();
    const auto h = r.getHeight();
    return { r.getX() + (w - w * k) * 0.5f, r.getY() + (h - h * k) * 0.5f, w * k, h * k };
}

// The caption is 20 px wider than the knob, centred under it and 14 px high.
void placeKnob (LabelledKnob& knob, juce::Rectangle<float> box, float labelCentreY)
{
    knob.slider.setBounds (roundedBounds (box));
    knob.label.setBounds (juce::roundToInt (box.getX() + box.getWidth() * 0.5f - (box.getWidth() + 20.0f) * 0.5f),
                          juce::roundToInt (labelCentreY - 7.0f),
                          juce::roundToInt (box.getWidth() + 20.0f),
                          14);
}

// A soft shadow that darkens toward the panel's edge, and a dark rim just outside it.
void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> r)
{
    for (int n = 7; n >= 1; --n)
    {
        const auto e = 1.3f * (float) n;
        g.setColour (SkinColours::black.withAlpha ((float) n * 0.045f));
        g.fillRoundedRectangle (r.getX() - e, r.getY() - e,
                                std::max (r.getWidth() + 2.0f * e, 0.0f),
                                std::max (r.getHeight() + 2.0f * e, 0.0f), 6.0f);
    }

    g.setColour (SkinColours::black.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (r.getX() - 1.0f, r.getY() - 1.0f,
                            std::max (r.getWidth() + 2.0f, 0.0f),
                            std::max (r.getHeight() + 2.0f, 0.0f), 6.0f, 1.5f);
}

// Screw heads 9 px in from each corner of a drawn plate.
void drawCornerScrews (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto x = r.getX();
    const auto y = r.getY();
    const auto w = r.getWidth();
    const auto h = r.getHeight();

    TessivarLookAndFeel::drawKnobCap (g, { x + 9.0f, y + 9.0f }, 3.4f);
    TessivarLookAndFeel::drawKnobCap (g, { x + w - 9.0f, y + 9.0f }, 3.4f);
    TessivarLookAndFeel::drawKnobCap (g, { x + 9.0f, y + h - 9.0f }, 3.4f);
    TessivarLookAndFeel::drawKnobCap (g, { x + w - 9.0f, y + h - 9.0f }, 3.4f);
}

void drawImageInRect (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r)
{
    const auto w = juce::roundToInt (r.getWidth());
    const auto h = juce::roundToInt (r.getHeight());

    // Editors narrower than their margins give panels a negative size: nothing to
    // cover, and a size JUCE's drawImage asserts on.
    if (w <= 0 || h <= 0)
        return;

    // Images take the current colour's opacity, and the rim just left it at 60 %: the
    // plate must cover its shadow, so it is drawn opaque.
    g.setOpacity (1.0f);
    g.drawImage (image, juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), w, h,
                 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

namespace
{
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

TessivarAudioProcessorEditor::TessivarAudioProcessorEditor (TessivarAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      needleVU (p),
      thdScope (&p.thdLevel, p.parameters.getRawParameterValue (ParamIDs::power)),
      thdMeter (&p.thdLevel, p.parameters.getRawParameterValue (ParamIDs::power), 32)
{
    setLookAndFeel (&customLookAndFeel);

    // JUCE's Unity peer paints the whole editor on every host frame, through a vertical
    // flip: there the content keeps its picture that way up, so that a frame is a plain
    // copy of it plus what changed. Other hosts repaint only what changed themselves.
    const auto underUnity = p.wrapperType == juce::AudioProcessor::wrapperType_Unity;
    content.setHostFlipsVertically (underUnity);
    content.setCacheEnabled (underUnity);
    content.paintBackground = [this] (juce::Graphics& g) { paint (g); };
    addAndMakeVisible (content);

    // Every load goes through the image cache, so a second editor finds the images
    // already decoded (the knob strip stays alive in the look-and-feel's static).
    // Without the skin compiled in, every image stays null and is drawn as its fallback.
   #if JUCE_TARGET_HAS_BINARY_DATA
    TessivarLookAndFeel::knobFilmStrip = loadSkinImage (BinaryData::tessivar_knob_filmstrip_png,
                                                        BinaryData::tessivar_knob_filmstrip_pngSize);
   #else
    TessivarLookAndFeel::knobFilmStrip = {};
   #endif
    TessivarLookAndFeel::knobFilmStripFrames = 128;
    KnobFilmStripRelease::ensureRegistered();

   #if JUCE_TARGET_HAS_BINARY_DATA
    powerButton.setFilmStrip (loadSkinImage (BinaryData::tessivar_power_filmstrip_png,
                                             BinaryData::tessivar_power_filmstrip_pngSize), 2);
    headerImage = loadSkinImage (BinaryData::panel_header_png, BinaryData::panel_header_pngSize);
    knobsPanelImage = loadSkinImage (BinaryData::panel_knobs_png, BinaryData::panel_knobs_pngSize);
    meterPanelImage = loadSkinImage (BinaryData::panel_meter_png, BinaryData::panel_meter_pngSize);
    thdPanelImage = loadSkinImage (BinaryData::panel_thd_png, BinaryData::panel_thd_pngSize);
   #endif

    setupKnob (inputKnob, ParamIDs::input, "INPUT");
    setupKnob (outputKnob, ParamIDs::output, "OUTPUT");
    setupKnob (attackKnob, ParamIDs::attack, "ATTACK");
    setupKnob (releaseKnob, ParamIDs::release, "RELEASE");
    setupKnob (scHpfKnob, ParamIDs::scCutoff, "SC HPF");
    setupKnob (driveKnob, ParamIDs::clipDrive, "DRIVE");

    // A click writes "ratio" directly, without a change gesture; the selector follows
    // every later change of "ratio" (host, restored state, its own click) through an
    // attachment that only reads, so following never writes anything back.
    auto setRatioFromSelector = [this] (int index)
    {
        if (auto* ratio = audioProcessor.parameters.getParameter (ParamIDs::ratio))
            ratio->setValueNotifyingHost (ratio->convertTo0to1 ((float) index));
    };

    ratioSelector.setVertical (true);
    ratioSelector.setSegments ({ { { 0.0f, 0.1284f }, { 0.1746f, 0.303f }, { 0.3479f, 0.4763f },
                                   { 0.5224f, 0.6509f }, { 0.6983f, 0.8267f }, { 0.8716f, 1.0f } } });
    content.addAndMakeVisible (ratioSelector);
    ratioSelector.setSelectedIndex (juce::jlimit (0, 5, (int) audioProcessor.parameters.getRawParameterValue (ParamIDs::ratio)->load()));
    ratioSelector.onChange = setRatioFromSelector;

    // JUCE's Unity client builds the editor before the host applies its saved values,
    // so the value read above is rarely the one that ends up in force.
    auto showRatio = [this] (float rawRatio) { ratioSelector.setSelectedIndex (juce::jlimit (0, 5, (int) rawRatio)); };

    if (auto* ratio = audioProcessor.parameters.getParameter (ParamIDs::ratio))
        ratioAttachment = std::make_unique<juce::ParameterAttachment> (*ratio, showRatio);

    auto setMeterMode = [this] (int index) { needleVU.setMode (index); };

    meterModeSelector.setVertical (false);
    content.addAndMakeVisible (meterModeSelector);
    meterModeSelector.setSelectedIndex (1);
    meterModeSelector.onChange = setMeterMode;
    needleVU.setMode (1);

    content.addAndMakeVisible (powerButton);
    powerAttachment = std::make_unique<ButtonAttachment> (audioProcessor.parameters, ParamIDs::power, powerButton);

    // The LED reads the switch when it paints; the callback goes in after the
    // attachment's first update, and the LED still starts right.
    auto repaintPowerLed = [led = &powerLed] { led->repaint(); };

    content.addAndMakeVisible (powerLed);
    powerLed.sourceButton = &powerButton;
    powerButton.onStateChange = repaintPowerLed;

    content.addAndMakeVisible (needleVU);
    content.addAndMakeVisible (thdScope);
    content.addAndMakeVisible (thdMeter);

    // Switched on first, then bound: the attachment puts the parameter's state on them.
    content.addAndMakeVisible (clipButton);
    clipButton.setToggleState (true, juce::dontSendNotification);
    clipAttachment = std::make_unique<ButtonAttachment> (audioProcessor.parameters, ParamIDs::clipOn, clipButton);
    content.addAndMakeVisible (limitButton);
    limitButton.setToggleState (true, juce::dontSendNotification);
    limitAttachment = std::make_unique<ButtonAttachment> (audioProcessor.parameters, ParamIDs::limit, limitButton);

    auto showScHpfCutoff = [this] { hpfDisplay.setFrequency ((float) scHpfKnob.slider.getValue()); };

    content.addAndMakeVisible (hpfDisplay);
    hpfDisplay.setNumCells (6);
    hpfDisplay.setFrequency ((float) scHpfKnob.slider.getValue());
    scHpfKnob.slider.onValueChange = showScHpfCutoff;

    // The readout starts on the Input value, in the text its own callback would give.
    content.addAndMakeVisible (valueDisplay);
    valueDisplay.setNumCells (12);
    valueDisplay.setText ("IN " + juce::String (inputKnob.slider.getValue(), 1) + "dB");

    // Four knobs share the one readout, so it always shows the knob that moved last.
    auto bindValueLabel = [this] (LabelledKnob& knob, juce::String prefix, juce::String suffix, int decimals)
    {
        knob.slider.onValueChange = [editor = this, knobToShow = &knob, prefix, suffix, decimals]
        {
            const auto v = knobToShow->slider.getValue();
            editor->valueDisplay.setText (prefix + " " + juce::String (v, decimals) + suffix);
        };
    };

    bindValueLabel (inputKnob, "IN", "dB", 1);
    bindValueLabel (outputKnob, "OUT", "dB", 1);
    bindValueLabel (attackKnob, "ATK", "ms", 2);
    bindValueLabel (releaseKnob, "REL", "ms", 0);

    auto showAbout = [this]
    {
        aboutOverlay.setBounds (0, 0, getWidth(), getHeight());
        content.addAndMakeVisible (aboutOverlay);
        aboutOverlay.toFront (true);
    };

    auto hideAbout = [this] { content.removeChildComponent (&aboutOverlay); };

    content.addAndMakeVisible (monogram);
    monogram.onClick = showAbout;
    aboutOverlay.onClose = hideAbout;

    // Set last, so that the first layout and background run with every child present.
    setResizable (false, false);
    setSize (1100, 630);
}

TessivarAudioProcessorEditor::~TessivarAudioProcessorEditor()
{
    // No child may still point at the look-and-feel when the members go.
    setLookAndFeel (nullptr);
}

void TessivarAudioProcessorEditor::setupKnob (LabelledKnob& knob, const juce::String& paramID, const juce::String& caption)
{
    knob.slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f,
                                     juce::MathConstants<float>::pi * 2.75f,
                                     true);
    knob.slider.setColour (juce::Slider::rotarySliderFillColourId, SkinColours::amber);
    content.addAndMakeVisible (knob.slider);

    knob.label.setText (caption, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    content.addAndMakeVisible (knob.label);

    // Gives the slider the parameter's range, value and double-click default.
    knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.parameters,
                                                                                               paramID, knob.slider);
}

void TessivarAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (backgroundCache.isNull())
        renderBackgroundCache();

    if (backgroundCache.isValid())
    {
        if (backgroundForHost.isValid())
            backgroundForHost.draw (g, 0, 0);
        else
            g.drawImageAt (backgroundCache, 0, 0);
    }
}

bool TessivarAudioProcessorEditor::writeHostTexture (juce::uint8* pixels, int width, int height, bool wholeFrame)
{
    // The content's picture is the whole texture only while the content covers the
    // editor, which paints nothing of its own over it.
    if (! content.isVisible() || content.getBounds() != getLocalBounds())
        return false;

    return content.writeHostTexture (pixels, width, height, wholeFrame);
}

void TessivarAudioProcessorEditor::resized()
{
    // The editor is 1100 x 630, but a host may set other bounds: everything follows
    // from the current size, in the proportions of the panel plates.
    content.setBounds (getLocalBounds());

    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    constexpr float kH = 135.0f / 1521.0f;
    constexpr float kT = 229.0f / 1582.0f;

    const float c = W - 12.0f;
    const float hh = c * kH;
    headerArea = { 6.0f, 6.0f, c, hh };

    const auto powerBox = relativeRect (headerArea, 0.0559f, 0.3556f, 0.0783f, 0.6f);
    const float side = 2.4f * std::max (powerBox.getHeight(), powerBox.getWidth());
    const float cx = c * 0.0671f + 6.0f;
    const float cy = hh * 0.4778f + 6.0f;
    powerButton.setBounds (roundedBounds ({ cx - side * 0.5f, cy - side * 0.5f, side, side }));
    powerLed.setBounds (juce::roundToInt (cx - 4.5f), juce::roundToInt (hh * 0.32f + cy - 4.5f), 9, 9);
    monogram.setBounds (juce::roundToInt (c + 6.0f - 50.0f - 16.0f), juce::roundToInt (hh * 0.5f + 6.0f - 25.0f), 50, 50);

    // Body: 6 px off the top, then the header (at most what is left), a 6 px margin
    // all round and 6 px more off the bottom.
    const float m = std::min (H, 6.0f);
    const float d = std::min (H - m, hh);
    const float y0 = d + m + 6.0f;
    const float R = std::max (H - m - d - 12.0f, 0.0f);
    const float L = R - std::min (R, 6.0f);
    const float cw = std::max (c, 0.0f);

    // The THD panel is taken first, so it keeps its height when the editor is low.
    const float bh = std::min (L, cw * kT);
    thdPanelArea = { 6.0f, y0 + L - bh, cw, bh };
    const float L2 = L - bh;

    thdScope.setBounds (roundedBounds (relativeRect (thdPanelArea, 0.0343f, 0.1848f, 0.1193f, 0.7762f)));
    thdMeter.setBounds (roundedBounds (relativeRect (thdPanelArea, 0.1467f, 0.402f, 0.7548f, 0.734f)));
    const auto driveBox = relativeRect (thdPanelArea, 0.797f, 0.24f, 0.853f, 0.625f);
    driveKnob.slider.setBounds (roundedBounds (driveBox.withSizeKeepingCentre (driveBox.getWidth() * 2.3f,
                                                                               driveBox.getHeight() * 1.42f)));
    clipButton.setBounds (roundedBounds (relativeRect (thdPanelArea, 0.887f, 0.17f, 0.948f, 0.437f)));
    limitButton.setBounds (roundedBounds (relativeRect (thdPanelArea, 0.887f, 0.524f, 0.948f, 0.79f)));
    driveKnob.label.setBounds (roundedBounds (relativeRect (thdPanelArea, 0.78f, 0.66f, 0.87f, 0.74f)));

    // The middle row hangs from the top of what is left, knobs and meter side by side
    // in the proportions of their plates (918 and 645 wide, 495 high).
    const float G = (cw - 6.0f) / 1563.0f;
    const float rowH = std::min (L2 - std::min (L2, 6.0f), G * 495.0f);
    const float kw = std::min (cw, G * 918.0f);
    knobsPanelArea = { 6.0f, y0, kw, rowH };
    const float gap = std::min (cw - kw, 6.0f);
    meterPanelArea = { kw + 6.0f + gap, y0, std::min (cw - kw - gap, G * 645.0f), rowH };

    const auto& k = knobsPanelArea;
    const auto captionAt = [&k] (float fraction) { return k.getY() + k.getHeight() * fraction; };

    placeKnob (inputKnob, scaledAboutCentre (relativeRect (k, 0.0937f, 0.406f, 0.221f, 0.643f), 1.75f), captionAt (0.75f));
    placeKnob (outputKnob, scaledAboutCentre (relativeRect (k, 0.526f, 0.406f, 0.654f, 0.643f), 1.75f), captionAt (0.75f));
    placeKnob (attackKnob, scaledAboutCentre (relativeRect (k, 0.368f, 0.1535f, 0.438f, 0.2828f), 1.75f), captionAt (0.375f));
    placeKnob (releaseKnob, scaledAboutCentre (relativeRect (k, 0.367f, 0.699f, 0.438f, 0.8283f), 1.75f), captionAt (0.915f));
    valueDisplay.setBounds (roundedBounds (relativeRect (k, 0.05f, 0.05f, 0.27f, 0.2f)));
    ratioSelector.setBounds (roundedBounds (relativeRect (k, 0.73f, 0.129f, 0.81f, 0.931f)));
    scHpfKnob.slider.setBounds (roundedBounds (scaledAboutCentre (relativeRect (k, 0.874f, 0.628f, 0.919f, 0.713f), 1.4f)));
    scHpfKnob.label.setBounds (roundedBounds (relativeRect (k, 0.855f, 0.735f, 0.938f, 0.775f)));
    hpfDisplay.setBounds (roundedBounds (relativeRect (k, 0.845f, 0.875f, 0.95f, 0.955f)));

    needleVU.setBounds (roundedBounds (relativeRect (meterPanelArea, 0.062f, 0.083f, 0.936f, 0.802f)));
    meterModeSelector.setBounds (roundedBounds (relativeRect (meterPanelArea, 0.06f, 0.845f, 0.94f, 0.975f)));

    // Only while the About panel is shown; hidden, it keeps its last bounds.
    if (aboutOverlay.getParentComponent() != nullptr)
        aboutOverlay.setBounds (0, 0, getWidth(), getHeight());

    renderBackgroundCache();
    content.repaint(); // the new background
}

void TessivarAudioProcessorEditor::renderBackgroundCache()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // An empty editor keeps the last background; the next real size rebuilds it.
    if (w <= 0 || h <= 0)
        return;

    backgroundCache = juce::Image (juce::Image::ARGB, w, h, true, juce::NativeImageType());
    juce::Graphics g (backgroundCache);

    TessivarLookAndFeel::drawGrainBackground (g, { 0.0f, 0.0f, (float) w, (float) h });

    struct Panel
    {
        juce::Rectangle<float> area;
        const juce::Image& plate;
        juce::Rectangle<float> fallback;
    };

    // The header's drawn plate sits 6 px inside its strip; the others fill their panels.
    const Panel panels[] {
        { headerArea, headerImage,
          { headerArea.getX() + 6.0f, headerArea.getY() + 6.0f,
            std::max (headerArea.getWidth() - 12.0f, 0.0f), std::max (headerArea.getHeight() - 12.0f, 0.0f) } },
        { knobsPanelArea, knobsPanelImage, knobsPanelArea },
        { meterPanelArea, meterPanelImage, meterPanelArea },
        { thdPanelArea, thdPanelImage, thdPanelArea },
    };

    for (const auto& panel : panels)
    {
        drawPanelShadow (g, panel.area);

        if (panel.plate.isValid())
        {
            drawImageInRect (g, panel.plate, panel.area);
        }
        else
        {
            TessivarLookAndFeel::drawPanel (g, panel.fallback, 6.0f);
            drawCornerScrews (g, panel.fallback);
        }
    }

    backgroundForHost.update (backgroundCache);
}
