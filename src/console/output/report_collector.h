// A report collected in memory while it is made, to go to its place whole.
#pragma once

#include <cstddef>
#include <cstdio>

// The largest report is well under this: 500 entries of the former list take about 35 kB, and
// the Workkimistiedot of a log whose table of contacts without municipality is full (65,536
// calls, each with a QTH on a line of its own) about 5.3 MB.
constexpr size_t REPORT_LIMIT = size_t{8} * 1024 * 1024;

// The report being collected in memory while it is made: the platform's, one for the run.
struct report_collector;
// A collector with room for REPORT_LIMIT bytes and one more, to tell a report that exceeds it.
report_collector* make_report_collector();
void end_report_collector(report_collector* collector);
// A stream that collects what is written to it, up to REPORT_LIMIT bytes; null when one is
// already open or none can be made.
FILE* start_collecting(report_collector& collector);
// Closes that stream; the bytes collected (kept until the next start_collecting), or null when
// a write failed or more than REPORT_LIMIT bytes were written.
const char* finish_collecting(report_collector& collector, size_t* length);
