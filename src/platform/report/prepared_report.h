#pragma once
// A prepared report saved to a file and loaded again: the page model exactly
// as generated (page setup, bands, every element with its geometry, font,
// alignment, pen and colour), so that a loaded report pages, zooms, prints
// and exports as the fresh one did.
//
// File format (".lgxr"), little endian: the 8 bytes "LGXRPREP", a format
// version (quint32, now 1), the payload length (quint64) and its CRC-32
// (quint32), then the payload, a QDataStream (Qt 6.0 encoding) of the
// document. A file that is shorter, longer, of another format or version, or
// whose payload does not match its CRC is refused as a whole.

#include "platform/report/document.h"

#include <QString>
#include <memory>

namespace ledgrix::report {

inline constexpr char PreparedReportSuffix[] = "lgxr";

// Writes `document` to `path` (replaced whole or not at all); false with
// `error` set.
bool savePreparedReport(const Document& document, const QString& path, QString& error);
// Reads a file that savePreparedReport wrote; nullptr with `error` set.
std::shared_ptr<const Document> loadPreparedReport(const QString& path, QString& error);

}  // namespace ledgrix::report
