// The DOS character devices that an output name may stand for.
#pragma once

constexpr int DEVICE_COUNT = 8;

struct device_name {
  const char* name;
  int length;
};

// aux, con, prn, lpt1, lpt2, com1, com2, com3, in this order.
extern const device_name device_names[DEVICE_COUNT];

// The index in device_names of the device that name stands for (ASCII case ignored, one
// trailing ':' allowed), or -1 when it names a file.
int find_device(const char* name);
