/*
 * Runs logs held in strings through the ADIF reader and compares what comes out with expected
 * text. Most tests are tables of cases: a helper opens the log as a stream, starts the reader,
 * takes records until the end and joins their fields into one string. Two tests compare the reader
 * with itself instead, reading the same records in different surroundings, where every field and
 * the broken records must agree. The last ones look at the reader's own state: the XML flag set at
 * the start and the flag for a failed read.
 */
#include "log/adif_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "support.h"

namespace {

// The records of a log, "CALL STATE QTH QSO_DATE BAND" each (empty fields left out), and the
// number of broken records.
struct read_result {
  std::string records;
  int broken;
};

// The reader is static and serves one log after another, so each case also relies on adif_start to
// clear what the last one left, the count of broken records included. That count is taken only
// after adif_next has returned false, when the whole log has been read. Each record ends with '|',
// so a record without fields would still show in the result.
read_result read_all(const std::string& log) {
  FILE* in = stream_of(log);
  static adif_reader reader;
  adif_start(reader, in);
  adif_record record;
  read_result result{"", 0};
  while (adif_next(reader, record)) {
    std::string line;
    for (const char* field :
         {record.call, record.state, record.qth, record.qso_date, record.band}) {
      if (field[0] != 0) {
        line += line.empty() ? "" : " ";
        // The fields are joined in the order of the list above, not in the order of the log: a QTH
        // written before the CALL still comes out after it.
        line += field;
      }
    }
    result.records += line + "|";
  }
  result.broken = reader.broken_records;
  fclose(in);
  return result;
}

struct adi_case {
  const char* what;
  std::string log;
  std::string records;
  int broken;
};

// The array is taken by reference so that its size is deduced, and a case added to a table is run
// without a count to update.
template <size_t n>
void expect_cases(const adi_case (&cases)[n]) {
  for (const adi_case& c : cases) {
    read_result result = read_all(c.log);
    EXPECT_EQ(result.records, c.records) << c.what;
    EXPECT_EQ(result.broken, c.broken) << c.what;
  }
}

TEST(AdifReader, FollowsTheAdiRules) {
  // The broken cases also pin down where reading resumes. <CALL:100> claims 100 bytes where 56 are
  // left, so its record is broken, yet the record after the next <EOR> is read whole. A header, on
  // the other hand, may hold anything, even two CALL fields or a tag without '>', and adds nothing
  // to the count.
  const adi_case cases[] = {
      {"no header", "<CALL:6>OH2ABC<STATE:3>206<EOR><CALL:5>OH1AA<EOR>", "OH2ABC 206|OH1AA|", 0},
      {"a header up to <EOH>, its fields not a record",
       "Made by hand\r\n<ADIF_VER:5>3.1.6 <PROGRAMID:4>test<EOH>\r\n<CALL:6>OH2ABC<EOR>\r\n",
       "OH2ABC|", 0},
      {"names and markers in any case", "x<eoh><call:6>oh2abc<State:3>206<eOr>", "oh2abc 206|", 0},
      {"type indicators", "<CALL:6:S>OH2ABC<QSO_DATE:8:D>20240101<EOR>", "OH2ABC 20240101|", 0},
      {"text between fields", "<CALL:6>OH2ABC junk\r\n  <STATE:3>206 more <EOR>\r\n", "OH2ABC 206|",
       0},
      {"application fields and a tag without length",
       "<CALL:6>OH2ABC<APP_LOTW_RXQSL:3>abc<USERDEF1:2>xy<EOR>\r\n<APP_LoTW_EOF>\r\n", "OH2ABC|",
       0},
      {"data may hold '<'", "<QTH:3>a<b<CALL:6>OH2ABC<EOR>", "OH2ABC a<b|", 0},
      {"a field of length 0 is empty", "<STATE:0><CALL:6>OH2ABC<EOR>", "OH2ABC|", 0},
      {"spaces around a value", "<STATE:5> 206 <CALL:6>OH2ABC<EOR>", "OH2ABC 206|", 0},
      {"a blank inside a value is kept", "<QTH:6>Pori 2<CALL:5>OH1CA<EOR>", "OH1CA Pori 2|", 0},
      {"an empty record is no contact", "<EOR><CALL:6>OH2ABC<EOR>", "OH2ABC|", 0},
      {"an <EOR> before any <EOH>: no header after all", " <CALL:6>OH2ABC<EOR>", "OH2ABC|", 0},
      {"a header never ended", "Only a header <ADIF_VER:5>3.1.6", "", 0},
      {"an empty file", "", "", 0},
      {"no '>'", "<CALL:6 OH2ABC<EOR><CALL:5>OH1AA<EOR>", "OH1AA|", 1},
      {"a length that is no number", "<CALL:x>OH2ABC<EOR><CALL:5>OH1AA<EOR>", "OH1AA|", 1},
      {"no length", "<CALL:>OH2ABC<EOR><CALL:5>OH1AA<EOR>", "OH1AA|", 1},
      {"a length past the end", "<CALL:6>OH2ABC<EOR><CALL:50>OH1AA", "OH2ABC|", 1},
      {"a length past the end, records after it",
       "<CALL:100>OH2ABC<STATE:3>206<EOR>\n<CALL:6>OH2ABD<STATE:3>207<EOR>\n", "OH2ABD 207|", 1},
      {"a long length past the end, records after it",
       "<CALL:99999>OH2ABC<STATE:3>206<EOR>\n<CALL:6>OH2ABD<STATE:3>207<EOR>\n", "OH2ABD 207|", 1},
      {"a huge length", "<CALL:99999999999999999999>OH1AA<EOR><CALL:2>OH<EOR>", "OH|", 1},
      {"a record without <EOR> at the end", "<CALL:6>OH2ABC<EOR><CALL:5>OH1AA", "OH2ABC|", 1},
      {"a tag cut by the end", "<CALL:6>OH2ABC<EOR><CALL:5", "OH2ABC|", 1},
      {"a broken header is no broken record", "<garbage <EOH><CALL:6>OH2ABC<EOR>", "OH2ABC|", 0},
      {"a record without <EOR>: a second CALL begins the next one",
       "<CALL:5>OH1CA<QSL_RCVD:1>Y<CALL:5>OH1CB<STATE:3>206<EOR>", "OH1CB 206|", 1},
      {"a second QSO_DATE too",
       "<QSO_DATE:8>20240101<CALL:5>OH1CA<QSO_DATE:8>20240102<CALL:5>OH1CB<EOR>", "OH1CB 20240102|",
       1},
      {"a header's fields are no record", "x<CALL:1>a<CALL:1>b<EOH><CALL:2>OH<EOR>", "OH|", 0},
      {"a value with a NUL is none", "<STATE:3>1" + std::string(1, '\0') + "0<CALL:5>OH1CA<EOR>",
       "OH1CA|", 0},
      {"a tab is text", "<QTH:3>a\tb<CALL:5>OH1CA<EOR>", "OH1CA a\tb|", 0},
      {"a call with an escape is broken", "<CALL:5>OH\x1b[H<EOR><CALL:5>OH1CB<EOR>", "OH1CB|", 1},
      {"a date with a control byte is broken", "<CALL:5>OH1CA<QSO_DATE:8>2024\r\n0101<EOR>", "", 1},
  };
  expect_cases(cases);
}

// Names are looked up without the case of their letters, and only of those: a byte that is no
// letter and differs from the name's by the case bit alone ('\x7F' for '_') makes another name.
TEST(AdifReader, TellsNamesApartByEveryByteButTheirLettersCase) {
  // '_' is 0x5F and '\x7F' differs from it by 0x20 alone, the bit that also separates 'a' from
  // 'A'; folding every byte by that bit would take the two names for one. The literals are split
  // after \x7F because the D of DATE is a hexadecimal digit and would become part of the escape.
  // STATION_CALLSIGN has sixteen letters, so the last case is one byte longer than a known name.
  const adi_case cases[] = {
      {"letters of both cases", "<cAlL:5>OH1CA<Qso_Date:8>20240101<bAND:3>20m<EOR>",
       "OH1CA 20240101 20m|", 0},
      {"'\x7F' is no '_'",
       "<CALL:5>OH1CA<QSO\x7F"
       "DATE:8>20240101<EOR>",
       "OH1CA|", 0},
      {"an '8' ends no name", "<CALL:5>OH1CA<STATE8:3>206<QSO_DATE8:8>20240101<APP_8:1>x<EOR>",
       "OH1CA|", 0},
      {"a name one byte longer or shorter than a field's",
       "<CALLS:5>OH1CA<CAL:5>OH1CB<CALL" + std::string(1, '\0') +
           ":5>OH1CC<STATION_CALLSIG:5>OH1CD<STATE:3>206<EOR>",
       "206|", 0},
      {"names beyond sixteen bytes", "<STATION_CALLSIGNS:6>OH2XYZ<CALL:5>OH1CA<EOR>", "OH1CA|", 0},
  };
  expect_cases(cases);
}

TEST(AdifReader, CountsUtf8CharactersWhereTheLoggerDid) {
  // The QTH M C3 A4 n t C3 A4 has 7 bytes but 5 characters. With length 5 the byte count would
  // stop just before the last letter, and with length 2 it would split the first C3 A4, so both
  // are read as counts of characters. In M C3 A4 x y z a length of 3 ends cleanly after A4 by
  // bytes, while three characters would end between x and y, so the byte count stands. The byte E4
  // forms no UTF-8 here and is taken as Latin-1.
  const adi_case cases[] = {
      {"bytes, as the rule is", "<QTH:7>M\xC3\xA4nt\xC3\xA4<EOR>", "M\x84nt\x84|", 0},
      {"characters, the byte count stopping before a letter", "<QTH:5>M\xC3\xA4nt\xC3\xA4<EOR>",
       "M\x84nt\x84|", 0},
      {"characters, the byte count stopping inside one", "<QTH:2>M\xC3\xA4 <EOR>", "M\x84|", 0},
      {"characters up to the end of the file", "<CALL:2>OH<EOR><QTH:2>M\xC3\xA4", "OH|", 1},
      {"bytes, when counting characters ends inside a word", "<QTH:3>M\xC3\xA4xyz<CALL:2>OH<EOR>",
       "OH M\x84|", 0},
      {"Latin-1", "<QTH:5>M\xE4nt\xE4<EOR>", "M\x84nt\x84|", 0},
  };
  expect_cases(cases);
}

TEST(AdifReader, KeepsBoundedCopiesAcrossItsBuffer) {
  // A call longer than any, and a record that spans more than one buffer of the file.
  std::string log = "<CALL:40>" + repeat('A', 40) + "<EOR>";
  log += "<CALL:6>OH2ABC" + repeat(' ', 100000) + "<STATE:3>206<EOR>";
  // The value is far longer than the field keeps, but its length is true: the reader has to skip
  // the rest of it to find the CALL behind it.
  log += "<QTH:200000>" + repeat('x', 200000) + "<CALL:5>OH1AA<EOR>";
  read_result result = read_all(log);
  // One byte of each capacity goes to the terminating 0. A value that is cut to fit does not make
  // its record broken, so the count stays 0.
  EXPECT_EQ(result.records, repeat('A', ADIF_CALL_CAPACITY - 1) + "|OH2ABC 206|OH1AA " +
                                repeat('x', ADIF_QTH_CAPACITY - 1) + "|");
  EXPECT_EQ(result.broken, 0);
}

// Every field of every record of a log, and what was broken, as one text.
std::string everything_read(const std::string& log) {
  FILE* in = stream_of(log);
  static adif_reader reader;
  adif_start(reader, in);
  adif_record record;
  std::string read;
  // A broken record is written out with its fields too, so two readings agree only if they also
  // leave the same contents behind after a fault. The comma after each field keeps an empty one
  // visible and the columns apart.
  for (adif_item item; (item = adif_read(reader, record)) != adif_item::end;) {
    read += item == adif_item::broken ? "broken:" : "record:";
    for (const char* field : {record.call,          record.qso_date,      record.band,
                              record.freq,          record.mode,          record.dxcc,
                              record.state,         record.time_on,       record.qth,
                              record.qth_intl,      record.prop_mode,     record.qsl_rcvd,
                              record.lotw_qsl_rcvd, record.qsl_rcvd_date, record.lotw_rcvd_date,
                              record.my_dxcc,       record.my_state,      record.station_callsign,
                              record.operator_call, record.gridsquare}) {
      read += std::string(field) + ",";
    }
    // The set of present fields and the mark for an invalid key are compared as well, since two
    // records can show the same texts and differ in these.
    read += std::to_string(record.present) + (record.invalid_key ? "!" : "") + "\n";
  }
  fclose(in);
  return read;
}

// The reader takes the fields that loggers write by a quicker road where the file goes on for
// a while after them: each rule's case must read as it does at the end of a file.
TEST(AdifReader, ReadsARecordFarFromTheEndAsNearIt) {
  // The blanks after a log are text between fields and add no record. Every case closes its last
  // record or ends with a tag that has no data; an unfinished value would run into the blanks and
  // rightly read differently.
  const std::string trailing(3 * 4096, ' ');
  // In the case with <CALL:0300> the length is decimal despite its leading zero: OH2ABE, <EOR> and
  // 290 x make 301 bytes, so the value swallows the first <EOR> and leaves one x before the
  // second.
  const std::string cases[] = {
      "<CALL:6>OH2ABC<STATE:3>206<EOR><CALL:5>OH1AA<EOR>",
      "<call:6>oh2abc<State:3>206<eOr>",
      "<CALL:6:S>OH2ABC<QSO_DATE:8:D>20240101<EOR>",
      "<CALL:6>OH2ABC junk\r\n  <STATE:3>206 more <EOR>",
      "<CALL:6>OH2ABC<APP_LOTW_RXQSL:3>abc<USERDEF1:2>xy<EOR>\r\n<APP_LoTW_EOF>",
      "<QTH:3>a<b<CALL:6>OH2ABC<EOR>",
      "<STATE:0><CALL:6>OH2ABC<EOR>",
      "<STATE:5> 206 <CALL:6>OH2ABC<EOR><MODE:3>CW <DXCC:2>\t1<EOR>",
      "<EOR><CALL:6>OH2ABC<EOR>",
      "<CALL:6 OH2ABC<EOR><CALL:5>OH1AA<EOR>",
      "<CALL:x>OH2ABC<EOR><CALL:>OH1AA<EOR><CALL:3:>OH1<EOR><CALL:3:S<EOR>",
      "<CALL:5>OH1CA<QSL_RCVD:1>Y<CALL:5>OH1CB<STATE:3>206<EOR>",
      "<QSO_DATE:8>20240101<CALL:5>OH1CA<QSO_DATE:8>20240102<CALL:5>OH1CB<EOR>",
      "<STATE:3>1\x01"
      "0<CALL:5>OH1CA<EOR><QTH:3>a\tb<CALL:5>OH1CA<EOR>",
      "<CALL:5>OH\x1b[H<EOR><CALL:5>OH1CB<EOR><CALL:5>OH1CA<QSO_DATE:8>2024\r\n0101<EOR>",
      "<QTH:7>M\xC3\xA4nt\xC3\xA4<EOR><QTH:5>M\xC3\xA4nt\xC3\xA4<EOR><QTH:2>M\xC3\xA4 <EOR>",
      "<QTH:3>M\xC3\xA4xyz<CALL:2>OH<EOR><QTH:5>M\xE4nt\xE4<EOR><QTH:4>Pori<EOR>",
      "<DXCC:8>12345678<STATE:7>1234567<QSO_DATE:9>202401011<TIME_ON:8>12345678<EOR>",
      "<STATION_CALLSIGN:6>OH2XYZ<STATION_CALLSIGNX:6>OH2XYZ<OPERATOR:6>OH2XYZ<EOR>",
      "<LOTW_QSL_RCVD:1>\xC3<QSL_RCVD:1>y<BAND:3>20m<BAND:3>40M<FREQ:0010>14.0740000<EOR>",
      "<CALL:6>OH2ABC<EOH><CALL:6>OH2ABD<:3>abc<EOR><CALL:0300>OH2ABE<EOR>" + repeat('x', 290) +
          "<EOR>",
      "<cAlL:5>OH1CA<QSO\x7F"
      "DATE:8>20240101<Qso_Date:8>20240102<STATE8:3>206<QSO_DATE8:8>20240101<EOR>",
      "<CALLS:5>OH1CA<CAL:5>OH1CB<CALL" + std::string(1, '\0') +
          ":5>OH1CC<STATION_CALLSIG:5>OH1CD<APP_8:1>x<EOR>",
      "<STATION_CALLSIGNS:6>OH2XYZ<CALL:5>OH1CA<EOR>",
      "<QSO_DATE:8>2024 101<TIME_ON:7>1234567<TIME_ON:7>123456 <MODE:8>SSB\x7F"
      "CW <EOR>",
      "<QTH:6> Pori <STATE:3>2 6<BAND:1> <MODE:2>C <FREQ:2> 7<EOR>",
      "<QSO_DATE:08:D>20240101<CALL:10:S>OH2ABCDEFG<MODE:2:>CW<BAND:3:S:>20m<DXCC:1:N>1<EOR>",
  };
  for (const std::string& log : cases) {
    EXPECT_EQ(everything_read(log + trailing), everything_read(log)) << log;
  }
}

// Records of all kinds, one after another, over the reader's buffer many times: each reads as
// it does alone, wherever in the buffer it falls.
TEST(AdifReader, ReadsEachRecordOfALongLogAsAlone) {
  const char* const names[] = {
      "CALL",     "call",     "QSO_DATE",   "Time_On",          "BAND",      "FREQ",     "MODE",
      "DXCC",     "STATE",    "QTH",        "QTH_INTL",         "PROP_MODE", "QSL_RCVD", "MY_STATE",
      "RST_SENT", "OPERATOR", "GRIDSQUARE", "STATION_CALLSIGN", "APP_X_Y"};
  const char* const values[] = {"OH2ABC", "20240101", "1234",  "20M",     "14.074", "CW",
                                "224",    "206",      "MÃ¤nt", "",        " 206 ",  "Y",
                                "a<b>c",  "x	y",   "ä",     "12345678"};
  // The seed is fixed, so each run builds the same log and a failure can be repeated. The
  // multiplication wraps around, as unsigned arithmetic does.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245 + 12345;
    // The lowest bits of such a generator repeat after a few steps, so they are shifted out before
    // the remainder is taken.
    return (seed >> 8) % below;
  };
  std::string log;
  std::string alone;
  for (int i = 0; i < 6000; i++) {
    std::string record;
    // A record gets 1 to 9 fields, and a name may come twice. A second CALL makes broken records,
    // which must then be the same in both readings.
    for (uint32_t field = 0, fields = 1 + next(9); field < fields; field++) {
      std::string value = values[next(std::size(values))];
      const char* name = names[next(std::size(names))];
      std::string type = next(8) == 0 ? ":S" : "";
      record += "<" + std::string(name) + ":" + std::to_string(value.size()) + type + ">" + value;
      record += next(4) == 0 ? "\r\n" : "";
    }
    // Every record is closed, so a fault in one cannot reach into the next, and reading them
    // singly is a fair comparison.
    record += next(2) == 0 ? "<EOR>\n" : "<eor>";
    log += record;
    alone += everything_read(record);
  }
  // A log that fits into the buffer would never put a record across its edge, and the comparison
  // below would prove little.
  ASSERT_GT(log.size(), 3 * ADIF_BUFFER_SIZE);
  EXPECT_EQ(everything_read(log), alone);
}

}  // namespace

