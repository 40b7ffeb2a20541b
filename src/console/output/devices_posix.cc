/*
 * Maps the DOS device names to Linux device files; aux and com1 share /dev/ttyS0, while prn and
 * lpt1 need no path.
 */
#include "console/output/devices.h"

const device devices[DEVICE_COUNT] = {
    {"aux", 3, device_kind::port, "/dev/ttyS0"},  {"con", 3, device_kind::console, ""},
    {"prn", 3, device_kind::printer, ""},         {"lpt1", 4, device_kind::printer, ""},
    {"lpt2", 4, device_kind::port, "/dev/lp1"},   {"com1", 4, device_kind::port, "/dev/ttyS0"},
    {"com2", 4, device_kind::port, "/dev/ttyS1"}, {"com3", 4, device_kind::port, "/dev/ttyS2"},
};
