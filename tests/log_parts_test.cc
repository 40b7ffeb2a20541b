#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <tuple>

#include "book_description.h"
#include "log/log_book.h"
#include "support.h"

namespace {

const time_t NOW = 1735732800;  // 1.1.2025 12:00 UTC

// A log of every kind of record, and of what makes a place after an <EOR> no record's start:
// <EOR> in values short and long, records that lost their <EOR>, empty records, broken tags,
// lengths counted in characters.
std::string varied_log(uint32_t seed, int records) {
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % below;
  };
  auto field = [](const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
  };
  // Long calls alike in their first eight bytes, and two whose keys have the same hash.
  const char* calls[] = {"OH2ABC",     "oh6xy",           "DL1AA",          "OH0A/MM",
                         "OG7Q",       "OH3ZZ",           "OH2ABCDEFG",     "OH2ABCDEFH",
                         "OH2ABCDEFG", "OH2AAAAAAAAAAAA", "OH2NICEBN2XVN2X"};
  const char* states[] = {"206", "091", "999", "150", "", "2060"};
  const char* qths[] = {"Helsinki", "Turku", "Nowhere", "H\xC3\xA4meenlinna", ""};
  const char* modes[] = {"CW", "SSB", "FT8", "ft8", ""};
  std::string log = next(2) == 0 ? "Written by a test <ADIF_VER:5>3.1.4 <eoh>\n" : "";
  for (int i = 0; i < records; i++) {
    std::string record;
    if (next(4) != 0) {
      record += field("CALL", calls[next(sizeof calls / sizeof calls[0])]);
    }
    record += field(next(2) == 0 ? "QSO_DATE" : "qso_date",
                    next(30) == 0 ? "20241399" : "202" + std::to_string(next(5)) + "0612");
    // Some loggers write no time: such records of two logs are one contact held twice.
    if (next(6) != 0) {
      record += field("TIME_ON", next(3) == 0 ? "1230" : "0" + std::to_string(next(10)) + "4500");
    }
    record += field("BAND", next(2) == 0 ? "20m" : "40M");
    record += field("MODE", modes[next(5)]);
    record += field("STATE", states[next(6)]);
    if (next(3) == 0) {
      std::string qth = qths[next(5)];
      // Some loggers count the characters of a UTF-8 value.
      record += "<QTH:" + std::to_string(next(2) == 0 ? qth.size() : qth.size() - 1) + ">" + qth;
    }
    record += field("STATION_CALLSIGN", next(2) == 0 ? "OH2XYZ" : "oh2xyz/p");
    // What tells the user where a contact without municipality was made from.
    if (next(3) == 0) {
      record += field("NAME", next(2) == 0 ? "Pekka" : "Liisa");
    }
    if (next(3) == 0) {
      record += field("ADDRESS", next(2) == 0 ? "Katu 2" : "Tie 5");
    }
    record += field("QSL_RCVD", next(2) == 0 ? "Y" : "N");
    switch (next(12)) {
      case 0:
        record += field("COMMENT", "see <eor> and <CALL:4>OH1X");
        break;
      case 1:
        record += field("NOTES", repeat("long <EOR> <CALL:5>OH2AA<EOR>", 20 + next(200)));
        break;
      case 2:
        record += "<CALL:x>broken ";
        break;
      case 3:
        record += "<EOR><eor>";  // and so two records, the second empty
        break;
      case 4:
        record += "junk between < fields ";
        break;
      default:
        break;
    }
    if (next(20) != 0) {
      record += next(2) == 0 ? "<EOR>\n" : "<eor>";
    }
    log += record;
  }
  if (next(2) == 0) {
    log += "<CALL:60>OH2END";  // a value that runs past the end
  }
  return log;
}

std::string read_whole(const municipality_register& registry, const std::string& log) {
  log_book book;
  clear_log_book(book, NOW);
  FILE* in = stream_of(log);
  read_log(book, registry, in, "LOKI.ADI");
  fclose(in);
  return described(book);
}

std::string read_in_parts(const municipality_register& registry, const std::string& log,
                          int threads, long long least_part) {
  log_book book;
  clear_log_book(book, NOW);
  FILE* in = stream_of(log);
  string_bytes bytes(log);
  read_log(book, registry, in, "LOKI.ADI", {&bytes, threads, least_part});
  fclose(in);
  return described(book);
}

TEST(LogParts, ALogReadInPartsGivesTheBookItGivesReadWhole) {
  municipality_register registry = register_of(LOG_TEST_REGISTER);
  for (uint32_t seed = 1; seed <= 24; seed++) {
    std::string log = varied_log(seed, 150 + static_cast<int>(seed) * 7);
    std::string whole = read_whole(registry, log);
    ASSERT_NE(whole.find("contact "), std::string::npos);
    ASSERT_NE(whole.find("unplaced "), std::string::npos);
    ASSERT_NE(whole.find("broken "), std::string::npos);
    for (int threads : {2, 3, 8}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " parts");
      EXPECT_EQ(read_in_parts(registry, log, threads, 1), whole);
    }
  }
}

