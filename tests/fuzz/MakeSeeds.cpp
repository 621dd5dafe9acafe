// Writes the fuzzers' small seed corpora: kelvane-fuzz-seeds <folder>
// creates <folder>/<fuzzer>/<seed> for every fuzzer. The inputs follow each
// fuzzer's layout (FuzzedDataProvider takes numbers from the end).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/HidData.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

void Put(const fs::path& dir, const std::string& name, const Bytes& b) {
  fs::create_directories(dir);
  std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// One 64-byte input report.
Bytes Report(uint8_t command, uint8_t sub, int32_t value_a, int32_t value_b, uint8_t fill) {
  HidData_t r;
  r.command = command;
  r.sub = sub;
  r.value_a = value_a;
  r.value_b = value_b;
  for (auto& d : r.data) d = fill++;
  return Bytes(r.bytes(), r.bytes() + wire::kReportBytes);
}

// Reports, then the commands as the device fuzzer reads them from the end:
// count, then opcode and index of each.
Bytes DeviceInput(const std::vector<Bytes>& reports, const std::vector<std::pair<int, int>>& ops) {
  Bytes b;
  for (const auto& r : reports) b.insert(b.end(), r.begin(), r.end());
  Bytes tail;
  tail.push_back(static_cast<uint8_t>(ops.size() - 1));
  for (auto [op, index] : ops) {
    tail.push_back(static_cast<uint8_t>(op));
    tail.push_back(static_cast<uint8_t>(index + 2));
  }
  b.insert(b.end(), tail.rbegin(), tail.rend());
  return b;
}

void DeviceSeeds(const fs::path& dir) {
  const Bytes status0 = Report(0, 0, 19, 0, 1), status1 = Report(0, 0, 19, 1, 7);
  Put(dir, "status", DeviceInput({status0, status1, status0}, {{0, 0}, {0, 0}}));
  // Each read command answered, with a status report in front of the reply.
  const std::vector<std::pair<int, int>> subs = {{1, 1}, {2, 2}, {3, 4}, {4, 5}, {5, 6}, {6, 8},
                                                 {7, 9}, {8, 16}, {9, 17}, {10, 18}, {11, 19}, {12, 20}};
  for (auto [op, sub] : subs) {
    std::vector<Bytes> reports = {status0, Report(17, static_cast<uint8_t>(sub), 0, 3, 0x30)};
    if (op == 1) reports.push_back(Report(17, 7, 0, 0, 0x50));  // the LED read's second half
    Put(dir, "command" + std::to_string(op), DeviceInput(reports, {{op, 3}}));
  }
  // The full read answered in order, short last report included.
  std::vector<Bytes> full = {Report(17, 6, 0, 0, 1), Report(17, 4, 0, 0, 2), Report(17, 1, 0, 0, 3),
                             Report(17, 7, 0, 0, 4), Report(17, 2, 0, 0, 5)};
  for (int i = 0; i < 28; ++i) full.push_back(Report(17, 5, 0, i, static_cast<uint8_t>(i)));
  full.push_back(Report(17, 9, 0, 0, 9));
  for (int p = 0; p < 7; ++p) full.push_back(Report(17, 8, 0, p, static_cast<uint8_t>(p)));
  for (uint8_t sub : {16, 17, 18, 19, 20}) full.push_back(Report(17, sub, 0, 0, sub));
  full.back().resize(20);
  Put(dir, "full_read", DeviceInput(full, {{13, 0}, {0, 0}}));
}

void AnsiSeeds(const fs::path& dir) {
  // First byte from the end picks the code page (index into the fuzzer's list).
  const std::vector<std::pair<std::string, uint8_t>> texts = {
      {"Gear", 7},                                   // 1252
      {"\xE6\xB2\xB9\xE9\x97\xA8 \xE5\x88\xB9\xE8\xBD\xA6", 2},  // 936: Chinese
      {"\xE3\x82\xAE\xE3\x82\xA2 \xEF\xBD\xB6\xEF\xBE\x85", 1},  // 932: kana, half-width
      {"\xEA\xB8\xB0\xEC\x96\xB4", 3},                // 949
      {"\xE6\xB2\xB9\xE9\x96\x80", 4},                // 950
      {"\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB5\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0", 6},  // 1251
      {"Ti\xE1\xBB\x81n Vi\xE1\xBB\x87t", 13},        // 1258, tone marks
      {std::string(60, 'A') + "\xE6\xB2\xB9", 2},     // longer than a field
      {std::string(48, 'A') + "\xE6\xB2\xB9", 2},     // double-byte at the cut
      {"\x81\x82\xFF\x00\xA0", 1},                    // stray bytes
  };
  int n = 0;
  for (const auto& [text, page] : texts) {
    Bytes b(text.begin(), text.end());
    b.push_back(page);
    Put(dir, "text" + std::to_string(n++), b);
  }
}

void SlotsSeeds(const fs::path& dir) {
  // Last byte: odd = colour-slot file, even = digits text.
  Bytes file;
  for (int i = 0; i < 14; ++i) {
    const Bytes slot = {static_cast<uint8_t>(i % 2), static_cast<uint8_t>(i * 20), 0, 80, 100, 0,
                        static_cast<uint8_t>(i * 9), 0, static_cast<uint8_t>(i * 5), 0};
    file.insert(file.end(), slot.begin(), slot.end());
  }
  Bytes whole = file;
  whole.push_back(1);
  Put(dir, "slots_whole", whole);
  Bytes part(file.begin(), file.begin() + 37);
  part.push_back(1);
  Put(dir, "slots_short", part);
  Bytes far = {0, 0x68, 0x01, 100, 100, 0, 0xFF, 0x7F, 0x00, 0x80, 1};  // corner far off the wheel
  Put(dir, "slots_damaged", far);
  int n = 0;
  for (const std::string text : {"1500", "0007", "99999", "12a3", "", "\xD9\xA3", "32767", "32768"}) {
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    Put(dir, "digits" + std::to_string(n++), b);
  }
}

void RulesSeeds(const fs::path& dir) {
  Put(dir, "zeros_colour", Bytes(64, 0));
  Bytes rpm(64, 0x41);
  rpm.back() = 0;
  Put(dir, "rpm", rpm);
  Bytes color(64, 0x3F);
  color.back() = 1;
  Put(dir, "colour", color);
}

}  // namespace

