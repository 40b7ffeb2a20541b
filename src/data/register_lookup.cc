#include "data/register_lookup.h"

#include <algorithm>
#include <cstring>

#include "data/former_names.h"
#include "data/statistics_codes.h"
#include "data/successors.h"
#include "data/swedish_names.h"
#include "text/ascii.h"

static_assert(sizeof FORMER_NAMES[0].former <= KNOWN_NAME_CAPACITY &&
                  sizeof SWEDISH_NAMES[0].swedish <= KNOWN_NAME_CAPACITY &&
                  MAX_NAME_LENGTH < KNOWN_NAME_CAPACITY,
              "a folded name has room for every name of the register and of the tables");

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

char bare_name_letter(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x83:  // â, ä, à, å, á, Ä, Å
    case 0x84:
    case 0x85:
    case 0x86:
    case 0xA0:
    case 0x8E:
    case 0x8F:
      return 'A';
    case 0x93:  // ô, ö, ò, ó, Ö
    case 0x94:
    case 0x95:
    case 0xA2:
    case 0x99:
      return 'O';
    case 0x81:  // ü, û, ù, ú, Ü
    case 0x96:
    case 0x97:
    case 0xA3:
    case 0x9A:
      return 'U';
    case 0x82:  // é, ê, ë, è, É
    case 0x88:
    case 0x89:
    case 0x8A:
    case 0x90:
      return 'E';
    case 0x8B:  // ï, î, ì, í
    case 0x8C:
    case 0x8D:
    case 0xA1:
      return 'I';
    case 0x80:  // Ç, ç
    case 0x87:
      return 'C';
    case 0xA4:  // ñ, Ñ
    case 0xA5:
      return 'N';
    case 0x98:  // ÿ
      return 'Y';
    case '-':
      return ' ';
    default:
      return ascii_upper(c);
  }
}

bool same_bare_name(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; a++, b++) {
    if (bare_name_letter(*a) != bare_name_letter(*b)) {
      return false;
    }
  }
  return *a == 0 && *b == 0;
}

int current_slot_of_entry(const municipality_register& registry, int slot) {
  if (slot < 0 || slot < registry.current_count) {
    return slot;
  }
  int successor = registry.municipalities[slot].successor;
  return successor > 0 ? find_current(registry, successor) : -1;
}

int current_slot_of_number(const municipality_register& registry, int number) {
  return current_slot_of_entry(registry, find_entry(registry, number));
}

