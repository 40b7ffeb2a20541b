// What the program asks of the process it runs in: how many CPUs it may use, and how its
// memory is handed out.
#pragma once

// How many CPUs this process may run on, at least 1: its affinity, and on Linux its control
// group's CPU quota, rather than the machine's count, so that a run held to one CPU (taskset,
// a container's quota) starts no thread that would only wait for that CPU.
int usable_processors();

// Sets the allocator up for the logs as they will be read: by several threads (processors > 1),
// large blocks are the system's pages, given back when freed, and the threads share a few
// heaps, so that what one frees another can use; by this thread alone, large blocks stay in
// the heap once freed, so that the tables that the reading and the finishing of a log grow
// and let go one after another are made of memory already touched (a page touched for the
// first time costs about a microsecond). Called once, before any thread is started: the
// tuning is the whole process's, and only the logs' tables are large.
void tune_allocator(int processors);
