// The viewer of a report made in memory: W and A are read on the screen, page after page, and
// printed or written to a file from there.
#pragma once

#include <cstddef>

class console;

// Shows the report bytes[0..length) (code page 437, CR LF lines, a form feed between pages)
// on the 80x24 screen until Esc or X: 22 of its lines, a status line and a key line. K prints
// it as it stands; T writes it to a file that the user names, in UTF-8 with the system's line
// ends. title names the report on the status line and for a print job.
void view_report(console& con, const char* title, const char* bytes, size_t length);
