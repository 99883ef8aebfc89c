#pragma once
// Shared pieces of the fuzz targets: the Qt application they need and the check that
// turns a broken rule into a crash libFuzzer records with its input.
#include <cstdio>
#include <cstdlib>
#include <QByteArray>
#include <QString>

namespace fuzz {

// Creates the application once (offscreen, so no display is needed); widgets need a
// QApplication, the rest a QCoreApplication.
void StartApplication(bool widgets);

// A broken rule: says which and stops the run, so the input is kept as a crash.
[[noreturn]] inline void Fail(const char* rule, const QString& detail = QString()) {
    std::fprintf(stderr, "rule broken: %s\n%s\n", rule, detail.toUtf8().constData());
    std::abort();
}

inline void Check(bool holds, const char* rule, const QString& detail = QString()) {
    if (!holds) Fail(rule, detail);
}

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz
