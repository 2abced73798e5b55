#pragma once
#include <QString>

// The module's version (CMake's project version), as the screen, the host and the
// installation check show it.
QString VersaoModulo();
