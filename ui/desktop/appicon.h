#pragma once

#include <QIcon>

namespace vantrel {

// The application icon ("solar_flare_icon.png" through the resource lookup);
// an empty icon when the file is missing. Every window takes it from here:
// one icon, read once, for the whole run.
QIcon application_icon();

} // namespace vantrel
