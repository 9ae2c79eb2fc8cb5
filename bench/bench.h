#pragma once
// A tiny registry of benchmark runs. A bench file defines its runs and
// registers them with a namespace-scope `const bool` initialised by add().

#include <QString>
#include <functional>

namespace ledgrix::bench {

struct Options {
    int rows = 200000;  // size of generated data sets (first program argument)
    QString only;       // run only benches whose name contains this (second argument)
};

using Run = std::function<void(const Options&)>;

bool add(const char* name, Run run);

// Prints one line: the engine's time beside the raw baseline's, and the ratio.
void report(const char* what, double engineMs, double rawMs);
void note(const QString& text);

// Milliseconds since an arbitrary start, the same in every process.
double nowMs();

// The saver mode of ledgrix_bench (`ledgrix_bench --saver <data directory>
// <file> <first trip key>`): stores a trip every 50 ms, each in a write
// transaction of its own, until killed, and appends each save's start, wait
// and whether it was refused to the file.
int runSaver(const QString& dataDir, const QString& savesFile, int firstKey);

}  // namespace ledgrix::bench
