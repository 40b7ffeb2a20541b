// What the program asks of the process it runs in: how many CPUs it may use, and how its
// memory is handed out.
#pragma once

// How many CPUs this process may run on, at least 1: its affinity, and on Linux its control
// group's CPU quota, rather than the machine's count, so that a run held to one CPU (taskset,
// a container's quota) starts no thread that would only wait for that CPU.
int usable_processors();

// Sets the allocator up for reading long logs in parts: large blocks are the system's pages,
// given back when freed, and the threads share a few heaps, so that what one frees another
// can use. Called once, before any thread is started, and only where threads will read: the
// tuning is the whole process's.
void tune_allocator();
