#pragma once

// Every custom component of the editor, for code that wants them all at once.

#include "BrisquelMonogram.h"
#include "LabelledKnob.h"
#include "SegmentSelectors.h"
#include "TessivarAboutOverlay.h"
#include "TessivarButtons.h"
#include "TessivarLcdDisplay.h"
#include "TessivarNeedleVU.h"
#include "TessivarThdDisplays.h"
