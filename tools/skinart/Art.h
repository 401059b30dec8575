#pragma once

#include "ArtKit.h"

// The thirteen pictures of the skin and the pieces they share.
namespace art
{
// Fonts from the machine's Debian font packages (fonts-urw-base35, fonts-dejavu-core).
juce::Font gothicDemi (float height);   // URW Gothic Demi: the product name
juce::Font sansBold (float height);     // DejaVu Sans Bold: small engraved legends
juce::Font serifBold (float height);    // C059 Bold: the maker's monogram

// A knob seen from above, lit from the upper left, with its shadow: centred at (cx, cy)
// with outer radius `radius`, its pointer turned `angle` radians clockwise from 12 o'clock.
// ringAmount and ringScale set the contrast and density (rings per pixel) of the cap's
// spun finish.
Canvas renderKnob (int width, int height, float cx, float cy, float radius, float angle,
                   float ringAmount, float ringScale);

Canvas renderKnobFilmStrip();    // 300 x 38400, 128 frames
Canvas renderKnobCutout();       // 736 x 613
Canvas renderPowerFilmStrip();   // 300 x 600, off then on

Canvas renderHeaderPlate();      // 1521 x 135, opaque
Canvas renderHeaderPlateBlank(); // 1581 x 145, with holes
Canvas renderKnobsPlate();       // 918 x 495
Canvas renderMeterPlate();       // 645 x 494
Canvas renderThdPlate();         // 1582 x 229

// The product's name plate: dark bevelled metal badge with raised gold lettering and a
// screw at each end, painted into a w x h canvas with a transparent ground.
Canvas renderNamePlate (int w, int h, float plateW, float plateH);
Canvas renderLogo();             // 1849 x 793
Canvas renderLogoSource();       // 1983 x 793, opaque light ground

Canvas renderMonogramGold();     // 1010 x 911
Canvas renderMonogramSilver();   // 878 x 750
Canvas renderAboutPhoto();       // 213 x 260, opaque

// Small shared parts.
// A screw head (slotted, domed) painted over the canvas at (cx, cy) with radius r.
void paintScrew (Canvas& c, float cx, float cy, float r, float slotAngle, uint32_t seed);
} // namespace art
