// M's proposals for a call's contacts without municipality: what the logs give the call
// nearest in time, what was given to it before, what a QTH names.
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

// A QTH's words that are tried as a name together ("Koski Tl").
const int MOST_WORDS_IN_NAME = 3;

// "206 Helsinki", or a former municipality with what it counts as: "125 Huopalahti > 206
// Helsinki".
void describe_number(const municipality_register& registry, int number, char* text,
                     size_t capacity) {
  int entry = find_entry(registry, number);
  int current = current_slot_of_number(registry, number);
  text[0] = 0;
  if (entry < 0 || current < 0) {
    return;
  }
  const municipality& named = registry.municipalities[entry];
  const municipality& counted = registry.municipalities[current];
  if (entry == current) {
    snprintf(text, capacity, "%03d %s", named.number, named.name);
  } else {
    snprintf(text, capacity, "%03d %s > %03d %s", named.number, named.name, counted.number,
             counted.name);
  }
  make_showable(text);
}

// A day's number, for how far apart two dates are.
long days_of(int32_t date) {
  long year = date / 10000;
  long month = date / 100 % 100;
  long day = date % 100;
  year -= month <= 2 ? 1 : 0;
  long era = (year >= 0 ? year : year - 399) / 400;
  long of_era = year - era * 400;
  long of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long of_era_days = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
  return era * 146097 + of_era_days;
}

std::vector<int32_t> contacts_by_call(const log_book& book) {
  std::vector<int32_t> order;
  for (size_t i = 0; i < book.contacts.size(); i++) {
    const log_contact& contact = book.contacts[i];
    if ((contact.flags & (CONTACT_DUPLICATE | CONTACT_MARKED)) == 0 && contact.slot >= 0) {
      order.push_back(static_cast<int32_t>(i));
    }
  }
  std::sort(order.begin(), order.end(), [&book](int32_t a, int32_t b) {
    const log_contact& x = book.contacts[a];
    const log_contact& y = book.contacts[b];
    int by_call = x.call == y.call ? 0 : strcmp(text_of(book, x.call), text_of(book, y.call));
    return by_call != 0 ? by_call < 0 : x.date < y.date;
  });
  return order;
}

// The municipality that the logs give the call in the other contact nearest in time to these
// dates (a station moves), of equally near ones the most frequent; with how many of the
// call's contacts give it, and when.
bool propose_from_logs(const program_data& data, const marking& m, const char* call,
                       const std::vector<int32_t>& dates, proposal& found) {
  const log_book& book = data.book;
  auto [first, last] = std::equal_range(
      m.by_call.begin(), m.by_call.end(), call, [&book](const auto& a, const auto& b) {
        auto text = [&book](const auto& x) -> const char* {
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, int32_t>) {
            return text_of(book, book.contacts[x].call);
          } else {
            return x;
          }
        };
        return strcmp(text(a), text(b)) < 0;
      });
  if (first == last) {
    return false;
  }
  std::vector<int> counts(MAX_MUNICIPALITIES, 0);
  for (auto it = first; it != last; ++it) {
    counts[book.contacts[*it].slot]++;
  }
  int best = -1;
  long best_apart = 0;
  for (auto it = first; it != last; ++it) {
    const log_contact& contact = book.contacts[*it];
    long apart = -1;
    for (int32_t date : dates) {
      long between = date > 0 && contact.date > 0 ? std::labs(days_of(date) - days_of(contact.date))
                                                  : 1000000L;  // a date not known is far from all
      apart = apart < 0 ? between : std::min(apart, between);
    }
    if (best < 0 || apart < best_apart ||
        (apart == best_apart && counts[contact.slot] > counts[best])) {
      best = contact.slot;
      best_apart = apart;
    }
  }
  found.source = proposal_source::logs;
  found.number = data.registry.municipalities[best].number;
  found.count = counts[best];
  found.first_date = 0;
  found.last_date = 0;
  for (auto it = first; it != last; ++it) {
    const log_contact& contact = book.contacts[*it];
    if (contact.slot == best && contact.date > 0) {
      found.first_date = found.first_date == 0 ? contact.date : found.first_date;
      found.last_date = contact.date;
    }
  }
  return true;
}

