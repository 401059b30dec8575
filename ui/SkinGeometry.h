#pragma once

// Where everything sits on the skin's plates: read by the editor's layout, which puts
// each control over its hole, and by the program that paints the plates, which cuts the
// holes. No GUI types, so that both can include it.
//
// A plate's positions are fractions of its width and height (x0, y0 the top left corner,
// x1, y1 the bottom right): the editor draws each plate stretched into its panel, and a
// fraction lands on the same spot of the picture at every size. Sizes in pixels are the
// artwork's, or the editor's where they say so.

namespace tessivar::skin
{
struct PlateSize
{
    int width, height;
};

struct Box
{
    float x0, y0, x1, y1;
};

// The editor's own pixels: its design size and the margins and fixed-size parts round
// the plates.
namespace editor
{
inline constexpr int width = 1100, height = 630;
inline constexpr float margin = 6.0f; // round the window, and between the panels

// A knob's caption: this much wider than the knob, centred under it, and this high.
inline constexpr float captionExtraWidth = 20.0f;
inline constexpr int captionHeight = 14;

inline constexpr int powerLedSide = 9;
inline constexpr int monogramSide = 50;
inline constexpr float monogramRightInset = 16.0f; // from the header plate's right edge
} // namespace editor

// The header strip; its plate is drawn inside the strip's margin.
namespace header
{
inline constexpr PlateSize plate { 1521, 135 };

// The power switch: the centre of its hole, the lever's own box, and the hole's radius
// and the LED hole's (fractions of the plate's height) with the LED's centre below the
// switch's.
inline constexpr float switchCentreX = 0.0671f, switchCentreY = 0.4778f;
inline constexpr Box switchLever { 0.0559f, 0.3556f, 0.0783f, 0.6f };
inline constexpr float switchHoleRadius = 0.135f;
inline constexpr float ledBelowSwitch = 0.32f;
inline constexpr float ledHoleRadius = 0.058f;

// The switch's film strip draws the collar round the lever too: its square is this many
// times the lever box's longer side.
inline constexpr float switchImageOverLever = 2.4f;
} // namespace header

// The knobs panel, left in the middle row.
namespace knobs
{
inline constexpr PlateSize plate { 918, 495 };

// Knob holes. A knob's skirt reaches past its hole: the control is its hole scaled
// about its centre, and its caption is centred on a line across the plate.
inline constexpr Box input { 0.0937f, 0.406f, 0.221f, 0.643f };
inline constexpr Box output { 0.526f, 0.406f, 0.654f, 0.643f };
inline constexpr Box attack { 0.368f, 0.1535f, 0.438f, 0.2828f };
inline constexpr Box release { 0.367f, 0.699f, 0.438f, 0.8283f };
inline constexpr Box scHpf { 0.874f, 0.628f, 0.919f, 0.713f };
inline constexpr float knobOverHole = 1.75f, scHpfOverHole = 1.4f;
inline constexpr float inputOutputCaptionY = 0.75f, attackCaptionY = 0.375f, releaseCaptionY = 0.915f;
inline constexpr Box scHpfCaption { 0.855f, 0.735f, 0.938f, 0.775f };

// The ratio selector's column and its six windows, as fractions of the column's height.
inline constexpr Box ratioColumn { 0.73f, 0.129f, 0.81f, 0.931f };
inline constexpr float ratioWindows[6][2] { { 0.0f, 0.1284f },   { 0.1746f, 0.303f },  { 0.3479f, 0.4763f },
                                            { 0.5224f, 0.6509f }, { 0.6983f, 0.8267f }, { 0.8716f, 1.0f } };

// The value readout (the plate engraves a frame round it), the filter readout and the
// slot cut for it.
inline constexpr Box valueDisplay { 0.05f, 0.05f, 0.27f, 0.2f };
inline constexpr Box hpfDisplay { 0.845f, 0.875f, 0.95f, 0.955f };
inline constexpr Box hpfSlot { 0.862f, 0.893f, 0.933f, 0.941f };
} // namespace knobs

// The meter panel, right in the middle row.
namespace meter
{
inline constexpr PlateSize plate { 645, 494 };

inline constexpr Box window { 0.062f, 0.083f, 0.936f, 0.802f }; // the needle meter behind it
inline constexpr Box modeSelector { 0.06f, 0.845f, 0.94f, 0.975f };

// Three round holes along the plate's foot, under the mode selector's keys.
inline constexpr float footHolesX[3] { 0.18f, 0.47f, 0.78f };
inline constexpr float footHoleWidth = 0.04f, footHoleY0 = 0.897f, footHoleY1 = 0.947f;
} // namespace meter

// The THD panel along the bottom.
namespace thd
{
inline constexpr PlateSize plate { 1582, 229 };

inline constexpr Box scopeHole { 0.032f, 0.166f, 0.122f, 0.795f };
inline constexpr Box scope { 0.0343f, 0.1848f, 0.1193f, 0.7762f }; // the trace, inside the hole's rim
inline constexpr Box ladder { 0.1467f, 0.402f, 0.7548f, 0.734f };
inline constexpr Box drive { 0.797f, 0.24f, 0.853f, 0.625f };
inline constexpr float driveWidthOverHole = 2.3f, driveHeightOverHole = 1.42f;
inline constexpr Box driveCaption { 0.78f, 0.66f, 0.87f, 0.74f };
inline constexpr Box clipKey { 0.887f, 0.17f, 0.948f, 0.437f };
inline constexpr Box limitKey { 0.887f, 0.524f, 0.948f, 0.79f };
} // namespace thd
} // namespace tessivar::skin