namespace {

TEST(AdifReader, TellsAnAdxFileByItsXmlDeclaration) {
  const std::pair<const char*, bool> cases[] = {
      {"<?xml version=\"1.0\"?><ADX></ADX>", true},
      {"\xEF\xBB\xBF\r\n  <?XML version=\"1.0\"?>", true},
      {"<CALL:5>OH1CA<EOR>", false},
      {"ADIF export <?xml <EOH>", false},
      {"", false},
  };
  // The flag is expected right after adif_start, before any record is asked for. A byte-order mark
  // and blank space may precede the declaration, other text may not.
  for (const auto& [log, adx] : cases) {
    FILE* in = stream_of(log);
    adif_reader reader;
    adif_start(reader, in);
    EXPECT_EQ(reader.is_adx, adx) << log;
    fclose(in);
  }
}

}  // namespace

namespace {

// A stream that cannot be read (a file open for appending only): its first read fails, which
// is no end of the log.
TEST(AdifReader, AStreamWhoseReadFailsIsNotTakenForTheLogsEnd) {
  // The random number in the name keeps test runs that share the temporary directory from using
  // the same file.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("kunnat_unreadable_" + std::to_string(std::random_device()()));
  FILE* out = fopen(path.string().c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fputs("<CALL:6>OH2ABC<EOR>", out);
  fclose(out);
  adif_reader reader;
  adif_record record;
  // Both modes use one reader, the failing one first: the second pass succeeds only if adif_start
  // clears the failure of the first.
  for (const char* mode : {"ab", "rb"}) {
    FILE* in = fopen(path.string().c_str(), mode);
    ASSERT_NE(in, nullptr);
    adif_start(reader, in);
    bool readable = mode[0] == 'r';
    EXPECT_EQ(adif_next(reader, record), readable) << mode;
    // After a failed read, as after the only record, the next call has to return false, or a
    // caller's loop would not end.
    EXPECT_FALSE(adif_next(reader, record));
    EXPECT_EQ(reader.read_failed, !readable) << mode;
    EXPECT_EQ(reader.broken_records, 0);
    fclose(in);
  }
  std::filesystem::remove(path);
}

}  // namespace
