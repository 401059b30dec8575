#include "TessivarAudioProcessorEditor.h"

#include <algorithm>

#include "SkinColours.h"
#include "SkinGeometry.h"
#include "TessivarAudioProcessor.h"

#include "dsp/ParameterTable.h"

namespace
{
namespace geometry = tessivar::skin;

// Controls bind to their parameter by its row in the parameter table.
juce::String parameterID (std::size_t index) { return tessivar::parameterTable[index].id; }

// Float rectangles become component bounds by rounding each of the four numbers on
// its own, so neighbouring controls keep the proportions of the artwork.
juce::Rectangle<int> roundedBounds (juce::Rectangle<float> r)
{
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
             juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}

// The part of a panel between two corner fractions; every control sits where its
// panel plate has the hole it shows through.
juce::Rectangle<float> relativeRect (juce::Rectangle<float> area, geometry::Box b)
{
    return { area.getX() + area.getWidth() * b.x0, area.getY() + area.getHeight() * b.y0,
             area.getWidth() * (b.x1 - b.x0), area.getHeight() * (b.y1 - b.y0) };
}

juce::Rectangle<int> boundsOn (juce::Rectangle<float> panel, geometry::Box b) { return roundedBounds (relativeRect (panel, b)); }

juce::Rectangle<float> scaledAboutCentre (juce::Rectangle<float> r, float k)
{
    const auto w = r.getWidth();
    const auto h = r.getHeight();
    return { r.getX() + (w - w * k) * 0.5f, r.getY() + (h - h * k) * 0.5f, w * k, h * k };
}

// The caption is wider than the knob, centred under it.
void placeKnob (LabelledKnob& knob, juce::Rectangle<float> box, float labelCentreY)
{
    const auto captionWidth = box.getWidth() + geometry::editor::captionExtraWidth;
    knob.slider.setBounds (roundedBounds (box));
    knob.label.setBounds (juce::roundToInt (box.getX() + box.getWidth() * 0.5f - captionWidth * 0.5f),
                          juce::roundToInt (labelCentreY - (float) geometry::editor::captionHeight * 0.5f),
                          juce::roundToInt (captionWidth),
                          geometry::editor::captionHeight);
}

} // namespace

TessivarAudioProcessorEditor::TessivarAudioProcessorEditor (TessivarAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      needleVU (p),
      thdScope (&p.thdLevel, p.powerParam),
      thdMeter (&p.thdLevel, p.powerParam, 32)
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

   #if JUCE_TARGET_HAS_BINARY_DATA
    powerButton.setFilmStrip (skin.powerFilmStrip, EditorSkin::powerFilmStripFrames);
   #endif

    namespace ParamIndex = tessivar::ParamIndex;
    setupKnob (inputKnob, ParamIndex::input, "INPUT");
    setupKnob (outputKnob, ParamIndex::output, "OUTPUT");
    setupKnob (attackKnob, ParamIndex::attack, "ATTACK");
    setupKnob (releaseKnob, ParamIndex::release, "RELEASE");
    setupKnob (scHpfKnob, ParamIndex::scCutoff, "SC HPF");
    setupKnob (driveKnob, ParamIndex::clipDrive, "DRIVE");

    auto* const ratio = audioProcessor.parameters.getParameter (parameterID (ParamIndex::ratio));
    const int lastRatio = tessivar::parameterTable[ParamIndex::ratio].numChoices - 1;

    // A click writes "ratio" directly, without a change gesture; the selector follows
    // every later change of "ratio" (host, restored state, its own click) through an
    // attachment that only reads, so following never writes anything back.
    auto setRatioFromSelector = [ratio] (int index)
    {
        if (ratio != nullptr)
            ratio->setValueNotifyingHost (ratio->convertTo0to1 ((float) index));
    };

    ratioSelector.setVertical (true);
    std::array<SegmentExtent, RatioSelector::numSegments> ratioWindows;

    for (std::size_t i = 0; i < ratioWindows.size(); ++i)
        ratioWindows[i] = { geometry::knobs::ratioWindows[i][0], geometry::knobs::ratioWindows[i][1] };

    ratioSelector.setSegments (ratioWindows);
    content.addAndMakeVisible (ratioSelector);
    ratioSelector.setSelectedIndex (juce::jlimit (0, lastRatio, (int) audioProcessor.ratioParam->load()));
    ratioSelector.onChange = setRatioFromSelector;

    // JUCE's Unity client builds the editor before the host applies its saved values,
    // so the value read above is rarely the one that ends up in force.
    auto showRatio = [this, lastRatio] (float rawRatio)
    { ratioSelector.setSelectedIndex (juce::jlimit (0, lastRatio, (int) rawRatio)); };

    if (ratio != nullptr)
        ratioAttachment = std::make_unique<juce::ParameterAttachment> (*ratio, showRatio);

    auto setMeterMode = [this] (int index) { needleVU.setMode (index); };

    meterModeSelector.setVertical (false);
    content.addAndMakeVisible (meterModeSelector);
    meterModeSelector.setSelectedIndex (1);
    meterModeSelector.onChange = setMeterMode;
    needleVU.setMode (1);

    content.addAndMakeVisible (powerButton);
    powerAttachment = std::make_unique<ButtonAttachment> (audioProcessor.parameters, parameterID (ParamIndex::power),
                                                         powerButton);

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
    clipAttachment = std::make_unique<ButtonAttachment> (audioProcessor.parameters, parameterID (ParamIndex::clipOn),
                                                        clipButton);
    content.addAndMakeVisible (limitButton);
    limitButton.setToggleState (true, juce::dontSendNotification);
    limitAttachment = std::make_unique<ButtonAttachment> (audioProcessor.parameters, parameterID (ParamIndex::limit),
                                                         limitButton);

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
    setSize (geometry::editor::width, geometry::editor::height);
}