TEST(LogParts, PartsOfTheLogsEdgesAndOfTablesThatFillAreReadAsWhole) {
  municipality_register registry = register_of(LOG_TEST_REGISTER);
  std::string record = "<CALL:6>OH2ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <STATE:3>206 ";
  // More own calls, modes or unknown own municipalities than the book keeps, between records
  // of one that it has: the second of two parts fills its table before it meets that one.
  auto crowded = [&record](const char* name, const std::string& common, int distinct) {
    auto with = [&](const std::string& value) {
      return record + "<" + name + ":" + std::to_string(value.size()) + ">" + value + " <EOR>\n";
    };
    std::string log = repeat(with(common), 300);
    for (int i = 0; i < distinct; i++) {
      log += with("X" + std::to_string(i));
    }
    return log + repeat(with(common), 300);
  };
  struct {
    const char* what;
    std::string log;
  } cases[] = {
      {"more own calls than the book keeps", crowded("STATION_CALLSIGN", "OH2XYZ", 40)},
      {"more modes than the book keeps", crowded("MODE", "CW", 600)},
      {"more unknown own municipalities than the book keeps", crowded("MY_STATE", "9000", 200)},
      {"a header longer than a part",
       "Header " + repeat("<eor> text ", 300) + "<EOH>\n" + repeat(record + "<EOR>\n", 300)},
      {"a value that holds the rest of the log",
       repeat(record + "<EOR>\n", 50) + "<NOTES:100000>" + repeat(record + "<EOR>", 400)},
      {"no <EOR> after the first part", record + "<EOR>" + repeat(record, 600)},
      {"a value of empty records, which the parts in it give up on",
       repeat(record + "<EOR>\n", 50) + "<NOTES:15000>" + repeat("<eor>", 3000) +
           repeat(record + "<EOR>\n", 50)},
      {"records only", repeat(record + "<eor>", 600)},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::string whole = read_whole(registry, each.log);
    for (int threads : {2, 5}) {
      EXPECT_EQ(read_in_parts(registry, each.log, threads, 1), whole);
    }
    // In two halves, so that the second part itself holds the crowd that fills a table: cut
    // finer, no part holds enough to fill one.
    auto half = static_cast<long long>(each.log.size() / 2);
    EXPECT_EQ(read_in_parts(registry, each.log, 2, half), whole) << "in two parts";
  }
}

// A log whose reads fail at a place gives, whole or in parts, the book of the records before
// that place, and says so.
TEST(LogParts, ALogWhoseReadsFailGivesTheRecordsBeforeThePlace) {
  municipality_register registry = register_of(LOG_TEST_REGISTER);
  std::string log;
  std::vector<size_t> ends;  // where each record ends
  for (int i = 0; i < 3000; i++) {
    log += "<CALL:6>OH2A" + std::string(1, static_cast<char>('A' + i % 26)) +
           std::string(1, static_cast<char>('A' + i / 26 % 26)) +
           "<QSO_DATE:8>20240101<TIME_ON:4>" + (i % 2 == 0 ? "1200" : "1300") +
           "<STATE:3>206<NOTES:" + std::to_string(i % 40) + ">" + repeat('n', i % 40) + "<EOR>\n";
    ends.push_back(log.size());
  }
  for (size_t place : {size_t{70000}, size_t{100001}, ends[1999], log.size() - 3}) {
    size_t last_end = *(std::upper_bound(ends.begin(), ends.end(), place) - 1);
    std::string before = read_whole(registry, log.substr(0, last_end));
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE("at " + std::to_string(place) + ", " + std::to_string(threads) + " threads");
      log_book book;
      clear_log_book(book, NOW);
      FILE* in = stream_of(log);
      string_bytes bytes(log, place);
      read_log(book, registry, in, "LOKI.ADI", {&bytes, threads, 1 << 12});
      fclose(in);
      EXPECT_EQ(described(book), before);
      EXPECT_TRUE(book.files[0].read_failed);
      EXPECT_EQ(book.files[0].failed_after,
                static_cast<int>(std::upper_bound(ends.begin(), ends.end(), place) - ends.begin()));
    }
  }
}

// Read with their parts or whole, the logs' books are finished in ranges of their calls side
// by side: each range must hold every contact that a contact is a copy, a match or a
// confirmation of, and the contacts without municipality must come out in one order.
TEST(LogParts, ABookFinishedInCallRangesIsTheBookFinishedByOneThread) {
  municipality_register registry = register_of(LOG_TEST_REGISTER);
  for (uint32_t seed = 1; seed <= 12; seed++) {
    // Two logs of the same contacts and a third of others: copies and matches within a log
    // and across them, and the second's confirmations of the first's contacts.
    std::string first = varied_log(seed, 700);
    std::string logs[] = {first, first, varied_log(seed + 100, 700)};
    auto finished = [&](int threads) {
      log_book book;
      clear_log_book(book, NOW);
      for (const std::string& log : logs) {
        FILE* in = stream_of(log);
        read_log(book, registry, in, "LOKI.ADI");
        fclose(in);
      }
      finish_log_book(book, threads);
      return described(book);
    };
    std::string alone = finished(1);
    for (const char* kind :
         {"\nduplicates 0", "timeless duplicates 0", "confirmations from logs 0"}) {
      ASSERT_EQ(alone.find(kind), std::string::npos) << kind;
    }
    for (int threads : {2, 3, 8}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads");
      EXPECT_EQ(finished(threads), alone);
    }
  }
}

