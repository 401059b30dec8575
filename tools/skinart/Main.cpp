// Paints every skin image and writes it as a PNG into the given folder.
// Usage: TessivarSkinArt <output folder> [file names to paint, default all]

#include "Art.h"

#include <cstdio>

namespace
{
// Ties a file name to a painter that takes no arguments and to the size its canvas must have. main
// compares the two and stops on a mismatch, so a painter whose size changes needs its row changed
// with it.
struct Picture
{
    const char* fileName;
    art::Canvas (*paint)();
    bool withAlpha;
    int width, height;
};

// Rows are painted and written in this order. The first height is 128 frames of 300 pixels, 38400.
const Picture pictures[] = {
    { "tessivar_knob_filmstrip.png", art::renderKnobFilmStrip, true, 300, 38400 },
    { "tessivar_power_filmstrip.png", art::renderPowerFilmStrip, true, 300, 600 },
    { "panel_header.png", art::renderHeaderPlate, false, 1521, 135 },
    { "panel_header2.png", art::renderHeaderPlateBlank, true, 1581, 145 },
    { "panel_knobs.png", art::renderKnobsPlate, true, 918, 495 },
    { "panel_meter.png", art::renderMeterPlate, true, 645, 494 },
    { "panel_thd.png", art::renderThdPlate, true, 1582, 229 },
    { "brisquel_monogram.png", art::renderMonogramGold, true, 1010, 911 },
    { "monogramnb.png", art::renderMonogramSilver, true, 878, 750 },
    { "fennorak_about.png", art::renderAboutPhoto, false, 213, 260 },
    { "tessivar_logo.png", art::renderLogo, true, 1849, 793 },
    { "tessivar_knob_cutout.png", art::renderKnobCutout, true, 736, 613 },
    { "tessivar_logo_source.png", art::renderLogoSource, false, 1983, 793 },
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output folder> [file names]\n", argv[0]);
        return 1;
    }

    // An absolute argument is used as it stands, a relative one is resolved against the working
    // directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    juce::StringArray wanted;
    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    for (const auto& p : pictures)
    {
        // With no names given nothing is skipped. Names must match the table exactly, case
        // included; one that matches no row is passed over without a message.
        if (! wanted.isEmpty() && ! wanted.contains (p.fileName))
            continue;

        const auto canvas = p.paint();
        // Checked before writing, so a canvas of the wrong size does not reach the disk, while
        // pictures finished earlier in the run stay there.
        if (canvas.w != p.width || canvas.h != p.height)
        {
            std::fprintf (stderr, "%s: painted %d x %d, expected %d x %d\n", p.fileName, canvas.w, canvas.h, p.width, p.height);
            return 1;
        }
        const auto file = folder.getChildFile (p.fileName);
        if (! art::writePng (canvas, file, p.withAlpha))
        {
            std::fprintf (stderr, "%s: cannot write\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%-30s %5d x %-5d %s %9lld bytes\n", p.fileName, p.width, p.height,
                     p.withAlpha ? "RGBA" : "RGB ", (long long) file.getSize());
    }
    return 0;
}