// A profile saved from the simulated hub's demo configuration, and a few
// near misses of it.
void ProfileSeeds(const fs::path& dir) {
  std::ifstream in(KELVANE_PROFILE_SEED, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto put = [&](const std::string& name, const std::string& s) { Put(dir, name, Bytes(s.begin(), s.end())); };
  put("demo", text);
  put("other_version", std::string(text).replace(text.find("\"format_version\": 1"), 19, "\"format_version\": 2"));
  put("cut", text.substr(0, text.size() / 2));
  put("empty_object", "{}");
}

// Journal lines of each kind, and lines that are not ones.
void JournalSeeds(const fs::path& dir) {
  auto put = [&](const std::string& name, const std::string& s) { Put(dir, name, Bytes(s.begin(), s.end())); };
  const std::string head = R"({"time":"2026-12-21T05:40:12.345Z","hub":"0001A2","program":"kelvane 3.0",)";
  put("setting", head + R"("key":"push_button_3.output_channel","old":"OUT 2","new":"OUT 5"})" "\n");
  put("colour", head + R"("key":"trigger_led_1.lighting_colour","old":{"h":0,"s":100,"v":100},"new":{"h":120,"s":50,"v":100}})" "\n");
  put("steps", head + R"("key":"rpm_steps","old":[9000,8500,8000,7500,7000,6500,6000,5500,5000,4500],"new":[9000,8500,8000,7500,7000,6500,6000,5500,5000,4000]})" "\n");
  put("backup", head + R"("event":"backup","reason":"restore","file":"2026-12-21T05-40-12.345Z.kelvane"})" "\n" +
                    head + R"("key":"names.IN11","old":"","new":"Launch"})" "\n");
  put("broken", head + "\n{}\nnot json\n" + head + R"("key":"led_brightness","old":50})");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  DeviceSeeds(root / "device_link");
  AnsiSeeds(root / "ansi_codec");
  SlotsSeeds(root / "slots_digits");
  RulesSeeds(root / "rules");
  ProfileSeeds(root / "profile");
  JournalSeeds(root / "journal");
  return 0;
}
