// The W report's account of the logs: what they hold, and what could not be counted.
#pragma once

#include <cstdio>

#include "data/register.h"
#include "log/log_book.h"

// What the logs hold and what could not be counted: the contacts without municipality by
// call, the numbers the register lacks, the own municipalities not known, the invalid dates,
// the broken records and the marks no contact is.
void print_logs_summary(FILE* out, const log_book& book, const municipality_register& registry);
