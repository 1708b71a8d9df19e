#include "velmor/metadata/TextAttributeFields.h"

namespace velmor::metadata {

using A = Metadata::Attributes;

const std::map<std::string, TextAttributeField, std::less<>> kTextAttributeFields{
    {"album", &A::album},
    {"artist", &A::artist},
    {"comments", &A::comments},
    {"composer", &A::composer},
    {"genre", &A::genre},
    {"grouping", &A::grouping},
    {"label", &A::label},
    {"name", &A::name},
    {"part_of_set", &A::part_of_set},
    {"remixer", &A::remixer},
    {"track_number", &A::track_number},
    {"year", &A::year},
};

}  // namespace velmor::metadata
