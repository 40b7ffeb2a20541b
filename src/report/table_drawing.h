// Requirement tables drawn with the box characters of code page 437: a label column, then one
// column per certificate.
#pragma once

#include <cstdio>

#include "data/certificates.h"

constexpr int MAX_TABLE_COLUMNS = 4;

constexpr char BOX_TOP_LEFT = '\xC9';
constexpr char BOX_TOP_JOIN = '\xD1';
constexpr char BOX_TOP_RIGHT = '\xBB';
constexpr char BOX_BOTTOM_LEFT = '\xC8';
constexpr char BOX_BOTTOM_JOIN = '\xCF';
constexpr char BOX_BOTTOM_RIGHT = '\xBC';
constexpr char BOX_HORIZONTAL = '\xCD';
constexpr char BOX_OUTER_VERTICAL = '\xBA';
constexpr char BOX_INNER_VERTICAL = '\xB3';

// The layout of the table being drawn.
struct table_layout {
  int label_width;
  int column_width[MAX_TABLE_COLUMNS];
  int table_indent;
};

// The label column's width: the longest keyword of the certificate file.
int keyword_label_width();

// Sets the widths for certificates first .. end - 1 (at most four); returns the table's width.
int column_widths(table_layout& layout, const certificate_set& set, int first, int end);

void table_row_start(FILE* out, const table_layout& layout);
void table_border(FILE* out, const table_layout& layout, char left, char join, char right, int n);
// The row's label cell: the outer line, the label filled to label_width, an inner line.
void table_label(FILE* out, const table_layout& layout, const char* label);
void table_cell(FILE* out, const char* text, int width, int col, int ncols);
void table_blank_cell(FILE* out, const table_layout& layout, int col, int ncols);