TessivarAudioProcessorEditor::~TessivarAudioProcessorEditor()
{
    // No child may still point at the look-and-feel when the members go.
    setLookAndFeel (nullptr);
}

void TessivarAudioProcessorEditor::setupKnob (LabelledKnob& knob, std::size_t parameterIndex, const juce::String& caption)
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
    knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        audioProcessor.parameters, parameterID (parameterIndex), knob.slider);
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

    constexpr float margin = geometry::editor::margin;
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    constexpr float kH = (float) geometry::header::plate.height / (float) geometry::header::plate.width;
    constexpr float kT = (float) geometry::thd::plate.height / (float) geometry::thd::plate.width;

    // The header strip: the full width inside the margins, as high as its plate's shape.
    const float c = W - 2.0f * margin;
    const float hh = c * kH;
    panels.header = { margin, margin, c, hh };

    // The power switch's picture is centred on its hole, and larger than its lever.
    const auto lever = relativeRect (panels.header, geometry::header::switchLever);
    const float side = geometry::header::switchImageOverLever * std::max (lever.getHeight(), lever.getWidth());
    const float cx = c * geometry::header::switchCentreX + margin;
    const float cy = hh * geometry::header::switchCentreY + margin;
    constexpr float ledHalf = (float) geometry::editor::powerLedSide * 0.5f;
    constexpr float monogramHalf = (float) geometry::editor::monogramSide * 0.5f;
    powerButton.setBounds (roundedBounds ({ cx - side * 0.5f, cy - side * 0.5f, side, side }));
    powerLed.setBounds (juce::roundToInt (cx - ledHalf), juce::roundToInt (hh * geometry::header::ledBelowSwitch + cy - ledHalf),
                        geometry::editor::powerLedSide, geometry::editor::powerLedSide);
    monogram.setBounds (juce::roundToInt (c + margin - (float) geometry::editor::monogramSide - geometry::editor::monogramRightInset),
                        juce::roundToInt (hh * 0.5f + margin - monogramHalf),
                        geometry::editor::monogramSide, geometry::editor::monogramSide);

    // Body: a margin off the top, then the header (at most what is left), a margin all
    // round and one more off the bottom.
    const float m = std::min (H, margin);
    const float d = std::min (H - m, hh);
    const float y0 = d + m + margin;
    const float R = std::max (H - m - d - 2.0f * margin, 0.0f);
    const float L = R - std::min (R, margin);
    const float cw = std::max (c, 0.0f);

    // The THD panel is taken first, so it keeps its height when the editor is low.
    const float bh = std::min (L, cw * kT);
    panels.thd = { margin, y0 + L - bh, cw, bh };
    const float L2 = L - bh;

    namespace thd = geometry::thd;
    thdScope.setBounds (boundsOn (panels.thd, thd::scope));
    thdMeter.setBounds (boundsOn (panels.thd, thd::ladder));
    const auto driveBox = relativeRect (panels.thd, thd::drive);
    driveKnob.slider.setBounds (roundedBounds (driveBox.withSizeKeepingCentre (driveBox.getWidth() * thd::driveWidthOverHole,
                                                                               driveBox.getHeight() * thd::driveHeightOverHole)));
    clipButton.setBounds (boundsOn (panels.thd, thd::clipKey));
    limitButton.setBounds (boundsOn (panels.thd, thd::limitKey));
    driveKnob.label.setBounds (boundsOn (panels.thd, thd::driveCaption));

    // The middle row hangs from the top of what is left, knobs and meter side by side
    // in the proportions of their plates' widths, as high as the knobs plate's shape (the
    // meter plate, a pixel lower, is drawn to the same height).
    const float G = (cw - margin) / (float) (geometry::knobs::plate.width + geometry::meter::plate.width);
    const float rowH = std::min (L2 - std::min (L2, margin), G * (float) geometry::knobs::plate.height);
    const float kw = std::min (cw, G * (float) geometry::knobs::plate.width);
    panels.knobs = { margin, y0, kw, rowH };
    const float gap = std::min (cw - kw, margin);
    panels.meter = { kw + margin + gap, y0, std::min (cw - kw - gap, G * (float) geometry::meter::plate.width), rowH };

    namespace knobs = geometry::knobs;
    const auto& k = panels.knobs;
    const auto captionAt = [&k] (float fraction) { return k.getY() + k.getHeight() * fraction; };
    const auto knobOver = [&k] (geometry::Box hole, float scale) { return scaledAboutCentre (relativeRect (k, hole), scale); };

    placeKnob (inputKnob, knobOver (knobs::input, knobs::knobOverHole), captionAt (knobs::inputOutputCaptionY));
    placeKnob (outputKnob, knobOver (knobs::output, knobs::knobOverHole), captionAt (knobs::inputOutputCaptionY));
    placeKnob (attackKnob, knobOver (knobs::attack, knobs::knobOverHole), captionAt (knobs::attackCaptionY));
    placeKnob (releaseKnob, knobOver (knobs::release, knobs::knobOverHole), captionAt (knobs::releaseCaptionY));
    valueDisplay.setBounds (boundsOn (k, knobs::valueDisplay));
    ratioSelector.setBounds (boundsOn (k, knobs::ratioColumn));
    scHpfKnob.slider.setBounds (roundedBounds (knobOver (knobs::scHpf, knobs::scHpfOverHole)));
    scHpfKnob.label.setBounds (boundsOn (k, knobs::scHpfCaption));
    hpfDisplay.setBounds (boundsOn (k, knobs::hpfDisplay));

    needleVU.setBounds (boundsOn (panels.meter, geometry::meter::window));
    meterModeSelector.setBounds (boundsOn (panels.meter, geometry::meter::modeSelector));

    // Only while the About panel is shown; hidden, it keeps its last bounds.
    if (aboutOverlay.getParentComponent() != nullptr)
        aboutOverlay.setBounds (0, 0, getWidth(), getHeight());

    renderBackgroundCache();
    content.repaint(); // the new background
}

void TessivarAudioProcessorEditor::renderBackgroundCache()
{
    // An empty editor keeps the last background; the next real size rebuilds it.
    auto background = renderEditorBackground (getWidth(), getHeight(), panels, skin);

    if (background.isNull())
        return;

    backgroundCache = std::move (background);
    backgroundForHost.update (backgroundCache);
}
