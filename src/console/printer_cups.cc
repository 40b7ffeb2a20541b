// The printer devices prn and lpt1 on the system's print service (CUPS): the default
// destination, a plain-text job of the report converted to UTF-8, submitted when the stream
// is closed.

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "console/files.h"
#include "text/cp437.h"

namespace {

const int CONNECT_TIMEOUT_MS = 3000;
const double ANSWER_TIMEOUT_S = 3.0;
// A job that the service stops, aborts or cancels at once (a failing filter, say) does so
// within this time; one still pending or printing after it is taken as going through.
const int JOB_WATCH_MS = 3000;
const int JOB_POLL_MS = 100;
// The largest report is well under this: 500 entries of the former list take about 35 kB.
const size_t REPORT_CAPACITY = size_t{256} * 1024;

// One 64-line report page on one sheet of A4 or Letter, 80 columns, no banner, no header.
const char* const JOB_OPTIONS[][2] = {
    {"cpi", "12"},          {"lpi", "7"},          {"page-left", "36"},      {"page-right", "36"},
    {"page-top", "24"},     {"page-bottom", "24"}, {"prettyprint", "false"}, {"wrap", "false"},
    {"job-sheets", "none"},
};

// One print job, the cookie of its stream: made when the printer is opened, ended when the
// stream is closed.
struct printer_job {
  http_t* http = nullptr;
  char destination[128] = {};
  char title[64] = {};
  char report[REPORT_CAPACITY];
  size_t length = 0;
};

// Gives up on a print service that does not answer.
int give_up(http_t*, void*) {
  return 0;
}

void sleep_ms(int milliseconds) {
  timespec rest{0, milliseconds * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

void end_job(printer_job* job) {
  if (job->http != nullptr) {
    httpClose(job->http);
  }
  delete job;
}

ssize_t collect(void* cookie, const char* bytes, size_t length) {
  printer_job& job = *static_cast<printer_job*>(cookie);
  if (length > REPORT_CAPACITY - job.length) {
    errno = EFBIG;
    return -1;
  }
  memcpy(job.report + job.length, bytes, length);
  job.length += length;
  return static_cast<ssize_t>(length);
}

// The report as the text filter wants it: UTF-8, with CR, LF and form feeds as they are, but
// for form feeds at its start. A report that continues the pages of the one before starts with
// one, and the job's first sheet would stay empty.
bool send_report_text(printer_job& job) {
  char chunk[4096];
  size_t used = 0;
  size_t start = 0;
  while (start < job.length && job.report[start] == '\f') {
    start++;
  }
  for (size_t i = start; i < job.length; i++) {
    unsigned char byte = static_cast<unsigned char>(job.report[i]);
    if (used + 3 > sizeof chunk) {
      if (cupsWriteRequestData(job.http, chunk, used) != HTTP_STATUS_CONTINUE) {
        return false;
      }
      used = 0;
    }
    if (byte == '\r' || byte == '\n' || byte == '\f') {
      chunk[used++] = static_cast<char>(byte);
    } else {
      used += utf8_encode(cp437_unicode[byte], chunk + used);
    }
  }
  return used == 0 || cupsWriteRequestData(job.http, chunk, used) == HTTP_STATUS_CONTINUE;
}

int job_state(printer_job& job, int job_id) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d",
                   job_id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "job-state");
  ipp_t* response = cupsDoRequest(job.http, request, "/");
  ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
  int value = state != nullptr ? ippGetInteger(state, 0) : -1;
  ippDelete(response);
  return value;
}

// Whether the job goes through: refused jobs and jobs that end badly at once do not.
bool watch_job(printer_job& job, int job_id) {
  for (int waited = 0; waited < JOB_WATCH_MS; waited += JOB_POLL_MS) {
    int state = job_state(job, job_id);
    if (state == IPP_JSTATE_COMPLETED) {
      return true;
    }
    if (state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_CANCELED ||
        state == IPP_JSTATE_ABORTED || state < 0) {
      return false;
    }
    sleep_ms(JOB_POLL_MS);
  }
  return true;
}

bool submit(printer_job& job) {
  cups_option_t* options = nullptr;
  int option_count = 0;
  for (const auto& option : JOB_OPTIONS) {
    option_count = cupsAddOption(option[0], option[1], option_count, &options);
  }
  int job_id = cupsCreateJob(job.http, job.destination, job.title, option_count, options);
  cupsFreeOptions(option_count, options);
  if (job_id == 0) {
    return false;
  }
  if (cupsStartDocument(job.http, job.destination, job_id, job.title, CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    return false;
  }
  bool sent = send_report_text(job);
  if (cupsFinishDocument(job.http, job.destination) != IPP_STATUS_OK || !sent) {
    return false;
  }
  return watch_job(job, job_id);
}

int submit_and_close(void* cookie) {
  auto* job = static_cast<printer_job*>(cookie);
  bool printed = submit(*job);
  end_job(job);
  if (!printed) {
    errno = EIO;
    return -1;
  }
  return 0;
}

}  // namespace

FILE* open_printer(const char* title) {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              CONNECT_TIMEOUT_MS, nullptr);
  if (http == nullptr) {
    return nullptr;
  }
  // The job lives on the heap, owned by its stream: its report buffer is too big for the stack
  // and must outlive this call.
  auto* job = new (std::nothrow) printer_job;
  if (job == nullptr) {
    httpClose(http);
    return nullptr;
  }
  job->http = http;
  httpSetTimeout(http, ANSWER_TIMEOUT_S, give_up, nullptr);
  cups_dest_t* destination = cupsGetNamedDest(http, nullptr, nullptr);
  const char* accepting = destination != nullptr
                              ? cupsGetOption("printer-is-accepting-jobs", destination->num_options,
                                              destination->options)
                              : nullptr;
  bool usable = accepting != nullptr && strcmp(accepting, "true") == 0;
  if (usable) {
    snprintf(job->destination, sizeof job->destination, "%s", destination->name);
    snprintf(job->title, sizeof job->title, "%s", title);
  }
  cupsFreeDests(destination != nullptr ? 1 : 0, destination);
  if (!usable) {
    end_job(job);
    return nullptr;
  }
  cookie_io_functions_t functions{};
  functions.write = collect;
  functions.close = submit_and_close;
  FILE* stream = fopencookie(job, "wb", functions);
  if (stream == nullptr) {
    end_job(job);
  }
  return stream;
}
