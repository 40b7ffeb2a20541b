// How many CPUs this process may run on: its affinity, and on Linux its control group's CPU
// quota, rather than the machine's count, so that a run held to one CPU (taskset, a
// container's quota) starts no thread that would only wait for that CPU.
#pragma once

// At least 1.
int usable_processors();
