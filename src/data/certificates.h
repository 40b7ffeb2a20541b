// The certificate requirements read from OHCAS.TXT.
#pragma once

#include <cstdint>
#include <cstdio>

#include "data/successors.h"

constexpr int MAX_CERTIFICATES = 6;
constexpr int MAX_CERTIFICATE_NAME = 17;
constexpr int MINIMUM_ROWS = DISTRICT_TOTAL + 1;
constexpr int MAX_CLASSES = 3;

struct certificate {
  char name[MAX_CERTIFICATE_NAME + 1];
  int16_t since_year;  // 0 when no valid date was given
  int8_t since_day;
  int8_t since_month;
  char kind;      // 'K' municipality certificate, 'R' aurora certificate, 0 before its "Todiste"
  char band;      // '*' any, 'V' 144 MHz and up, 'U' 432 MHz and up
  char mode;      // first byte of the mode value
  char op_class;  // first byte of the operating-class value
  uint8_t class_count;                          // 1, or 3 for the classes III, II and I
  int16_t minimums[MINIMUM_ROWS][MAX_CLASSES];  // rows: OH0..OH9, then the total
};

extern certificate certificates[MAX_CERTIFICATES];
extern int certificate_count;

// Set by load_certificates when the file named more certificates than there are records.
extern bool certificates_truncated;

enum cert_keyword_index {
  KEYWORD_CERTIFICATE = 0,
  KEYWORD_SINCE = 1,
  KEYWORD_OP_CLASS = 2,
  KEYWORD_MODE = 3,
  KEYWORD_BAND = 4,
  KEYWORD_MINIMUMS = 5,
  KEYWORD_CLASSES = 6,
  KEYWORD_FIRST_DISTRICT = 7,
  KEYWORD_TOTAL = 17,
  KEYWORD_COUNT = 18,
};

// The keywords of OHCAS.TXT in matching order, ended by a null entry.
extern const char* const cert_keywords[KEYWORD_COUNT + 1];

struct date {
  int day;
  int month;
  int year;
};

void clear_certificates();

// Index of the keyword that text begins with, or -1. On a match the keyword and its separator
// (blanks, one colon) are removed from text in place.
int match_keyword(const char* const* table, char* text);

// day.month.year after any leading non-digits; all 0 when invalid. May change text.
date parse_date(char* text);

// Reads an OHCAS.TXT stream (district_counts must be filled). Returns 0 when at least one
// certificate was read, 1 when the stream names none.
int load_certificates(FILE* in);
