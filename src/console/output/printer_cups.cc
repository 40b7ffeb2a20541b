// The printer devices prn and lpt1 on the system's print service (CUPS): the default
// destination, a plain-text job of the report converted to UTF-8, submitted when the stream
// is closed. The service's library is loaded at the first print, not at every start: most runs
// never print, and loading it with the libraries it pulls in took most of the start-up time.

#include "console/output/printer_cups.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "console/output/printer.h"
#include "text/cp437.h"

namespace {

const int CONNECT_TIMEOUT_MS = 3000;
const double ANSWER_TIMEOUT_S = 3.0;
// A job that the service stops, aborts or cancels at once (a failing filter, say) does so
// within this time; one still pending or printing after it is taken as going through.
const int JOB_WATCH_MS = 3000;
const int JOB_POLL_MS = 100;

// One 64-line report page on one sheet of A4 or Letter, 80 columns, no banner, no header.
const char JOB_OPTIONS[][2][16] = {
    {"cpi", "12"},          {"lpi", "7"},          {"page-left", "36"},      {"page-right", "36"},
    {"page-top", "24"},     {"page-bottom", "24"}, {"prettyprint", "false"}, {"wrap", "false"},
    {"job-sheets", "none"},
};

// The library's functions that printing calls, looked up once.
struct cups_functions {
  decltype(&::cupsAddOption) add_option;
  decltype(&::cupsCreateJob) create_job;
  decltype(&::cupsDoRequest) do_request;
  decltype(&::cupsEncryption) encryption;
  decltype(&::cupsFinishDocument) finish_document;
  decltype(&::cupsFreeDests) free_dests;
  decltype(&::cupsFreeOptions) free_options;
  decltype(&::cupsGetNamedDest) get_named_dest;
  decltype(&::cupsGetOption) get_option;
  decltype(&::cupsServer) server;
  decltype(&::cupsStartDocument) start_document;
  decltype(&::cupsWriteRequestData) write_request_data;
  decltype(&::httpAssembleURIf) assemble_uri;
  decltype(&::httpClose) close;
  decltype(&::httpConnect2) connect;
  decltype(&::httpSetTimeout) set_timeout;
  decltype(&::ippAddString) add_string;
  decltype(&::ippDelete) delete_message;
  decltype(&::ippFindAttribute) find_attribute;
  decltype(&::ippGetInteger) get_integer;
  decltype(&::ippGetStatusCode) get_status_code;
  decltype(&::ippNewRequest) new_request;
  decltype(&::ippPort) port;
};

template <typename function>
bool look_up(void* library, const char* name, function& found) {
  found = reinterpret_cast<function>(dlsym(library, name));
  return found != nullptr;
}

// Every function, or false when the library or one of them is missing. The library stays
// loaded for the rest of the run once it has all of them.
bool load_functions(const char* file_name, cups_functions& f) {
  void* library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    return false;
  }
  bool complete =
      look_up(library, "cupsAddOption", f.add_option) &&
      look_up(library, "cupsCreateJob", f.create_job) &&
      look_up(library, "cupsDoRequest", f.do_request) &&
      look_up(library, "cupsEncryption", f.encryption) &&
      look_up(library, "cupsFinishDocument", f.finish_document) &&
      look_up(library, "cupsFreeDests", f.free_dests) &&
      look_up(library, "cupsFreeOptions", f.free_options) &&
      look_up(library, "cupsGetNamedDest", f.get_named_dest) &&
      look_up(library, "cupsGetOption", f.get_option) && look_up(library, "cupsServer", f.server) &&
      look_up(library, "cupsStartDocument", f.start_document) &&
      look_up(library, "cupsWriteRequestData", f.write_request_data) &&
      look_up(library, "httpAssembleURIf", f.assemble_uri) &&
      look_up(library, "httpClose", f.close) && look_up(library, "httpConnect2", f.connect) &&
      look_up(library, "httpSetTimeout", f.set_timeout) &&
      look_up(library, "ippAddString", f.add_string) &&
      look_up(library, "ippDelete", f.delete_message) &&
      look_up(library, "ippFindAttribute", f.find_attribute) &&
      look_up(library, "ippGetInteger", f.get_integer) &&
      look_up(library, "ippGetStatusCode", f.get_status_code) &&
      look_up(library, "ippNewRequest", f.new_request) && look_up(library, "ippPort", f.port);
  if (!complete) {
    dlclose(library);
  }
  return complete;
}

}  // namespace

// The one print job: made ready when the printer is opened, ended when the report is printed.
struct printer_job {
  const cups_functions* cups = nullptr;
  http_t* http = nullptr;
  char destination[128] = {};
  char title[64] = {};
};

// The print library, looked for at the first print (once: a missing library is not looked for
// again), and the job.
struct system_printer {
  bool looked_for = false;
  bool loaded = false;
  cups_functions functions{};
  printer_job job;
};

system_printer* make_system_printer() {
  return new system_printer;
}

void end_system_printer(system_printer* printer) {
  cancel_print(&printer->job);
  delete printer;
}

