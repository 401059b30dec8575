#pragma once

#include <JuceHeader.h>

#include "EditorSkin.h"

// Where the editor's four panels lie, as its layout sets them for its size.
struct EditorPanelAreas
{
    juce::Rectangle<float> header;
    juce::Rectangle<float> knobs;
    juce::Rectangle<float> meter;
    juce::Rectangle<float> thd;
};

// The editor's background at a size: the grain, and each panel's shadow and plate (or a
// drawn plate with screws where the skin has no image). Null for an empty size.
juce::Image renderEditorBackground (int width, int height, const EditorPanelAreas& panels, const EditorSkin& skin);
