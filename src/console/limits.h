// What the terminal's line editor can give, and so the longest name the storage and the
// report output are asked to open: shared by the rooms, which include nothing of each other.
#pragma once

constexpr int LINE_INPUT_MAX = 63;
