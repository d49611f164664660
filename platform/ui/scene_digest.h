// A fingerprint of everything a scene shows: the camera and, for every node that is drawn,
// its placement and its picture or text with their colours and sizes. Two scenes with the same
// digest look alike, so the frame loop draws exactly when the digest changes, whatever changed
// it (an animation, an input, a timer that rewrote a text).
#pragma once

#include <cstdint>

#include "platform/ui/scene.h"

namespace bp::ui {

std::uint64_t visualDigest(const Scene& scene);

}  // namespace bp::ui
