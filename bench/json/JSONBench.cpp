// Reads and writes a typical call-record answer and a 1 MiB document with
// our JSONParser and with nlohmann/json in the same run, then prints both
// throughputs and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "JSONParser.h"

namespace {

// About 300 bytes, as the upload server answers one SMDR line.
const std::string kAnswer =
    "{\"ID\":1048576,\"Tanggal\":\"2024-05-31\",\"Jam\":\"08:15\",\"Ext\":\"201\",\"Line\":\"01\","
    "\"NoTelp\":\"02178912345\",\"Keterangan\":\"LOKAL JAKARTA SELATAN\",\"Durasi\":\"00:01:05\","
    "\"DurasiDetik\":65,\"Biaya\":1500.50,\"Status\":\"OK\",\"Pesan\":\"Data tersimpan\","
    "\"Server\":{\"Versi\":\"8.0\",\"Waktu\":\"2024-05-31 08:16:02\",\"Antrian\":[3,1,4]}}";

// Call records in an array, with nesting, numbers and escapes, up to 1 MiB.
std::string MakeDocument() {
  // Records are added while the text is under 1 MiB less 400 bytes; that margin keeps the result
  // within 1 MiB as long as one record, its separator and the 13-byte tail fit in it.
  std::string doc = "{\"Records\":[";
  for (int i = 0; doc.size() < 1024 * 1024 - 400; ++i) {
    // The separator goes before every record but the first, so the array has no trailing comma.
    if (i) doc += ",\n ";
    // Each record carries escaped quotes and an escaped slash, both booleans by parity of i, null,
    // and an array with an exponent, a negative and a fraction, so every kind of JSON value is
    // parsed.
    doc += "{\"ID\":" + std::to_string(100000 + i) + ",\"Tanggal\":\"2024-05-" + std::to_string(10 + i % 20) +
           "\",\"Jam\":\"0" + std::to_string(i % 10) + ":15\",\"Ext\":\"" + std::to_string(200 + i % 50) +
           "\",\"NoTelp\":\"0217891" + std::to_string(1000 + i % 9000) +
           "\",\"Keterangan\":\"LOKAL \\\"JKT\\\"\\/Selatan\",\"DurasiDetik\":" + std::to_string(i % 3600) +
           ",\"Biaya\":" + std::to_string(i % 5000) + ".25,\"Lunas\":" + (i % 2 ? "true" : "false") +
           ",\"Catatan\":null,\"Tarif\":[1.5e2,-3,0.125]}";
  }
  doc += "],\"Jumlah\":1}";
  return doc;
}

// Built once during static initialisation, before main registers the cases, which all take it by
// pointer.
const std::string kDocument = MakeDocument();

// With freshParser the construction of a parser is timed in every iteration; without it one parser
// is reused, so only LoadFromString on an already used parser is measured.
void KxParse(benchmark::State& state, const std::string* text, bool freshParser) {
  kx::JSONParser reused;
  for (auto _ : state) {
    if (freshParser) {
      kx::JSONParser parser;  // as the upload does, one per answer
      benchmark::DoNotOptimize(parser.LoadFromString(*text));
    } else {
      benchmark::DoNotOptimize(reused.LoadFromString(*text));
    }
  }
  // Bytes are counted as iterations times input size, which makes the reporter emit the
  // bytes_per_second counter RatioReporter reads.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

void KxWrite(benchmark::State& state, const std::string* text) {
  kx::JSONParser parser;
  // The tree is parsed once outside the timed loop; a failed parse skips the case with the
  // parser's message rather than timing output of an empty tree.
  if (!parser.LoadFromString(*text)) state.SkipWithError(parser.cErrMsg.c_str());
  // Throughput is counted against the input's size, not the written text's, so both libraries are
  // credited with the same byte count.
  for (auto _ : state) benchmark::DoNotOptimize(parser.SaveToString(false));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

void NlohmannParse(benchmark::State& state, const std::string* text) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(*text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

void NlohmannWrite(benchmark::State& state, const std::string* text) {
  const nlohmann::json tree = nlohmann::json::parse(*text);
  for (auto _ : state) benchmark::DoNotOptimize(tree.dump());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

// Collects bytes per second by case and library while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Console output is unchanged; only plain iteration runs without error are kept, split at the
  // last slash, so "parse answer/kx" files under case "parse answer", library "kx".
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const std::size_t slash = name.rfind('/');
      auto it = run.counters.find("bytes_per_second");
      if (slash == std::string::npos || it == run.counters.end()) continue;
      rates_[name.substr(0, slash)][name.substr(slash + 1)] = it->second.value;
    }
  }
  // A case prints only when both libraries have a rate; a ratio above 1 means kx moved more bytes
  // per second, and the map orders rows alphabetically by case.
  void PrintRatios() const {
    std::printf("\n%-16s %14s %14s %8s\n", "case", "kx MB/s", "nlohmann MB/s", "kx/nl");
    for (const auto& [name, byLibrary] : rates_) {
      auto kx = byLibrary.find("kx"), nl = byLibrary.find("nlohmann");
      if (kx == byLibrary.end() || nl == byLibrary.end()) continue;
      std::printf("%-16s %14.1f %14.1f %8.2f\n", name.c_str(), kx->second / 1e6, nl->second / 1e6,
                  kx->second / nl->second);
    }
  }

 private:
  // Case, then library, then bytes per second; a later run with the same name overwrites the
  // earlier value.
  std::map<std::string, std::map<std::string, double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  // Names must end in "/kx" or "/nlohmann" for PrintRatios to pair them; the short answer uses a
  // fresh parser each time, the 1 MiB document a reused one.
  benchmark::RegisterBenchmark("parse answer/kx", KxParse, &kAnswer, true);
  benchmark::RegisterBenchmark("parse answer/nlohmann", NlohmannParse, &kAnswer);
  benchmark::RegisterBenchmark("write answer/kx", KxWrite, &kAnswer);
  benchmark::RegisterBenchmark("write answer/nlohmann", NlohmannWrite, &kAnswer);
  benchmark::RegisterBenchmark("parse 1 MiB/kx", KxParse, &kDocument, false);
  benchmark::RegisterBenchmark("parse 1 MiB/nlohmann", NlohmannParse, &kDocument);
  benchmark::RegisterBenchmark("write 1 MiB/kx", KxWrite, &kDocument);
  benchmark::RegisterBenchmark("write 1 MiB/nlohmann", NlohmannWrite, &kDocument);
  // Called after registration so command-line flags such as a filter apply; a case filtered out
  // leaves its row out of the ratios.
  benchmark::Initialize(&argc, argv);
  std::printf("answer: %zu bytes, document: %zu bytes\n", kAnswer.size(), kDocument.size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
