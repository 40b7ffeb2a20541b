#include "data/name_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/former_names.h"
#include "data/swedish_names.h"
#include "text/ascii.h"

namespace {

// A name that the search knows, with the entry it is or leads to.
struct search_key {
  const char* name;
  int slot;
  int current;
  bool own;  // the register's own entry of the name, not a name that leads to one
};

// The register's names first, so that where the other language's name or a former one leads
// to an entry that also fits, the entry is named by its own name.
std::vector<search_key> keys_of(const municipality_register& registry) {
  std::vector<search_key> keys;
  auto add_own = [&](int slot) {
    keys.push_back(
        {registry.municipalities[slot].name, slot, current_slot_of_entry(registry, slot), true});
  };
  for (int slot = 0; slot < registry.current_count; slot++) {
    add_own(slot);
  }
  for (int slot = registry.first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
    add_own(slot);
  }
  auto add_other = [&](const char* name) {
    int entry = entry_of_name(registry, name);
    if (entry >= 0) {
      keys.push_back({name, entry, current_slot_of_entry(registry, entry), false});
    }
  };
  for (int i = 0; i < SWEDISH_NAME_COUNT; i++) {
    add_other(SWEDISH_NAMES[i].finnish);
    add_other(SWEDISH_NAMES[i].swedish);
  }
  for (int i = 0; i < FORMER_NAME_COUNT; i++) {
    add_other(FORMER_NAMES[i].former);
  }
  return keys;
}

enum class folding {
  name,  // as same_name compares
  bare,  // as same_bare_name compares
  lost,  // bare, and with every letter beyond ASCII, and the ? that stands for one, left out
};

// The text folded into folded; false where it does not fit.
bool fold(const char* text, folding how, char* folded, size_t capacity) {
  size_t n = 0;
  for (const char* c = text; *c != 0; c++) {
    if (how == folding::lost && (static_cast<unsigned char>(*c) >= 0x80 || *c == '?')) {
      continue;
    }
    if (n + 1 >= capacity) {
      return false;
    }
    folded[n++] = how == folding::name ? fold_name_letter(*c) : bare_name_letter(*c);
  }
  folded[n] = 0;
  return true;
}

struct folded_key {
  char text[KNOWN_NAME_CAPACITY];
};

folded_key folded_of(const search_key& key, folding how) {
  folded_key folded{};
  if (!fold(key.name, how, folded.text, sizeof folded.text)) {
    folded.text[0] = 0;  // no name of the tables is so long
  }
  return folded;
}

int number_of(const municipality_register& registry, const search_key& key) {
  return registry.municipalities[key.slot].number;
}

// The keys that fit: each entry once, and of the register's entries that share a name the
// current one only (as current_slot_of_name takes it), ordered by number.
std::vector<search_key> fitting(const municipality_register& registry,
                                const std::vector<search_key>& keys, const char* wanted,
                                folding how, bool beginning) {
  size_t length = strlen(wanted);
  std::vector<search_key> found;
  for (const search_key& key : keys) {
    folded_key folded = folded_of(key, how);
    bool fits = beginning ? folded.text[0] != 0 && strncmp(folded.text, wanted, length) == 0
                          : folded.text[0] != 0 && strcmp(folded.text, wanted) == 0;
    if (fits) {
      found.push_back(key);
    }
  }
  auto current_of_same_name = [&](const search_key& former) {
    folded_key name = folded_of(former, how);
    return std::any_of(found.begin(), found.end(), [&](const search_key& other) {
      return other.own && other.slot < registry.current_count &&
             strcmp(folded_of(other, how).text, name.text) == 0;
    });
  };
  std::vector<search_key> kept;
  for (const search_key& key : found) {
    bool shadowed = key.own && key.slot >= registry.current_count && current_of_same_name(key);
    bool again = std::any_of(kept.begin(), kept.end(),
                             [&](const search_key& other) { return other.slot == key.slot; });
    if (!shadowed && !again) {
      kept.push_back(key);
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [&](const search_key& a, const search_key& b) {
    return number_of(registry, a) < number_of(registry, b);
  });
  return kept;
}

// The edit distance of two folded texts: the letters to add, leave out or change.
int distance(const char* a, const char* b) {
  size_t b_length = strlen(b);
  int row[KNOWN_NAME_CAPACITY + 1];
  for (size_t j = 0; j <= b_length; j++) {
    row[j] = static_cast<int>(j);
  }
  for (size_t i = 0; a[i] != 0; i++) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i + 1);
    for (size_t j = 1; j <= b_length; j++) {
      int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b_length];
}

void put(name_search_result& result, const std::vector<search_key>& keys, int most) {
  result.count = static_cast<int>(keys.size());
  result.kept = std::min(result.count, most);
  for (int i = 0; i < result.kept; i++) {
    name_candidate& candidate = result.candidates[i];
    copy_bounded(candidate.name, sizeof candidate.name, keys[i].name);
    candidate.slot = static_cast<int16_t>(keys[i].slot);
    candidate.current = static_cast<int16_t>(keys[i].current);
  }
}

// The nearest names without marks, best first, each entry once; a name further than about a
// letter in three is no likely slip of the keys.
std::vector<search_key> nearest(const municipality_register& registry,
                                const std::vector<search_key>& keys, const char* wanted) {
  int limit = std::clamp(static_cast<int>(strlen(wanted) + 2) / 3, 1, 3);
  std::vector<std::pair<int, search_key>> near;
  for (const search_key& key : keys) {
    folded_key folded = folded_of(key, folding::bare);
    int apart = folded.text[0] != 0 ? distance(wanted, folded.text) : limit + 1;
    if (apart > limit) {
      continue;
    }
    auto same = std::find_if(near.begin(), near.end(),
                             [&](const auto& other) { return other.second.slot == key.slot; });
    if (same == near.end()) {
      near.emplace_back(apart, key);
    } else if (apart < same->first) {
      *same = {apart, key};
    }
  }
  std::stable_sort(near.begin(), near.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) {
      return a.first < b.first;
    }
    return number_of(registry, a.second) < number_of(registry, b.second);
  });
  // A name a letter further than the nearest one is no likely choice beside it.
  std::vector<search_key> best;
  for (const auto& [apart, key] : near) {
    if (apart <= near.front().first + 1) {
      best.push_back(key);
    }
  }
  return best;
}

}  // namespace

