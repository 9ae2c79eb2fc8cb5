#pragma once
// A report of 1,000 numbered detail rows (about 60 a page) for tests of long
// runs; `onRow` runs as each row prints.

#include "platform/report/run_context.h"
#include "reports/report_form.h"

#include <functional>

namespace ledgrix::test {

class RowsForm final : public reports::ReportForm {
public:
    RowsForm() : ReportForm(QStringLiteral("qrRows")) {}
    report::ReportDefinition definition() override {
        report::ReportDefinition def;
        def.name = componentName();
        def.caption = QStringLiteral("Rows");
        def.needData = [](report::RunContext& run) { return run.state<Walk>().next++ < 1000; };
        report::Band detail(QStringLiteral("detail"), 12);
        detail.add(report::computedText({0, 0, 100, 12}, [](report::BandPrint& p) {
            return QString::number(p.run().state<Walk>().next);
        }));
        detail.beforePrint = [this](report::BandPrint&) { onRow(++printed); };
        def.detail = std::move(detail);
        return def;
    }
    std::function<void(int)> onRow = [](int) {};
    int printed = 0;

private:
    struct Walk {
        int next = 0;
    };
};

}  // namespace ledgrix::test
