// The printer devices prn and lpt1 on Windows: the default printer, as a GDI document, which
// every printer driver accepts ("Microsoft Print to PDF" too), drawn once the report is
// complete.

#include <windows.h>

#include <cstring>

#include "console/output/printer.h"
#include "console/output/streams_win32.h"

// The one print job: the default printer found when the printer is opened.
struct printer_job {
  bool open = false;
  wchar_t printer[256] = {};
  char title[64] = {};
};

// Nothing is kept from one print to the next but the job.
struct system_printer {
  printer_job job;
};

system_printer* make_system_printer() {
  return new system_printer;
}

void end_system_printer(system_printer* printer) {
  delete printer;
}

namespace {

const int PAGE_COLUMNS = 80;
const int PAGE_ROWS = 64;
const int LINE_CAPACITY = 256;
// Of the printable area, what the text may take: the rest is margin.
const double TEXT_SHARE = 0.92;
// Courier New's characters are 0.6 of its height wide.
const double COURIER_WIDTH_PER_HEIGHT = 0.6;

struct page_layout {
  int left;
  int top;
  int line_height;
  HFONT font;
};

// A fixed-pitch font sized so that 80 columns and 64 lines fit the printable area, on A4 and
// on Letter alike.
page_layout layout_for(HDC dc) {
  int width = GetDeviceCaps(dc, HORZRES);
  int height = GetDeviceCaps(dc, VERTRES);
  int line_height = static_cast<int>(height * TEXT_SHARE / PAGE_ROWS);
  int column_width = static_cast<int>(width * TEXT_SHARE / PAGE_COLUMNS);
  int font_height = line_height;
  if (font_height * COURIER_WIDTH_PER_HEIGHT > column_width) {
    font_height = static_cast<int>(column_width / COURIER_WIDTH_PER_HEIGHT);
  }
  page_layout layout;
  layout.line_height = line_height;
  layout.left = (width - column_width * PAGE_COLUMNS) / 2;
  layout.top = (height - line_height * PAGE_ROWS) / 2;
  layout.font = CreateFontW(-font_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            FIXED_PITCH | FF_MODERN, L"Courier New");
  return layout;
}

// Draws one report page, the text between two form feeds, line by line.
bool print_page(HDC dc, const page_layout& layout, const char* text, size_t length) {
  if (StartPage(dc) <= 0) {
    return false;
  }
  HGDIOBJ previous = SelectObject(dc, layout.font);
  int row = 0;
  size_t start = 0;
  for (size_t i = 0; i <= length; i++) {
    if (i < length && text[i] != '\n') {
      continue;
    }
    size_t end = i;
    if (end > start && text[end - 1] == '\r') {
      end--;
    }
    wchar_t line[LINE_CAPACITY];
    size_t count = wide_from_cp437(text + start, end - start, line, LINE_CAPACITY);
    if (count > 0) {
      TextOutW(dc, layout.left, layout.top + row * layout.line_height, line,
               static_cast<int>(count));
    }
    row++;
    start = i + 1;
  }
  SelectObject(dc, previous);
  return EndPage(dc) > 0;
}

// Whether a page holds anything to print: the report's last form feed ends its last page.
bool has_text(const char* text, size_t length) {
  for (size_t i = 0; i < length; i++) {
    if (text[i] != '\r' && text[i] != '\n') {
      return true;
    }
  }
  return false;
}

bool print_document(const printer_job& job, const char* report, size_t length) {
  HDC dc = CreateDCW(L"WINSPOOL", job.printer, nullptr, nullptr);
  if (dc == nullptr) {
    return false;
  }
  wchar_t title[64];
  size_t title_length = wide_from_cp437(job.title, strlen(job.title), title, 63);
  title[title_length] = 0;
  DOCINFOW document{};
  document.cbSize = sizeof document;
  document.lpszDocName = title;
  bool printed = StartDocW(dc, &document) > 0;
  page_layout layout = layout_for(dc);
  // A report that continues the pages of the one before starts with a form feed: the sheet
  // before it would stay empty.
  size_t start = 0;
  while (start < length && report[start] == '\f') {
    start++;
  }
  for (size_t i = start; printed && i <= length; i++) {
    if (i < length && report[i] != '\f') {
      continue;
    }
    if (i < length || has_text(report + start, i - start)) {
      printed = print_page(dc, layout, report + start, i - start);
    }
    start = i + 1;
  }
  if (printed) {
    printed = EndDoc(dc) > 0;
  } else {
    AbortDoc(dc);
  }
  DeleteObject(layout.font);
  DeleteDC(dc);
  return printed;
}

}  // namespace

printer_job* open_printer(system_printer& printer, const char* title) {
  printer_job& job = printer.job;
  DWORD size = sizeof job.printer / sizeof job.printer[0];
  if (job.open || !GetDefaultPrinterW(job.printer, &size)) {
    return nullptr;
  }
  HDC dc = CreateDCW(L"WINSPOOL", job.printer, nullptr, nullptr);
  if (dc == nullptr) {
    return nullptr;
  }
  DeleteDC(dc);
  snprintf(job.title, sizeof job.title, "%s", title);
  job.open = true;
  return &job;
}

bool print_report(printer_job* job, const char* bytes, size_t length) {
  bool printed = print_document(*job, bytes, length);
  *job = printer_job{};
  return printed;
}

void cancel_print(printer_job* job) {
  *job = printer_job{};
}
