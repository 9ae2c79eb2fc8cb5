#pragma once
// The band texts of a tax report's pages as most of its tests read them: each
// marked with its page ("1:") and trimmed.

#include "platform/report/document.h"
#include "support/report_texts.h"

#include <QStringList>

namespace ledgrix::tax::test {

inline QStringList bandTexts(const report::Document& doc, report::BandKind kind) {
    return ledgrix::test::bandTexts(doc, kind, {.pageMark = QLatin1Char(':'), .trimmed = true});
}

}  // namespace ledgrix::tax::test
