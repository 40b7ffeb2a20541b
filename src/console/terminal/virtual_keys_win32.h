// The DOS scan codes of the cursor and function keys by their Windows virtual key codes.
#pragma once

#include <windows.h>

#include "console/terminal/terminal.h"

struct virtual_key_scan {
  WORD virtual_key;
  int scan;
};

inline constexpr virtual_key_scan VIRTUAL_KEY_SCANS[] = {
    {VK_UP, SCAN_UP},         {VK_DOWN, SCAN_DOWN},      {VK_LEFT, SCAN_LEFT},
    {VK_RIGHT, SCAN_RIGHT},   {VK_HOME, SCAN_HOME},      {VK_END, SCAN_END},
    {VK_PRIOR, SCAN_PAGE_UP}, {VK_NEXT, SCAN_PAGE_DOWN}, {VK_INSERT, SCAN_INSERT},
    {VK_DELETE, SCAN_DELETE}, {VK_F1, SCAN_F1},          {VK_F2, SCAN_F1 + 1},
    {VK_F3, SCAN_F1 + 2},     {VK_F4, SCAN_F1 + 3},      {VK_F5, SCAN_F1 + 4},
    {VK_F6, SCAN_F1 + 5},     {VK_F7, SCAN_F1 + 6},      {VK_F8, SCAN_F1 + 7},
    {VK_F9, SCAN_F1 + 8},     {VK_F10, SCAN_F1 + 9},     {VK_F11, SCAN_F11},
    {VK_F12, SCAN_F12},
};

// The scan code of a cursor or function key, or -1 for any other key.
inline int scan_by_virtual_key(WORD key) {
  for (const virtual_key_scan& entry : VIRTUAL_KEY_SCANS) {
    if (entry.virtual_key == key) {
      return entry.scan;
    }
  }
  return -1;
}
