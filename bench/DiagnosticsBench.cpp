// The diagnostics record: the engine client's expansion of its JSON template
// (every getter, no connection) beside the expansion alone with fixed values
// and beside nlohmann's ordered_json writing a record of the same 33 pairs.
#include "engine/QVDiagnosticsFormat.h"
#include "engine/QVEngineClient.h"
#include "log/QVLog.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// The record's keys and tokens, read back from the template.
std::vector<std::pair<std::string, std::string>> Pairs() {
    std::vector<std::pair<std::string, std::string>> pairs;
    const nlohmann::ordered_json t = nlohmann::ordered_json::parse(CQVEngineClient::DiagJSONTemplate());
    for (auto it = t.begin(); it != t.end(); ++it)
        pairs.emplace_back(it.key(), it.value().get<std::string>());
    return pairs;
}

void BM_ClientDiagJSONExpansion(benchmark::State& state) {
    CQVEngineClient client;
    for (auto _ : state)
        benchmark::DoNotOptimize(client.DiagCreateString(CQVEngineClient::DiagJSONTemplate(), false));
    client.StopThread();
}
BENCHMARK(BM_ClientDiagJSONExpansion);

void BM_ExpandTokensFixedValues(benchmark::State& state) {
    const auto pairs = Pairs();
    std::vector<tQVDiagToken> tokens;
    for (const auto& p : pairs)
        tokens.push_back({p.second.c_str(), [] { return std::string("12.345"); }});
    for (auto _ : state) {
        std::string text = CQVEngineClient::DiagJSONTemplate();
        QVDiagExpandTokens(text, tokens.data(), tokens.size());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ExpandTokensFixedValues);

void BM_NlohmannOrderedDump(benchmark::State& state) {
    const auto pairs = Pairs();
    for (auto _ : state) {
        nlohmann::ordered_json record;
        for (const auto& p : pairs)
            record[p.first] = "12.345";
        benchmark::DoNotOptimize(record.dump());
    }
}
BENCHMARK(BM_NlohmannOrderedDump);

} // namespace

BENCHMARK_MAIN();