name_search_result search_name(const municipality_register& registry, const char* typed) {
  name_search_result result{};
  result.kind = name_match::none;
  result.fit = name_fit::nearest;
  while (*typed == ' ' || *typed == '\t') {
    typed++;
  }
  size_t length = strlen(typed);
  while (length > 0 && (typed[length - 1] == ' ' || typed[length - 1] == '\t')) {
    length--;
  }
  if (length == 0 || length > NAME_SEARCH_TYPED_MOST) {
    return result;
  }
  char text[NAME_SEARCH_TYPED_MOST + 1];
  memcpy(text, typed, length);
  text[length] = 0;
  std::vector<search_key> keys = keys_of(registry);

  struct level {
    folding how;
    bool beginning;
    name_fit fit;
  };
  static constexpr level LEVELS[] = {
      {folding::name, false, name_fit::name},
      {folding::bare, false, name_fit::without_marks},
      {folding::lost, false, name_fit::lost_marks},
      {folding::bare, true, name_fit::beginning},
  };
  for (const level& at : LEVELS) {
    char wanted[NAME_SEARCH_TYPED_MOST + 1];
    if (!fold(text, at.how, wanted, sizeof wanted) || wanted[0] == 0) {
      continue;
    }
    std::vector<search_key> found = fitting(registry, keys, wanted, at.how, at.beginning);
    if (found.empty()) {
      continue;
    }
    put(result, found, NAME_SEARCH_KEPT);
    result.fit = at.fit;
    if (found.size() > 1) {
      result.kind = name_match::several;
    } else {
      result.kind = at.fit == name_fit::name ? name_match::exact : name_match::unique;
    }
    return result;
  }
  char wanted[NAME_SEARCH_TYPED_MOST + 1];
  fold(text, folding::bare, wanted, sizeof wanted);
  put(result, nearest(registry, keys, wanted), NAME_SEARCH_NEAREST);
  return result;
}