namespace {

// The functions of the system's print library, or null when it is not installed.
const cups_functions* print_library(system_printer& printer) {
  if (!printer.looked_for) {
    printer.looked_for = true;
    printer.loaded = load_functions(CUPS_LIBRARY_FILE, printer.functions);
  }
  return printer.loaded ? &printer.functions : nullptr;
}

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
  if (job->cups != nullptr && job->http != nullptr) {
    job->cups->close(job->http);
  }
  *job = printer_job{};
}

// The report as the text filter wants it: UTF-8, with CR, LF and form feeds as they are, but
// for form feeds at its start. A report that continues the pages of the one before starts with
// one, and the job's first sheet would stay empty.
bool send_report_text(printer_job& job, const char* report, size_t length) {
  char chunk[4096];
  size_t used = 0;
  size_t start = 0;
  while (start < length && report[start] == '\f') {
    start++;
  }
  for (size_t i = start; i < length; i++) {
    unsigned char byte = static_cast<unsigned char>(report[i]);
    if (used + 3 > sizeof chunk) {
      if (job.cups->write_request_data(job.http, chunk, used) != HTTP_STATUS_CONTINUE) {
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
  return used == 0 || job.cups->write_request_data(job.http, chunk, used) == HTTP_STATUS_CONTINUE;
}

// A job that the service no longer knows: it keeps no history (PreserveJobHistory No) and
// purged the job as soon as it had printed it.
const int JOB_PURGED = 0;

// The job's state, JOB_PURGED, or -1 when the service's answer tells neither.
int job_state(printer_job& job, int job_id) {
  ipp_t* request = job.cups->new_request(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  job.cups->assemble_uri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                         "/jobs/%d", job_id);
  job.cups->add_string(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  job.cups->add_string(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                       "job-state");
  ipp_t* response = job.cups->do_request(job.http, request, "/");
  ipp_attribute_t* state = job.cups->find_attribute(response, "job-state", IPP_TAG_ENUM);
  int value = state != nullptr ? job.cups->get_integer(state, 0) : -1;
  if (state == nullptr && response != nullptr &&
      job.cups->get_status_code(response) == IPP_STATUS_ERROR_NOT_FOUND) {
    value = JOB_PURGED;
  }
  job.cups->delete_message(response);
  return value;
}

// Whether the job goes through: refused jobs and jobs that end badly at once do not. The job
// was accepted, so one that the service has forgotten has been printed.
bool watch_job(printer_job& job, int job_id) {
  for (int waited = 0; waited < JOB_WATCH_MS; waited += JOB_POLL_MS) {
    int state = job_state(job, job_id);
    if (state == IPP_JSTATE_COMPLETED || state == JOB_PURGED) {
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

bool submit(printer_job& job, const char* report, size_t length) {
  cups_option_t* options = nullptr;
  int option_count = 0;
  for (const auto& option : JOB_OPTIONS) {
    option_count = job.cups->add_option(option[0], option[1], option_count, &options);
  }
  int job_id = job.cups->create_job(job.http, job.destination, job.title, option_count, options);
  job.cups->free_options(option_count, options);
  if (job_id == 0) {
    return false;
  }
  if (job.cups->start_document(job.http, job.destination, job_id, job.title, CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    return false;
  }
  bool sent = send_report_text(job, report, length);
  if (job.cups->finish_document(job.http, job.destination) != IPP_STATUS_OK || !sent) {
    return false;
  }
  return watch_job(job, job_id);
}

}  // namespace

bool print_library_loads(const char* file_name) {
  cups_functions functions;
  return load_functions(file_name, functions);
}

printer_job* open_printer(system_printer& printer, const char* title) {
  const cups_functions* cups = print_library(printer);
  if (cups == nullptr || printer.job.http != nullptr) {
    return nullptr;
  }
  http_t* http = cups->connect(cups->server(), cups->port(), nullptr, AF_UNSPEC, cups->encryption(),
                               1, CONNECT_TIMEOUT_MS, nullptr);
  if (http == nullptr) {
    return nullptr;
  }
  printer_job* job = &printer.job;
  job->cups = cups;
  job->http = http;
  cups->set_timeout(http, ANSWER_TIMEOUT_S, give_up, nullptr);
  cups_dest_t* destination = cups->get_named_dest(http, nullptr, nullptr);
  const char* accepting = destination != nullptr
                              ? cups->get_option("printer-is-accepting-jobs",
                                                 destination->num_options, destination->options)
                              : nullptr;
  bool usable = accepting != nullptr && strcmp(accepting, "true") == 0;
  if (usable) {
    snprintf(job->destination, sizeof job->destination, "%s", destination->name);
    snprintf(job->title, sizeof job->title, "%s", title);
  }
  cups->free_dests(destination != nullptr ? 1 : 0, destination);
  if (!usable) {
    end_job(job);
    return nullptr;
  }
  return job;
}

bool print_report(printer_job* job, const char* bytes, size_t length) {
  bool printed = submit(*job, bytes, length);
  end_job(job);
  return printed;
}

void cancel_print(printer_job* job) {
  end_job(job);
}
