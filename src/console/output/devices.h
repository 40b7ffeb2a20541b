// The DOS character devices that an output name may stand for.
#pragma once

enum class device_kind {
  console,  // this console
  printer,  // the system's printer
  port,     // a character device of this system, at path
};

// The names in arrays of their own, not pointers: the table needs no relocation and stays in
// read-only memory.
struct device {
  char name[8];  // as DOS spells it, in lower case
  int length;    // of name; one ':' may follow it
  device_kind kind;
  char path[16];  // for a port: the device file that stands for it here; "" for the others
};

constexpr int DEVICE_COUNT = 8;

// aux, con, prn, lpt1, lpt2, com1, com2, com3, in this order; defined by the platform layer.
extern const device devices[DEVICE_COUNT];

// The device that name stands for (ASCII case ignored, one trailing ':' allowed), or null when
// it names a file.
const device* find_device(const char* name);