namespace {

// Appends text to the refusal, where it fits, beginning a new line where it would pass the
// screen's 79th column.
struct refusal_text {
  char* text;
  size_t capacity;
  size_t length;
  size_t line_start;

  void add(const char* part, bool may_break) {
    size_t part_length = strlen(part);
    if (may_break && length - line_start + part_length > 79 && length + 2 < capacity) {
      text[length++] = '\r';
      text[length++] = '\n';
      line_start = length;
      while (*part == ' ') {
        part++;
        part_length--;
      }
    }
    if (length + part_length + 1 > capacity) {
      return;
    }
    memcpy(text + length, part, part_length);
    length += part_length;
    text[length] = 0;
  }
};

}  // namespace

int municipality_of_answer(const municipality_register& registry, const char* typed, char* refusal,
                           size_t capacity) {
  if (capacity > 0) {
    refusal[0] = 0;
  }
  while (*typed == ' ') {
    typed++;
  }
  size_t length = strlen(typed);
  while (length > 0 && typed[length - 1] == ' ') {
    length--;
  }
  size_t digits = 0;
  int value = saturating_decimal(typed, length, 9999, &digits);
  if (digits > 0 && digits == length) {
    if (digits <= 3 && current_slot_of_number(registry, value) >= 0) {
      return value;
    }
    copy_bounded(refusal, capacity, "Kuntaluettelossa ei ole sen numeroista kuntaa!");
    return -1;
  }
  char shown[NAME_SEARCH_TYPED_MOST + 1];
  size_t shown_length = std::min<size_t>(length, NAME_SEARCH_TYPED_MOST);
  memcpy(shown, typed, shown_length);
  shown[shown_length] = 0;
  // A control byte typed would act on the terminal where the refusal is shown.
  for (char* c = shown; *c != 0; c++) {
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) {
      *c = '?';
    }
  }
  name_search_result found = search_name(registry, shown);
  // Candidates that lead to no current municipality would be refused if taken.
  int kept = 0;
  for (int i = 0; i < found.kept; i++) {
    if (found.candidates[i].current >= 0) {
      found.candidates[kept++] = found.candidates[i];
    }
  }
  found.count -= found.kept - kept;
  found.kept = kept;
  if (found.kind != name_match::none && found.count == 1 && found.kept == 1) {
    return registry.municipalities[found.candidates[0].slot].number;
  }
  refusal_text text{refusal, capacity, 0, 0};
  char part[KNOWN_NAME_CAPACITY + 40];
  if (found.kind != name_match::none && found.kept > 1) {
    text.add("Tarkoititko:", false);
    for (int i = 0; i < found.kept; i++) {
      const name_candidate& candidate = found.candidates[i];
      if (i > 0) {
        text.add(",", false);
      }
      snprintf(part, sizeof part, " %03d %s%s", registry.municipalities[candidate.slot].number,
               candidate.name, i + 1 == found.kept && found.count == found.kept ? "?" : "");
      text.add(part, true);
    }
    if (found.count > found.kept) {
      snprintf(part, sizeof part, " ja %d muuta?", found.count - found.kept);
      text.add(part, true);
    }
    return -1;
  }
  text.add("Kuntaluettelossa ei ole kuntaa nimelt\x84 '", false);
  text.add(shown, false);
  text.add("'.", false);
  for (int i = 0; i < found.kept && found.kind == name_match::none; i++) {
    const name_candidate& candidate = found.candidates[i];
    text.add(i == 0 ? " L\x84himm\x84t:" : ",", i == 0);
    snprintf(part, sizeof part, " %03d %s", registry.municipalities[candidate.slot].number,
             candidate.name);
    text.add(part, true);
  }
  return -1;
}
