// The two logos and the two portrait placeholders.
#pragma once

#include "canvas.hpp"

namespace assets {

Canvas university_logo();  // velmoria_logo.jpg: a book under a star in a ring
Canvas faculty_logo();     // kanterel_logo.jpg: an atom in a ring
// A neutral drawn silhouette on a soft background; `warm` picks the tint.
Canvas portrait(bool warm);

}  // namespace assets
