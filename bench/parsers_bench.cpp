// The analyser line parsers on realistic lines: one measurement block of each device
// type, and a stream that mixes all five formats, with mg/m³ and the O2 reference on
// (the longest path). Reported as lines per second (items_per_second).
#include "acquisition/core/Settings.h"
#include "acquisition/link/InputState.h"
#include "acquisition/link/Parsers.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <utility>
#include <vector>

namespace {

using TypedLine = std::pair<int, QString>;

// Each line is tagged with the device type it is parsed under.
void AddBlock(std::vector<TypedLine>& out, int type, std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        out.emplace_back(type, QString::fromUtf8(line));
}

void AddKeywordBlock(std::vector<TypedLine>& out) {
    // Type 1 lines use decimal commas, and some use a colon between the name and the value.
    AddBlock(out, 1,
             {"O2         5,2 %", "CO2       11,8 %", "CO          12 ppm", "NO          45 ppm",
              "NO2          2 ppm", "NOX         47 ppm", "SO2          0 ppm", "T-Gas   :  145,3 C",
              "T-Luft  :   21,4 C", "ETA     :   92,4 %", "Lambda  :   1,33", "O2-Ref  :    3,0 %"});
}

// One block of code lines, shared by types 2, 8 and 9, which differ only in the type they are
// parsed under.
void AddCodeBlock(std::vector<TypedLine>& out, int type) {
    AddBlock(out, type,
             {"051G  5.20 ", "052G 11.80 ", "053G    12 ", "057G    45 ", "061G     2 ", "065G     0 ",
              "040G  21.4 ", "041G 145.3 ", "092G  1.33 ", "080G -0.05 ", "090G   6.1 "});
}

void AddQuadraBlock(std::vector<TypedLine>& out) {
    // The same code lines as AddCodeBlock, except that 065 carries X instead of G and there is no
    // 092 line.
    AddBlock(out, 4,
             {"051G  5.20 ", "052G 11.80 ", "053G    12 ", "057G    45 ", "061G     2 ", "065X     0 ",
              "040G  21.4 ", "041G 145.3 ", "080G -0.05 ", "090G   6.1 "});
}

void AddColumnBlock(std::vector<TypedLine>& out) {
    AddBlock(out, 5,
             {"12:30:45       5.2     12     45    2.1     15  145.3",
              "12:30:46       5.3     13     44    2.0     15  145.4"});
}

void AddSemicolonBlock(std::vector<TypedLine>& out) {
    // A line starting with '*' with 16 fields, then three lines of 16 comma-decimal values each.
    AddBlock(out, 6,
             {"*0;1;2;3;4;5;6;7;10;11;12;13;14;16;8;22",
              "21,4;145,3;-0,05;5,2;12;45;0;2;11,8;6,1;92,4;1,33;47;9;8;7",
              "21,5;145,6;-0,06;5,3;13;44;0;2;11,7;6,2;92,3;1,34;46;9;8;7",
              "21,5;145,9;-0,05;5,3;12;45;1;2;11,7;6,2;92,3;1,34;47;9;8;7"});
}

// Runs once, before the timed loop, so every iteration parses under the same settings.
void UseConvertingSettings() {
    ResetInputState();
    ShowMg = true;
    O2Reference = true;
    O2ReferenceValue = 3.0;
    BonusAllowed = false;
}

void AddMira(std::vector<TypedLine>& out) {
    AddCodeBlock(out, 2);
} // with the NOx sum
void AddVx5x00(std::vector<TypedLine>& out) {
    AddCodeBlock(out, 8);
}
void AddVx2400(std::vector<TypedLine>& out) {
    AddCodeBlock(out, 9);
} // pressure negated

// Six blocks of five formats, 50 lines in all, since the code-line format appears twice (as types
// 2 and 9).
void AddMixedStream(std::vector<TypedLine>& out) {
    AddKeywordBlock(out);
    AddMira(out);
    AddQuadraBlock(out);
    AddColumnBlock(out);
    AddSemicolonBlock(out);
    AddVx2400(out);
}

// Parses the lines that `build` makes, each under its device type, over and over.
void BM_Parse(benchmark::State& state, void (*build)(std::vector<TypedLine>&)) {
    std::vector<TypedLine> lines;
    build(lines);
    UseConvertingSettings();
    for (auto _ : state) {
        for (const auto& [type, line] : lines) {
            // The device type is set before every line, because a stream can switch types from one
            // line to the next.
            DeviceType = DeviceTypeFromStored(type);
            ParseDeviceLine(line);
        }
        // Keeps the parsed results observable, so the parsing cannot be optimised away.
        benchmark::DoNotOptimize(MeasuredValues);
    }
    // Items are lines parsed. For the mixed stream, each iteration counts 50 of them.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}

// Each capture passes the builder of its line set to BM_Parse.
BENCHMARK_CAPTURE(BM_Parse, KeywordLines, AddKeywordBlock);
BENCHMARK_CAPTURE(BM_Parse, CodeLinesMira, AddMira);
BENCHMARK_CAPTURE(BM_Parse, CodeLinesVx5x00, AddVx5x00);
BENCHMARK_CAPTURE(BM_Parse, QuadraLines, AddQuadraBlock);
BENCHMARK_CAPTURE(BM_Parse, ColumnLines, AddColumnBlock);
BENCHMARK_CAPTURE(BM_Parse, SemicolonLines, AddSemicolonBlock);
BENCHMARK_CAPTURE(BM_Parse, MixedStream, AddMixedStream);

} // namespace

BENCHMARK_MAIN();
