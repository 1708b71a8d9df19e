#include "model/ModelConstants.h"

namespace velmor::tidewheel::model {

const std::vector<std::string> DRUMS_DECK_GENRES = {
    "random_beat", "hip_hop_or_rap", "trap",    "drill",         "house_or_techno", "dancehall_or_reggaeton",
    "edm",         "dubstep",        "r_and_b", "drum_and_bass", "indie_or_rock",   "user",
};

const std::vector<std::string> EFFECT_CATEGORIES = {
    "None",    "Reverb",    "Echo",      "Delay", "Braker",    "Flanger",    "Phaser",
    "Crusher", "Autofader", "Sidechain", "EQ",    "Mastering", "Compressor", "Limiter",
};

const std::unordered_map<std::string, std::vector<EffectPreset>> EFFECTS_CATEGORY_MAP = {
    {"None", {}},
    {"Reverb",
     {
         {":/effects/Amphitheatre Reverb.velmor-effect", 2},
         {":/effects/Delayed Reverb.velmor-effect", 2},
         {":/effects/Dry Reverb.velmor-effect", 2},
         {":/effects/Light Tail Reverb.velmor-effect", 2},
         {":/effects/Drums Reverb.velmor-effect", 2},
     }},
    {"Echo",
     {
         {":/effects/Beam Me Up Echo.velmor-effect", 2},
         {":/effects/Computer Room Echo.velmor-effect", 2},
         {":/effects/Dub Echo.velmor-effect", 2},
         {":/effects/Echo.velmor-effect", 2},
     }},
    {"Delay",
     {
         {":/effects/Delay Double Up.velmor-effect", 0},
         {":/effects/Delay.velmor-effect", 0},
     }},
    {"Braker", {{":/effects/Braker.velmor-effect", 0}}},
    {"Flanger",
     {
         {":/effects/Little Bird Flanger.velmor-effect", 0},
         {":/effects/Flex Flanger.velmor-effect", 0},
         {":/effects/Flanger.velmor-effect", 0},
     }},
    {"Phaser", {{":/effects/Phlex Phaser.velmor-effect", 0}}},
    {"Crusher",
     {
         {":/effects/Decimate Crusher.velmor-effect", 0},
         {":/effects/Light Sizzle Crusher.velmor-effect", 0},
         {":/effects/Lo-Fi Crush.velmor-effect", 0},
     }},
    {"Autofader", {{":/effects/Studda Fader.velmor-effect", 0}}},
    {"Sidechain",
     {
         {":/effects/Soft Sidechain.velmor-effect", 0},
         {":/effects/Hard Sidechain.velmor-effect", 0},
     }},
    {"EQ",
     {
         {":/effects/HPF.velmor-effect", 0},
         {":/effects/LPF.velmor-effect", 0},
         {":/effects/Modulated HPF.velmor-effect", 0},
         {":/effects/Modulated LPF.velmor-effect", 0},
         {":/effects/Stereo Pan.velmor-effect", 1},
         {":/effects/Wavey LPF.velmor-effect", 0},
         {":/effects/Wub Modulated LPF.velmor-effect", 0},
     }},
    {"Mastering",
     {
         {":/effects/Loudener EQ.velmor-effect", 0},
         {":/effects/Brightener EQ.velmor-effect", 0},
         {":/effects/Tone Balance EQ.velmor-effect", 0},
         {":/effects/Parallel Compressor.velmor-effect", 0},
         {":/effects/Master Compressor.velmor-effect", 0},
         {":/effects/Limiter.velmor-effect", 0},
     }},
    {"Compressor",
     {
         {":/effects/Soft Compressor.velmor-effect", 0},
         {":/effects/Hard Compressor.velmor-effect", 0},
         {":/effects/Parallel Compressor.velmor-effect", 0},
         {":/effects/Master Compressor.velmor-effect", 0},
     }},
    {"Limiter",
     {
         {":/effects/Limiter Cruncher.velmor-effect", 0},
         {":/effects/Limiter Squeezer.velmor-effect", 0},
         {":/effects/Limiter.velmor-effect", 0},
     }},
};

const std::map<std::string, std::vector<std::pair<double, double>>> GROOVE_TEMPLATES = {
    {"16", {{240.0, 420.0}, {480.0, 480.0}}},
    {"8", {{480.0, 840.0}, {960.0, 960.0}}},
};

}  // namespace velmor::tidewheel::model
