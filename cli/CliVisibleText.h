// Server texts (captions, values, fault strings) made safe to show on a terminal: control
// characters (C0, DEL, C1) and bytes that are not UTF-8 appear as escapes instead of reaching
// the terminal, where they could move the cursor, clear the screen or set the window title.
// The table format and the command's error lines print through it; CSV, TSV and JSON keep the
// data exact under their own escaping.
#pragma once

#include <string>

// C0 controls, DEL and stray bytes as \xNN, C1 controls (U+0080 to U+009F) as \u00NN; every
// other character as it is.
std::string cliVisibleText(const std::string& sText);
