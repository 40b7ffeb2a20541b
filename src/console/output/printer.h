// The system's printer, which a report to prn goes to as one print job.
#pragma once

#include <cstddef>

// The system's printer for the run: what the print service needs, kept from the first print
// (on Linux its library, loaded then), and the one print job.
struct system_printer;
system_printer* make_system_printer();
void end_system_printer(system_printer* printer);
struct printer_job;
// A job ready to take a report, or null when there is no printer to print on.
printer_job* open_printer(system_printer& printer, const char* title);
// Prints the report and ends the job; false when it did not go through.
bool print_report(printer_job* job, const char* bytes, size_t length);
// Ends the job without printing.
void cancel_print(printer_job* job);
