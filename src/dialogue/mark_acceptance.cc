// H in M: every proposal of the calls from the current one on, listed and accepted at once.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "console/console.h"
#include "data/name_search.h"
#include "data/successors.h"
#include "dialogue/destination.h"
#include "dialogue/feedback.h"
#include "dialogue/mark_form_parts.h"
#include "log/bands.h"
#include "log/marks.h"
#include "report/paged_output.h"
#include "text/ascii.h"
#include "text/cp437.h"

namespace mark_parts {

// H: every proposal of the calls from `from` on, listed and accepted at once with K. The
// calls without one are left for the screens after.
void accept_all(console& con, program_data& data, marking& m, size_t from) {
  const log_book& book = data.book;
  struct accepted {
    size_t at;
    proposal found;
    int contacts;
  };
  std::vector<accepted> list;
  int contacts = 0;
  for (size_t at = from; at < m.calls.size(); at++) {
    int lacking = lacking_of(book, m.calls[at]);
    if (lacking == 0) {
      continue;
    }
    // Every proposal is worked out before any mark is kept, so none of them rests on another one
    // accepted here.
    proposal found = propose(data, m, m.calls[at].first, m.calls[at].end);
    if (found.source != proposal_source::none) {
      list.push_back({at, found, lacking});
      contacts += lacking;
    }
  }
  con.clear_screen();
  if (list.empty()) {
    message_and_wait(con, "Ehdotuksia ei ole.");
    return;
  }
  int calls = static_cast<int>(list.size());
  con.print("Ehdotus on %d tunnukselle, %d yhteydelle:\r\n\r\n", calls, contacts);
  const int PAGE = 18;
  for (size_t i = 0; i < list.size(); i++) {
    // The question comes before the 19th, 37th and so on: 40 calls stop twice, while exactly 18
    // meet only the question at the end.
    if (i > 0 && i % PAGE == 0) {
      con.print("Enter = lis\x84\x84, K = hyv\x84ksy kaikki, E = \x84l\x84 hyv\x84ksy: ");
      int key = read_answer(con, "\rKE", extended_key::is_no_answer);
      // K here also accepts the calls not yet listed; leaving the loop skips the final question,
      // which stands inside it at the last entry.
      if (key == 'K') {
        break;
      }
      if (key != '\r') {
        return;
      }
      con.clear_screen();
    }
    char text[2 * LINE_WIDTH + ADIF_QTH_CAPACITY];
    proposal_text(data, list[i].found, text, sizeof text);
    char call[LOG_CALL_CAPACITY];
    // make_showable changes the text in place, so it gets a copy and the book keeps the call as
    // logged.
    copy_bounded(call, sizeof call, text_of(book, book.unplaced[m.calls[list[i].at].first].call));
    make_showable(call);
    char line[3 * LINE_WIDTH];
    snprintf(line, sizeof line, "  %-10s %3d  %s", call, list[i].contacts, text);
    con.print("%.*s\r\n", LINE_WIDTH, line);
    if (i + 1 == list.size()) {
      con.print("\r\nHyv\x84ksyt\x84\x84nk\x94 kaikki ehdotukset? K/E ");
      if (read_answer(con, "KE", extended_key::is_no_answer) != 'K') {
        return;
      }
    }
  }
  std::vector<contact_mark> added;
  for (const accepted& one : list) {
    const call_to_mark& entry = m.calls[one.at];
    for (size_t i = entry.first; i < entry.end; i++) {
      // A call's range also holds contacts that already have a municipality; they get no mark.
      // Calls lacking 2, 1 and 4 give 7 marks, the total shown above the list.
      if (lacks_municipality(book.unplaced[i])) {
        added.push_back(mark_of(book, book.unplaced[i], one.found.number));
      }
    }
  }
  // On failure the last answer's fields stay as they were, so P still refers to the answer before.
  if (!keep_marks(con, data, added)) {
    return;
  }
  // Counted before added is moved into last_marks below, after which its size can't be relied on.
  int count = static_cast<int>(added.size());
  snprintf(m.last_text, sizeof m.last_text, "Edellinen: %d %s hyv\x84ksytty, %d %s", calls,
           word_for(calls, "ehdotus", "ehdotusta"), count,
           word_for(count, "yhteys", "yhteytt\x84"));
  m.has_last = true;
  // P takes back all these marks as one answer and returns to the call where H was pressed, not to
  // the first one accepted.
  m.last_call = from;
  m.last_marks = std::move(added);
}

}  // namespace mark_parts
