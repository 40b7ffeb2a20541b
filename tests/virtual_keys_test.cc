// The Windows console's cursor and function keys arrive as the scan codes DOS gives them.
#include "console/terminal/virtual_keys_win32.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualKeys, CursorAndFunctionKeysHaveTheirDosScanCodesAndNoOtherKeyHasOne) {
  struct key_case {
    WORD virtual_key;
    int scan;
  };
  const key_case cases[] = {
      {VK_HOME, 0x47}, {VK_UP, 0x48},   {VK_PRIOR, 0x49}, {VK_LEFT, 0x4B},   {VK_RIGHT, 0x4D},
      {VK_END, 0x4F},  {VK_DOWN, 0x50}, {VK_NEXT, 0x51},  {VK_INSERT, 0x52}, {VK_DELETE, 0x53},
      {VK_F1, 0x3B},   {VK_F5, 0x3F},   {VK_F10, 0x44},   {VK_F11, 0x85},    {VK_F12, 0x86},
      {'A', -1},       {'K', -1},       {VK_RETURN, -1},  {VK_ESCAPE, -1},   {VK_SHIFT, -1},
      {VK_F13, -1},    {0, -1},
  };
  for (const key_case& c : cases) {
    EXPECT_EQ(scan_by_virtual_key(c.virtual_key), c.scan) << c.virtual_key;
  }
}

}  // namespace
