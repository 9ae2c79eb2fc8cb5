/*
 * Prints the state table as a list of tax agencies, one band per row, from a copy of the rows
 * taken when the run starts. definition() lays out the band and hangs the copying on onStart; its
 * cells hold column names and look the values up as each band prints. generate() wraps the
 * inherited run so that the shared table's current row survives it, whether the run succeeds or
 * throws.
 */
#include "tax/qr_tax_agency_detail_form.h"

#include "data/data_module.h"
#include "data/utility_proc.h"
#include "platform/db/database.h"
#include "platform/report/dataset_cursor.h"
#include "platform/report/run_context.h"
#include "reports/layout_names.h"
#include "tax/tax_sql.h"

namespace ledgrix::tax {

namespace {

using data::TUtilityProcForm;
using namespace reports::layout_names;

// This is the data module's own table object, not a private one, so moving its row here moves it
// for its other users too. That is why generate() saves and restores the position.
db::Table& states() { return data::zynDataModule().StateTable; }

QString field(BandPrint& p, const char* name) { return p.text(QString::fromLatin1(name)); }

}  // namespace

QString fuelSurchargeFlagText(const QString& code) {
    if (code == QLatin1String("Y"))
        return QStringLiteral("Yes");
    if (code == QLatin1String("N"))
        return QStringLiteral("No");
    // The comparison is case-sensitive, so "y" lands here with blank and unknown codes and prints
    // nothing rather than "No".
    return QString();
}

// m_states starts without columns; they arrive with the rows when onStart assigns the result of
// readRows.
TqrTaxAgencyDetailForm::TqrTaxAgencyDetailForm(QObject* owner)
    : ReportForm(QStringLiteral("qrTaxAgencyDetailForm"), owner), m_states(QStringList{}) {}

TqrTaxAgencyDetailForm::~TqrTaxAgencyDetailForm() = default;

std::shared_ptr<const report::Document> TqrTaxAgencyDetailForm::generate() {
    db::Table& t = states();
    // A bookmark is taken only from an open table with a row to stand on. Otherwise mark stays 0
    // and restore() never uses it.
    const bool keep = t.active() && !t.isEmpty();
    const db::Bookmark mark = keep ? t.bookmark() : 0;
    // The table is tested again after the run, since it may have been closed or the marked row may
    // be gone by then.
    const auto restore = [&] {
        if (keep && t.active() && t.bookmarkValid(mark))
            t.gotoBookmark(mark);
    };
    try {
        auto document = ReportForm::generate();
        restore();
        return document;
    } catch (...) {
        // The position is put back before the exception goes on to the caller.
        restore();
        throw;
    }
}

report::ReportDefinition TqrTaxAgencyDetailForm::definition() {
    report::ReportDefinition def;
    def.name = QStringLiteral("qrTaxAgencyDetail");
    def.caption = QStringLiteral("State Tax Code Detail Report");
    // The definition points at a member of this form, so the form must outlive it.
    def.data = &m_states;
    report::MemoryCursor* rows = &m_states;
    // Assigning through the pointer replaces the cursor's contents and leaves its address, which
    // def.data holds, unchanged. The read transaction ends with this function; the bands then
    // print from the copy.
    def.onStart = [rows](report::RunContext&) {
        const db::ReadTransaction oneMoment(sql::database());
        *rows = report::readRows(states());
    };
    def.pageHeader = reports::standardHeader(def, QStringLiteral("State Tax Code Detail Report"));
    const int width = def.contentWidth();
    const Font body = Font::sans(9);
    const Font bold = Font::sans(9, true);
    // The returned function keeps the bare pointer, so it may be given only names that outlive the
    // definition, such as the string literals used here.
    const auto value = [](const char* name) { return [name](BandPrint& p) { return field(p, name); }; };

    Band detail(QStringLiteral("detailBand"), 132);
    detail.add(report::computedText({0, 2, 30, 14}, value("StateId"), Font::sans(11, true)), QStringLiteral("StateId"));
    const char* const address[] = {"TaxAgency", "Address1", "Address2"};
    // The left column runs downwards: address lines at 2, 14 and 26, the city line at 38, then the
    // contacts from 54 to 90.
    int y = 2;
    for (const char* name : address) {
        detail.add(report::computedText({36, y, 230, 12}, value(name), body), QString::fromLatin1(name));
        y += 12;
    }
    detail.add(report::computedText(
                   {36, y, 230, 12},
                   [](BandPrint& p) {
                       return field(p, "City") + QStringLiteral(", ") + field(p, "State") + QStringLiteral("  ") +
                              field(p, "Zip") + QStringLiteral("  ") + field(p, "Country");
                   },
                   body),
               QStringLiteral("cityLine"));
    y += 16;
    const struct {
        const char* caption;
        const char* name;
    } contacts[] = {{"Phone", "Phone"}, {"Fax", "Fax"}, {"Email", "Email"}, {"Contact", "Contact"}};
    for (const auto& c : contacts) {
        detail.add(report::label({36, y, 50, 12}, QString::fromLatin1(c.caption), bold));
        detail.add(report::computedText({88, y, 178, 12}, value(c.name), body), QString::fromLatin1(c.name));
        y += 12;
    }
    // Coded settings in words, in a second column.
    const struct {
        const char* caption;
        const char* name;
        // A null decode prints the stored text unchanged, as for DueBy.
        QString (*decode)(const QString&);
    } coded[] = {
        {"Unit of Measure", "UnitOfMeasure", &TUtilityProcForm::ReturnUnitOfMeasure},
        {"Fuel Type", "FuelType", &TUtilityProcForm::ReturnFuelType},
        {"Frequency", "Frequency", &TUtilityProcForm::ReturnFrequency},
        {"Due By", "DueBy", nullptr},
        {"Pay at Pump", "PayAtPump", &TUtilityProcForm::ReturnPayAtPump},
        {"Report Type", "ReportType", &TUtilityProcForm::ReturnReportType},
        {"Tax Method", "TaxMethod", &TUtilityProcForm::ReturnTaxMethod},
        {"Tax Basis", "TaxBasis", &TUtilityProcForm::ReturnTaxBasis},
        {"Weight Dist. Tax", "WDTFlag", &TUtilityProcForm::ReturnSpecialTax},
        {"Special Tax", "FuelSurchargeTaxFlag", &fuelSurchargeFlagText},
    };
    // The second column starts again at the top. Its ten rows put the last one at 2 + 9 x 12 =
    // 110, ending at 122, just above the closing rule at 128; another row would run into that
    // rule.
    y = 2;
    for (const auto& c : coded) {
        detail.add(report::label({280, y, 90, 12}, QString::fromLatin1(c.caption), bold));
        // The name and the function pointer are copied out because the printing function runs
        // after this loop and its local table are gone. Capturing c by reference would leave it
        // dangling.
        const char* name = c.name;
        const auto decode = c.decode;
        detail.add(report::computedText({372, y, 74, 12},
                                        [name, decode](BandPrint& p) {
                                            const QString code = field(p, name);
                                            return decode ? decode(code) : code;
                                        },
                                        body),
                   QString::fromLatin1(name));
        y += 12;
    }
    // Captions whose columns the state table does not have: nothing beside them.
    const char* const rates[] = {"Tax Rate",   "Default Rate",          "Refund Rate",     "Assessment Rate",
                                 "Unloaded Hghwy. Rate", "Loaded Hghwy. Rate", "Special Tax Rate"};
    y = 2;
    for (const char* caption : rates) {
        detail.add(report::label({width - 92, y, 92, 12}, QString::fromLatin1(caption), Font::sans(8), Align::Right));
        y += 12;
    }
    detail.add(report::hRule(0, 128, width), QStringLiteral("closingRule"));
    def.detail = std::move(detail);
    def.pageFooter = reports::standardFooter(def, QStringLiteral("qrTaxAgencyDetailForm"));
    return def;
}

}  // namespace ledgrix::tax
