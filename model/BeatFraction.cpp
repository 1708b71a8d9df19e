#include "model/BeatFraction.h"

namespace velmor::tidewheel::model {

const std::map<BeatFraction, double> BEAT_DIVISIONS = {
    {BeatFraction::SIXTEENTH, 0.0625}, {BeatFraction::EIGHTH, 0.125},   {BeatFraction::QUARTER, 0.25},
    {BeatFraction::HALF, 0.5},         {BeatFraction::ONE, 1.0},        {BeatFraction::TWO, 2.0},
    {BeatFraction::FOUR, 4.0},         {BeatFraction::EIGHT, 8.0},      {BeatFraction::SIXTEEN, 16.0},
    {BeatFraction::THIRTY_TWO, 32.0},  {BeatFraction::SIXTY_FOUR, 64.0},
};

}  // namespace velmor::tidewheel::model
