/*
 * Maps the DOS device names to Windows device paths; aux and com1 share COM1, while prn and lpt1
 * need no path.
 */
#include "console/output/devices.h"

const device devices[DEVICE_COUNT] = {
    {"aux", 3, device_kind::port, "\\\\.\\COM1"},  {"con", 3, device_kind::console, ""},
    {"prn", 3, device_kind::printer, ""},          {"lpt1", 4, device_kind::printer, ""},
    {"lpt2", 4, device_kind::port, "\\\\.\\LPT2"}, {"com1", 4, device_kind::port, "\\\\.\\COM1"},
    {"com2", 4, device_kind::port, "\\\\.\\COM2"}, {"com3", 4, device_kind::port, "\\\\.\\COM3"},
};
