// The certificate requirements read from OHCAS.TXT.
#pragma once

#include <cstdint>
#include <cstdio>

#include "data/register.h"

constexpr int MAX_CERTIFICATES = 6;
constexpr int MAX_CERTIFICATE_NAME = 17;
constexpr int MINIMUM_ROWS = DISTRICT_TOTAL + 1;
constexpr int MAX_CLASSES = 3;

// The stored bytes of a certificate's kind and band, by what they mean.
enum certificate_kind : char {
  KIND_NONE = 0,  // before its "Todiste" line
  KIND_MUNICIPALITY = 'K',
  KIND_AURORA = 'R',
};
enum band_code : char {
  BAND_ANY = '*',
  BAND_144_MHZ_UP = 'V',
  BAND_432_MHZ_UP = 'U',
};
// mode and op_class hold the first byte of what the file says; these are the bytes that mean
// something, and the one stored when the file says nothing.
constexpr char NOT_GIVEN = '*';
constexpr char MODE_CW = 'C';
constexpr char OP_CLASS_BASIC = 'P';

struct certificate {
  char name[MAX_CERTIFICATE_NAME + 1];
  int16_t since_year;  // 0 when no valid date was given
  int8_t since_day;
  int8_t since_month;
  certificate_kind kind;
  band_code band;
  char mode;
  char op_class;
  uint8_t class_count;                          // 1, or 3 for the classes III, II and I
  int16_t minimums[MINIMUM_ROWS][MAX_CLASSES];  // rows: OH0..OH9, then the total
};

struct certificate_set {
  certificate certificates[MAX_CERTIFICATES];
  int certificate_count;
  // The file named more certificates than there are records.
  bool truncated;
};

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
// Room for the longest keyword of OHCAS.TXT and OMAT.TXT. The keywords are kept in their
// tables, which so need no relocation and stay read-only; an empty keyword ends a table.
constexpr int KEYWORD_CAPACITY = 20;
extern const char cert_keywords[KEYWORD_COUNT + 1][KEYWORD_CAPACITY];

struct date {
  int day;
  int month;
  int year;
};

// Empties every record but its kind, which stays as it is: a record's kind is KIND_NONE until
// its "Todiste" line sets it, so minimums before the first "Todiste" line are not capped.
void clear_certificates(certificate_set& set);

// Index of the keyword that text begins with, or -1. On a match the keyword and its separator
// (blanks, one colon) are removed from text in place.
int match_keyword(const char (*table)[KEYWORD_CAPACITY], char* text);

// day.month.year after any leading non-digits; all 0 when invalid. May change text.
date parse_date(char* text);

// Fills set from an OHCAS.TXT stream; "Kaikki" and the caps of the municipality certificates
// come from the register's district counts. Returns 0 when at least one certificate was read,
// 1 when the stream names none.
int load_certificates(certificate_set& set, const municipality_register& registry, FILE* in);