namespace {

// Folds a name as same_name (or, bare, as same_bare_name) compares it; false when it is longer
// than any of the register and the tables.
bool fold_name(const char* name, char* folded, size_t capacity, bool bare = false) {
  size_t n = 0;
  for (; name[n] != 0; n++) {
    if (n + 1 >= capacity) {
      return false;
    }
    folded[n] = bare ? bare_name_letter(name[n]) : fold_name_letter(name[n]);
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
  int first_former;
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
  if (entries.first_former < 0) {
    entries.first_former = slot;
  }
}

// The current one of the entries, none where two current ones share the name (it tells
// neither); else the current one that all the former ones lead to.
int slot_of_entries(const entries_of_name& entries) {
  if (entries.currents > 0) {
    return entries.currents == 1 ? entries.current : -1;
  }
  return entries.unclear ? -1 : entries.leads_to;
}

// The entry that the current slot of slot_of_entries is found by: the current one, else the
// first former one.
int entry_of_entries(const entries_of_name& entries) {
  if (slot_of_entries(entries) < 0) {
    return -1;
  }
  return entries.currents > 0 ? entries.current : entries.first_former;
}

entries_of_name entries_named(const municipality_register& registry, const char* name) {
  entries_of_name entries{-1, 0, -1, false, -1};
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
  return entries;
}

int slot_of_register_name(const municipality_register& registry, const char* name) {
  return slot_of_entries(entries_named(registry, name));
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

// A name's slot through slot_in_register as slot_in_either_language finds it, else, for a
// former municipality that the register has no entry for, that of the one it went into.
template <typename register_slot>
int slot_of_known_name(const char* name, register_slot slot_in_register) {
  int slot = slot_in_either_language(name, slot_in_register);
  for (int i = 0; slot < 0 && i < FORMER_NAME_COUNT; i++) {
    if (same_name(FORMER_NAMES[i].former, name)) {
      slot = slot_in_either_language(FORMER_NAMES[i].current, slot_in_register);
    }
  }
  return slot;
}

// Each name that the rule knows: the register's, both languages' and the former ones'.
template <typename visit>
void for_each_known_name(const municipality_register& registry, visit name) {
  for (int slot = 0; slot < registry.current_count; slot++) {
    name(registry.municipalities[slot].name);
  }
  for (int slot = registry.first_former_slot(); slot < MAX_MUNICIPALITIES; slot++) {
    name(registry.municipalities[slot].name);
  }
  for (int i = 0; i < SWEDISH_NAME_COUNT; i++) {
    name(SWEDISH_NAMES[i].finnish);
    name(SWEDISH_NAMES[i].swedish);
  }
  for (int i = 0; i < FORMER_NAME_COUNT; i++) {
    name(FORMER_NAMES[i].former);
  }
}

// The slots that the known names without their marks give a name: one where they agree, -1
// where any leads nowhere or two lead to different municipalities.
struct bare_slots {
  int slot = -1;
  bool unclear = false;

  void add(int named) {
    unclear = unclear || named < 0 || (slot >= 0 && named != slot);
    slot = named;
  }
  int agreed() const { return unclear ? -1 : slot; }
};

int exact_slot_of_name(const municipality_register& registry, const char* name) {
  return slot_of_known_name(
      name, [&registry](const char* held) { return slot_of_register_name(registry, held); });
}

}  // namespace

int current_slot_of_name(const municipality_register& registry, const char* name) {
  int slot = exact_slot_of_name(registry, name);
  if (slot >= 0) {
    return slot;
  }
  bare_slots found;
  for_each_known_name(registry, [&](const char* known) {
    if (same_bare_name(known, name)) {
      found.add(exact_slot_of_name(registry, known));
    }
  });
  return found.agreed();
}

int entry_of_name(const municipality_register& registry, const char* name) {
  return slot_of_known_name(name, [&registry](const char* held) {
    return entry_of_entries(entries_named(registry, held));
  });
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
    entries_of_name found{-1, 0, -1, false, -1};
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
  // Every known name folded with its slot, and without its marks with the slot that all the
  // names folding so agree on.
  std::vector<folded_name>& names = lookup.names;
  std::vector<folded_name>& bare = lookup.bare_names;
  names.clear();
  bare.clear();
  for_each_known_name(registry, [&](const char* name) {
    folded_name added{};
    folded_name bare_added{};
    if (fold_name(name, added.text, sizeof added.text) &&
        fold_name(name, bare_added.text, sizeof bare_added.text, true)) {
      added.slot = static_cast<int16_t>(slot_of_known_name(name, slot_in_register));
      bare_added.slot = added.slot;
      names.push_back(added);
      bare.push_back(bare_added);
    }
  });
  auto same_text = [](const folded_name& a, const folded_name& b) {
    return strcmp(a.text, b.text) == 0;
  };
  std::sort(names.begin(), names.end(), before);
  names.erase(std::unique(names.begin(), names.end(), same_text), names.end());
  // A name that only one former entry of the register holds is the one a card gives.
  auto held_alone = [&entries, &before](const folded_name& name) {
    auto first = std::lower_bound(entries.begin(), entries.end(), name, before);
    bool found = first != entries.end() && strcmp(first->text, name.text) == 0;
    bool alone = found && (first + 1 == entries.end() || strcmp((first + 1)->text, name.text) != 0);
    return alone ? static_cast<int>(first->slot) : -1;
  };
  for (folded_name& name : names) {
    int slot = held_alone(name);
    name.former_slot =
        static_cast<int16_t>(name.slot >= 0 && slot >= registry.first_former_slot() ? slot : 0);
  }
  std::sort(bare.begin(), bare.end(), before);
  size_t kept = 0;
  for (size_t first = 0; first < bare.size();) {
    bare_slots found;
    size_t next = first;
    for (; next < bare.size() && same_text(bare[next], bare[first]); next++) {
      found.add(bare[next].slot);
    }
    bare[kept] = bare[first];
    bare[kept].slot = static_cast<int16_t>(found.agreed());
    kept++;
    first = next;
  }
  bare.resize(kept);
}

namespace {

const folded_name* entry_in(const std::vector<folded_name>& names, const char* name, bool bare) {
  folded_name wanted{};
  if (!fold_name(name, wanted.text, sizeof wanted.text, bare)) {
    return nullptr;
  }
  auto found = std::lower_bound(
      names.begin(), names.end(), wanted,
      [](const folded_name& a, const folded_name& b) { return strcmp(a.text, b.text) < 0; });
  return found != names.end() && strcmp(found->text, wanted.text) == 0 ? &*found : nullptr;
}

}  // namespace

const folded_name* entry_of_folded_name(const register_lookup& lookup, const char* name) {
  const folded_name* found = entry_in(lookup.names, name, false);
  if (found != nullptr && found->slot >= 0) {
    return found;
  }
  const folded_name* bare = entry_in(lookup.bare_names, name, true);
  return bare != nullptr && bare->slot >= 0 ? bare : found;
}

int slot_of_name(const register_lookup& lookup, const char* name) {
  const folded_name* found = entry_of_folded_name(lookup, name);
  return found == nullptr ? -1 : found->slot;
}
