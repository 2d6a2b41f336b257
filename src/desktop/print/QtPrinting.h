#pragma once

#include "desktop/Printing.h"

/// Qt Print Support's printers and dialog: what the printing module hands out, and what the
/// tests link in.
platform::Printing& QtPrinting();