// However the contacts without municipality come, the finishing leaves them in the order of
// their calls, dates, bands, times and modes: calls of every length, many alike in their first
// eight bytes, in a table larger than the caches.
TEST(LogParts, TheContactsWithoutMunicipalityAreLeftInTheirOrder) {
  municipality_register registry = register_of(LOG_TEST_REGISTER);
  uint32_t seed = 7;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % below;
  };
  const char* starts[] = {"OH2", "OH2ABCDE", "OH2ABCD", "OG6", "OH2ABCDEF"};
  const char* modes[] = {"CW", "SSB", "FT8", ""};
  constexpr int RECORDS = 30000;
  std::string log;
  for (int i = 0; i < RECORDS; i++) {
    std::string call = starts[next(5)];
    for (uint32_t n = next(4); n > 0; n--) {
      call += static_cast<char>('A' + next(3));
    }
    std::string date = "20" + std::to_string(10 + next(3)) + "0" + std::to_string(1 + next(9)) +
                       "1" + std::to_string(next(10));
    std::string time =
        next(4) == 0 ? ""
                     : "<TIME_ON:4>0" + std::to_string(next(10)) + "0" + std::to_string(next(10));
    std::string mode = modes[next(4)];
    log += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>" + date + time +
           "<BAND:3>" + (next(2) == 0 ? "20m" : "40m") + "<MODE:" + std::to_string(mode.size()) +
           ">" + mode + "<EOR>\n";
  }
  log_book book;
  clear_log_book(book, NOW);
  FILE* in = stream_of(log);
  read_log(book, registry, in, "LOKI.ADI");
  fclose(in);
  finish_log_book(book, 1);
  ASSERT_GT(book.unplaced.size(), static_cast<size_t>(RECORDS) * 9 / 10);
  for (size_t i = 1; i < book.unplaced.size(); i++) {
    const unplaced_contact& a = book.unplaced[i - 1];
    const unplaced_contact& b = book.unplaced[i];
    int by_call = strcmp(text_of(book, a.call), text_of(book, b.call));
    auto key = [](const unplaced_contact& c) {
      return std::make_tuple(c.date, c.band, c.time, c.mode);
    };
    ASSERT_TRUE(by_call < 0 || (by_call == 0 && key(a) <= key(b)))
        << i << ": " << text_of(book, a.call) << " " << a.date << " " << a.time << ", "
        << text_of(book, b.call) << " " << b.date << " " << b.time;
  }
}

// Many contacts alike (of one call, date and band) are finished by going through them once or
// a few times, not once for each of them: a log of copies must not take minutes.
TEST(LogParts, ManyContactsAlikeAreFinishedAtOnce) {
  municipality_register registry = register_of(LOG_TEST_REGISTER);
  // The i-th record of count: at its own minute and mode where timed, 1440 minutes to a day.
  auto many = [](int count, bool timed, bool alike, const char* more) {
    std::string log;
    for (int i = 0; i < count; i++) {
      int at = alike ? 0 : i;
      char text[200];
      char time[40] = "";
      if (timed) {
        snprintf(time, sizeof time, "<TIME_ON:4>%02d%02d", at / 60 % 24, at % 60);
      }
      snprintf(text, sizeof text,
               "<CALL:6>OH2ABC<QSO_DATE:8>20240101%s<BAND:3>20m<MODE:3>M%02d%s<EOR>\n", time,
               at / 1440, more);
      log += text;
    }
    return log;
  };
  constexpr int MANY = 60000;
  struct {
    const char* what;
    std::vector<std::string> logs;
    int in_finland;
  } cases[] = {
      {"copies of one contact without municipality, half of them confirmed",
       {many(MANY, true, true, "") + many(MANY, true, true, "<QSL_RCVD:1>Y")},
       1},
      {"contacts with a municipality and without of one call, date and band",
       {many(MANY, true, false, "<STATE:3>206") + many(MANY, false, true, "<QTH:7>Nowhere")},
       2 * MANY},
      {"confirmations of another log's contacts without municipality or time",
       {many(MANY, true, true, "<QTH:7>Nowhere"), many(MANY, false, true, "<QSL_RCVD:1>Y")},
       1},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    log_book book;
    clear_log_book(book, NOW);
    for (const std::string& log : each.logs) {
      FILE* in = stream_of(log);
      read_log(book, registry, in, "LOKI.ADI");
      fclose(in);
    }
    auto start = std::chrono::steady_clock::now();
    finish_log_book(book);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(book.in_finland, each.in_finland);
    EXPECT_LT(took.count(), 3.0);  // going through them for each other: a minute and more
  }
}

}  // namespace
