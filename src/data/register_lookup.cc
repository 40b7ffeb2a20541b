#include "data/register_lookup.h"

#include <algorithm>
#include <cstring>

#include "data/statistics_codes.h"
#include "data/successors.h"
#include "data/swedish_names.h"
#include "text/ascii.h"

// Code page 437 letters folded as a Finnish reader folds them: ASCII and å, ä, ö.
char fold_name_letter(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x86:
      return '\x8F';
    case 0x84:
      return '\x8E';
    case 0x94:
      return '\x99';
    default:
      return ascii_upper(c);
  }
}

bool same_name(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; a++, b++) {
    if (fold_name_letter(*a) != fold_name_letter(*b)) {
      return false;
    }
  }
  return *a == 0 && *b == 0;
}

int current_slot_of_number(const municipality_register& registry, int number) {
  int slot = find_entry(registry, number);
  if (slot < 0 || slot < registry.current_count) {
    return slot;
  }
  int successor = registry.municipalities[slot].successor;
  return successor > 0 ? find_current(registry, successor) : -1;
}

namespace {

// Folds a name as same_name compares it; false when it is longer than any of the register.
bool fold_name(const char* name, char* folded, size_t capacity) {
  size_t n = 0;
  for (; name[n] != 0; n++) {
    if (n + 1 >= capacity) {
      return false;
    }
    folded[n] = fold_name_letter(name[n]);
  }
  folded[n] = 0;
  return true;
}

// What the entries of the register that share a name tell of the current municipality it names.
struct entries_of_name {
  int current;
  int currents;
  int leads_to;  // the current slot the former entries lead to
  bool unclear;  // a former entry leads nowhere, or two lead to different ones
};

void add_entry(entries_of_name& entries, const municipality_register& registry, int slot) {
  if (slot < registry.current_count) {
    entries.current = slot;
    entries.currents++;
    return;
  }
  int successor = registry.municipalities[slot].successor;
  int leads_to = successor > 0 ? find_current(registry, successor) : -1;
  if (leads_to < 0 || (entries.leads_to >= 0 && leads_to != entries.leads_to)) {
    entries.unclear = true;
  }
  entries.leads_to = leads_to;
}

// The current one of the entries, none where two current ones share the name (it tells
// neither); else the current one that all the former ones lead to.
int slot_of_entries(const entries_of_name& entries) {
  if (entries.currents > 0) {
    return entries.currents == 1 ? entries.current : -1;
  }
  return entries.unclear ? -1 : entries.leads_to;
}

int slot_of_register_name(const municipality_register& registry, const char* name) {
  entries_of_name entries{-1, 0, -1, false};
  for (int slot = 0; slot < registry.current_count; slot++) {
    if (same_name(registry.municipalities[slot].name, name)) {
      add_entry(entries, registry, slot);
    }
  }
  for (int slot = registry.first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
    if (same_name(registry.municipalities[slot].name, name)) {
      add_entry(entries, registry, slot);
    }
  }
  return slot_of_entries(entries);
}

// A name's current slot through slot_in_register, which tells it for a name of the register's:
// the register holds one of a municipality's two names, and a QTH may give the other.
template <typename register_slot>
int slot_in_either_language(const char* name, register_slot slot_in_register) {
  int slot = slot_in_register(name);
  for (int i = 0; slot < 0 && i < SWEDISH_NAME_COUNT; i++) {
    const municipality_name_pair& pair = SWEDISH_NAMES[i];
    if (same_name(pair.swedish, name)) {
      slot = slot_in_register(pair.finnish);
    } else if (same_name(pair.finnish, name)) {
      slot = slot_in_register(pair.swedish);
    }
  }
  return slot;
}

}  // namespace

int current_slot_of_name(const municipality_register& registry, const char* name) {
  return slot_in_either_language(
      name, [&registry](const char* held) { return slot_of_register_name(registry, held); });
}

bool is_statistics_finland_code(const municipality_register& registry, int number) {
  for (int i = 0; i < STATISTICS_CODE_COUNT; i++) {
    if (STATISTICS_CODES[i].code == number) {
      return current_slot_of_name(registry, STATISTICS_CODES[i].name) >= 0;
    }
  }
  return false;
}

void look_up_register(const municipality_register& registry, register_lookup& lookup) {
  for (int number = 0; number < MUNICIPALITY_NUMBERS; number++) {
    lookup.number_slot[number] = static_cast<int16_t>(current_slot_of_number(registry, number));
  }
  // The register's names folded, each once with the slot its entries give it, so that a name's
  // slot is found without looking through the register.
  std::vector<folded_name> entries;
  for (int slot = 0; slot < MAX_MUNICIPALITIES; slot++) {
    folded_name entry{};
    bool held = slot < registry.current_count || slot >= registry.first_former_slot();
    if (held && fold_name(registry.municipalities[slot].name, entry.text, sizeof entry.text)) {
      entry.slot = static_cast<int16_t>(slot);
      entries.push_back(entry);
    }
  }
  auto before = [](const folded_name& a, const folded_name& b) {
    return strcmp(a.text, b.text) < 0;
  };
  std::sort(entries.begin(), entries.end(), before);
  std::vector<folded_name> held;
  for (size_t first = 0; first < entries.size();) {
    entries_of_name found{-1, 0, -1, false};
    size_t next = first;
    for (; next < entries.size() && strcmp(entries[next].text, entries[first].text) == 0; next++) {
      add_entry(found, registry, entries[next].slot);
    }
    folded_name name = entries[first];
    name.slot = static_cast<int16_t>(slot_of_entries(found));
    held.push_back(name);
    first = next;
  }
  auto slot_in_register = [&held, &before](const char* name) {
    folded_name wanted{};
    if (!fold_name(name, wanted.text, sizeof wanted.text)) {
      return -1;
    }
    auto found = std::lower_bound(held.begin(), held.end(), wanted, before);
    return found != held.end() && strcmp(found->text, wanted.text) == 0 ? found->slot : -1;
  };
  std::vector<folded_name>& names = lookup.names;
  names.clear();
  auto add = [&](const char* name) {
    folded_name added{};
    if (fold_name(name, added.text, sizeof added.text)) {
      added.slot = static_cast<int16_t>(slot_in_either_language(name, slot_in_register));
      names.push_back(added);
    }
  };
  for (int slot = 0; slot < registry.current_count; slot++) {
    add(registry.municipalities[slot].name);
  }
  for (int slot = registry.first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
    add(registry.municipalities[slot].name);
  }
  // The other language's names, which current_slot_of_name knows too.
  for (int i = 0; i < SWEDISH_NAME_COUNT; i++) {
    add(SWEDISH_NAMES[i].finnish);
    add(SWEDISH_NAMES[i].swedish);
  }
  std::sort(names.begin(), names.end(), before);
  names.erase(std::unique(names.begin(), names.end(),
                          [](const folded_name& a, const folded_name& b) {
                            return strcmp(a.text, b.text) == 0;
                          }),
              names.end());
}

// current_slot_of_name through the register's lookup.
int slot_of_name(const register_lookup& lookup, const char* name) {
  folded_name wanted{};
  if (!fold_name(name, wanted.text, sizeof wanted.text)) {
    return -1;
  }
  auto found = std::lower_bound(
      lookup.names.begin(), lookup.names.end(), wanted,
      [](const folded_name& a, const folded_name& b) { return strcmp(a.text, b.text) < 0; });
  return found != lookup.names.end() && strcmp(found->text, wanted.text) == 0 ? found->slot : -1;
}
