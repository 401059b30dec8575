/*
 * Keeps choice indexes 0 to 4 and turns any other into 5.
 */
#include "ChannelCompressorState.h"

void ChannelCompressorState::updateRatioAndTimeConstants() {}

void ChannelCompressorState::updateSidechainFilter() {}

int ratioModeFromChoiceIndex (int index)
{
    return (index >= 0 && index <= 4) ? index : 5;
}
