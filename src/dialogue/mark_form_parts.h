// The parts of menu entry M (dialogue/mark_form.h) that its files share: the calls to go
// through, the proposals, and what one visit of M keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "log/marks.h"
#include "program_data.h"

class console;

namespace mark_parts {

constexpr int ANSWER_MAX = 40;
constexpr int LINE_WIDTH = 79;

// The contacts of one call that lack a municipality: a range of the book's contacts without
// one, which are in the order of their calls.
struct call_to_mark {
  size_t first;
  size_t end;
  int count;
  bool confirmed;
};

enum class proposal_source { none, logs, marks, qth };

struct proposal {
  proposal_source source;
  int number;
  int count;           // the call's other contacts that give it (logs)
  int32_t first_date;  // the first and last of them
  int32_t last_date;
  char qth[ADIF_QTH_CAPACITY];  // the QTH that names it (qth)
};

// M's state through one visit: the calls to go through, the book's contacts by call for the
// proposals, and the last answer, which P takes back.
struct marking {
  std::vector<call_to_mark> calls;
  std::vector<int32_t> by_call;  // contacts with a municipality of the logs, by call and date
  bool has_last;
  size_t last_call;  // where among calls the last answer was given
  char last_text[2 * LINE_WIDTH];
  std::vector<contact_mark> last_marks;
};

// How many of the call's contacts still lack a municipality.
int lacking_of(const log_book& book, const call_to_mark& entry);

// The proposals (mark_proposals.cc).
void describe_number(const municipality_register& registry, int number, char* text,
                     size_t capacity);
std::vector<int32_t> contacts_by_call(const log_book& book);
bool propose_from_logs(const program_data& data, const marking& m, const char* call,
                       const std::vector<int32_t>& dates, proposal& found);
bool propose_from_marks(const program_data& data, const char* call, proposal& found);
bool propose_from_qth(const program_data& data, const char* qth, proposal& found);
proposal propose(const program_data& data, const marking& m, size_t first, size_t end);
void proposal_text(const program_data& data, const proposal& found, char* text, size_t capacity);
void show_proposal(console& con, const program_data& data, const proposal& found);

// MERKITYT.ADI (mark_saving.cc).
bool keep_marks(console& con, program_data& data, const std::vector<contact_mark>& added,
                std::vector<contact_mark>* deferred = nullptr);
void save_marks(console& con, program_data& data);

// H (mark_acceptance.cc) and L (mark_list.cc).
void accept_all(console& con, program_data& data, marking& m, size_t from);
bool list_marks(console& con, program_data& data);

}  // namespace mark_parts