// The municipality given to the call before, the most often given.
bool propose_from_marks(const program_data& data, const char* call, proposal& found) {
  std::vector<int> counts(MUNICIPALITY_NUMBERS, 0);
  int best = -1;
  for (const contact_mark& mark : data.marks.marks) {
    if (strcmp(mark.call, call) != 0 || mark.number < 0 || mark.number >= MUNICIPALITY_NUMBERS) {
      continue;
    }
    int count = ++counts[mark.number];
    if (best < 0 || count > counts[best]) {
      best = mark.number;
    }
  }
  if (best < 0 || current_slot_of_number(data.registry, best) < 0) {
    return false;
  }
  found.source = proposal_source::marks;
  found.number = best;
  return true;
}

bool is_word_letter(char c) {
  char upper = ascii_upper(c);
  return c == '-' || static_cast<unsigned char>(c) >= 0x80 || (upper >= 'A' && upper <= 'Z');
}

// A municipality that a word of a QTH names, or a few words together ("Espoo, Finland",
// "Helsinki KP20", "Koski Tl").
bool propose_from_qth(const program_data& data, const char* qth, proposal& found) {
  struct word {
    size_t begin;
    size_t end;
  };
  std::vector<word> words;
  size_t length = strlen(qth);
  for (size_t i = 0; i < length;) {
    if (!is_word_letter(qth[i])) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < length && is_word_letter(qth[end])) {
      end++;
    }
    words.push_back({i, end});
    i = end;
  }
  for (size_t first = 0; first < words.size(); first++) {
    for (int many = MOST_WORDS_IN_NAME; many >= 1; many--) {
      size_t last = first + static_cast<size_t>(many) - 1;
      if (last >= words.size()) {
        continue;
      }
      // The words as one name, one space between each two.
      std::string name;
      for (size_t w = first; w <= last; w++) {
        name += w == first ? "" : " ";
        name.append(qth + words[w].begin, words[w].end - words[w].begin);
      }
      // A former municipality's name proposes its own number, as the card gives it; it counts
      // as the one it went into all the same.
      int entry = entry_of_name(data.registry, name.c_str());
      if (entry >= 0 && current_slot_of_entry(data.registry, entry) >= 0) {
        found.source = proposal_source::qth;
        found.number = data.registry.municipalities[entry].number;
        copy_bounded(found.qth, sizeof found.qth, qth);
        return true;
      }
    }
  }
  return false;
}

// What is proposed for the contacts first to end of the book's contacts without
// municipality: what the logs give the call nearest in time, what was given to it before,
// what a QTH names.
proposal propose(const program_data& data, const marking& m, size_t first, size_t end) {
  const log_book& book = data.book;
  const char* call = text_of(book, book.unplaced[first].call);
  proposal found{};
  std::vector<int32_t> dates;
  for (size_t i = first; i < end; i++) {
    if (lacks_municipality(book.unplaced[i])) {
      dates.push_back(book.unplaced[i].date);
    }
  }
  if (propose_from_logs(data, m, call, dates, found) || propose_from_marks(data, call, found)) {
    return found;
  }
  for (size_t i = first; i < end; i++) {
    const unplaced_contact& contact = book.unplaced[i];
    if (lacks_municipality(contact) && propose_from_qth(data, text_of(book, contact.qth), found)) {
      return found;
    }
  }
  return found;
}

// "206 Helsinki: 7 yhteytt\x84 2005-2011": the proposal and why, for one line.
void proposal_text(const program_data& data, const proposal& found, char* text, size_t capacity) {
  char named[2 * (MAX_NAME_LENGTH + 8)];
  describe_number(data.registry, found.number, named, sizeof named);
  if (found.source == proposal_source::logs) {
    char years[16] = "";
    int from = found.first_date / 10000;
    int to = found.last_date / 10000;
    if (from > 0) {
      snprintf(years, sizeof years, from == to ? " %d" : " %d-%d", from, to);
    }
    snprintf(text, capacity, "%s: %d %s%s", named, found.count,
             word_for(found.count, "yhteys", "yhteytt\x84"), years);
  } else if (found.source == proposal_source::marks) {
    snprintf(text, capacity, "%s (annettu aiemmin)", named);
  } else {
    snprintf(text, capacity, "%s (QTH %s)", named, found.qth);
  }
  make_showable(text);
}

void show_proposal(console& con, const program_data& data, const proposal& found) {
  if (found.source == proposal_source::none) {
    return;
  }
  char text[2 * LINE_WIDTH + ADIF_QTH_CAPACITY];
  proposal_text(data, found, text, sizeof text);
  con.print("Ehdotus: %.*s\r\n", LINE_WIDTH - 9, text);
}

}  // namespace mark_parts
