#pragma once

#include <JuceHeader.h>

#include <functional>

// The About panel: covers the whole editor, darkens it and shows a card with the
// product's story, a photograph, the "CALIBRATED" badge and a link to the maker's
// web page. A press on the link opens the page and leaves the panel up; any other
// press asks the owner to close it.
class TessivarAboutOverlay : public juce::Component
{
public:
    TessivarAboutOverlay();
    ~TessivarAboutOverlay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The photograph on the card: the embedded one from the start; a null image leaves
    // the card without one.
    void setPhotograph (const juce::Image& photograph);
    const juce::Image& getPhotograph() const noexcept { return aboutImage; }

    // Where the last paint put the link (empty before the first): presses there open
    // the web page.
    juce::Rectangle<float> getLinkBounds() const noexcept { return linkBounds; }

    // Called for a press outside the link; the owner removes the overlay.
    std::function<void()> onClose;

    // The maker's web page that the link opens.
    static constexpr const char* webAddress = "https://brisquel.example/";

    // How the link opens a web page: in the default browser. Replaceable so that a
    // test can see which page would open without starting a browser.
    static std::function<void (const juce::URL&)> openWebPage;

private:
    juce::Image aboutImage;
    juce::Image photoAtSize; // aboutImage reduced to the 76 px high photograph
    juce::Rectangle<float> linkBounds; // where the last paint put the link; empty before the first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessivarAboutOverlay)
};

// Draws text word-wrapped to the area's width from the area's top left (the area's
// height is not used) and returns the y just below the last line.
float drawParagraph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Font font, juce::Colour colour, float lineSpacing);
