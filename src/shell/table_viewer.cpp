/*
 * Lets a user look through one table of a fixed list and edit it after giving an access code.
 * openTable turns the chosen caption into a file name, opens that table locked and loads its
 * indexes; toggleLock asks through the askAccess callback and reopens the table, and cycleIndex
 * steps through the sort orders. Hooks on the table read m_unlocked before a write.
 * ViewerAccessCode keeps a salted key in an INI file, and AccessAttempts makes repeated wrong
 * codes wait longer, up to a limit. TableViewer calls neither of them and sees just the callback's
 * yes or no.
 */
#include "shell/table_viewer.h"

#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"
#include "platform/ui/message_service.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>
#include <openssl/evp.h>

#include <algorithm>

namespace ledgrix::shell {

namespace {

// These names are the layout of the settings file, and the salt entry serves both stored forms.
// Renaming one makes codes already stored unusable.
const QString SaltKey = QStringLiteral("Viewer/AccessCodeSalt");
// Despite the constant's name this entry holds the PBKDF2 key. Its text differs from
// OldDigestKey's, which is how the two stored forms are told apart.
const QString DigestKey = QStringLiteral("Viewer/AccessCodeKey");
const QString IterationsKey = QStringLiteral("Viewer/AccessCodeIterations");
// The digest of earlier versions (one SHA-256 round over the salt and the
// code, hex); removed when a code is stored.
const QString OldDigestKey = QStringLiteral("Viewer/AccessCodeDigest");
// 32 bytes are stored as 64 hex digits. sameBytes compares lengths first, so another value here
// would refuse the keys already stored.
constexpr int KeyBytes = 32;

// The salt goes before the code. That order and the lower-case hex must stay, because the result
// is compared byte for byte with the stored text.
QByteArray earlierDigestOf(const QByteArray& salt, const QString& code) {
    return QCryptographicHash::hash(salt + code.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// PBKDF2-HMAC-SHA256 of the code's UTF-8 bytes, hex; empty when it fails.
QByteArray keyOf(const QByteArray& salt, const QString& code, int iterations) {
    const QByteArray secret = code.toUtf8();
    // OpenSSL writes straight into this buffer, so it must have its full length beforehand.
    QByteArray key(KeyBytes, '\0');
    // Salt and code are passed with their lengths, so a zero byte in the random salt does not cut
    // it short.
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     static_cast<int>(salt.size()), iterations, EVP_sha256(), KeyBytes,
                                     reinterpret_cast<unsigned char*>(key.data()));
    return ok == 1 ? key.toHex() : QByteArray();
}

// The settings file readable and writable by its owner only, created so
// before anything is written into it.
bool ownerOnly(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        // WriteOnly would empty an existing file, so this branch is for a missing one only.
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
    }
    // Reached for an existing file too, so wider permissions set earlier are narrowed again.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Different lengths end the comparison here, which also keeps b[i] in range below.
    if (a.size() != b.size())
        return false;
    // A differing bit stays set to the end: 0x41 against 0x43 leaves 0x02, and no later byte can
    // clear it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The code is kept only as an earlier version kept it.
bool inEarlierFormOnly(const QSettings& settings) {
    // A current key takes precedence: with both entries present the old digest is ignored.
    return settings.value(DigestKey).toByteArray().isEmpty() && !settings.value(OldDigestKey).toByteArray().isEmpty();
}

bool matchesEarlierDigest(const QSettings& settings, const QString& typed) {
    // The salt is stored as hex text but hashed as raw bytes, so it is decoded first.
    const QByteArray salt = QByteArray::fromHex(settings.value(SaltKey).toByteArray());
    return sameBytes(settings.value(OldDigestKey).toByteArray(), earlierDigestOf(salt, typed));
}

}  // namespace

// Built on the first call and shared afterwards, so callers may keep the reference while the
// program runs.
const std::vector<ViewerTable>& viewerTables() {
    static const std::vector<ViewerTable> tables = [] {
        struct Entry {
            const char* caption;
            const data::tables::TableName* table;
        };
        // The file names are read through the table constants, so a renamed table file needs no
        // change here. Captions must stay unique without regard to case, since viewerTableFile
        // returns the first match.
        const Entry entries[] = {
            {"Tax Rate Edit", &data::tables::EditTaxRate},
            {"Company", &data::tables::Company},
            {"Driver", &data::tables::Driver},
            {"Error", &data::tables::Exception},
            {"Item Code", &data::tables::ItemCode},
            {"Route", &data::tables::Route},
            {"Route Segment", &data::tables::RouteSeg},
            {"State", &data::tables::StateTax},
            {"Tickler", &data::tables::Tickler},
            {"Trailer", &data::tables::Trailer},
            {"Trip", &data::tables::Trip},
            {"Trip / Driver", &data::tables::TripDriver},
            {"Trip / Expense", &data::tables::TripExpense},
            {"Trip / Fuel", &data::tables::TripFuel},
            {"Trip / Mileage", &data::tables::TripMileage},
            {"Trip / Revenue", &data::tables::TripRevenue},
            {"Trip / Trailer", &data::tables::TripTrailer},
            {"Tractor", &data::tables::Truck},
            {"Table Keys", &data::tables::Key},
            {"Temporary", &data::tables::RepTemp},
            {"State Calculation History", &data::tables::StateCalcHistory},
            {"State Calc Detail History", &data::tables::StateCalcHistoryDetail},
            {"State Calculation ID", &data::tables::StateCalcId},
            {"State Calculations", &data::tables::StateCalculation},
            {"State Name / Code", &data::tables::StateLookup},
            {"State Tax Rate", &data::tables::StateTaxRate},
            {"State Tax Rate History", &data::tables::StateTaxRateHistory},
            {"State Truck Rate", &data::tables::StateTruckRate},
            {"Tax Calculation", &data::tables::TaxCalculation},
            {"Tax Calculation History", &data::tables::TaxHistory},
            {"Tax Calc Detail History", &data::tables::TaxHistoryDetail},
            {"Tax Calculation ID", &data::tables::TaxId},
            {"Tax ID Rate Set", &data::tables::TaxIdTaxRateSet},
            {"Tractor Calculation ID", &data::tables::TruckCalcId},
            {"Tractor Calculation", &data::tables::TruckCalculation},
            {"Tractor Calculation History", &data::tables::TruckHistory},
            {"Tractor Calc Detail History", &data::tables::TruckHistoryDetail},
            {"Tractor MPG", &data::tables::TruckMPG},
            {"Truck Stop / City", &data::tables::TsCity},
        };
        std::vector<ViewerTable> list;
        // The list names each file in lower case; the engine resolves names without regard to case.
        for (const Entry& entry : entries)
            list.emplace_back(QString::fromLatin1(entry.caption), entry.table->file().toLower());
        return list;
    }();
    return tables;
}

// Only case is levelled: "trip / fuel" finds "Trip / Fuel", but "Trip/Fuel" without its spaces
// finds nothing.
std::optional<QString> viewerTableFile(const QString& displayName) {
    const QString wanted = displayName.toUpper();
    for (const auto& [name, file] : viewerTables()) {
        if (name.toUpper() == wanted)
            return file;
    }
    return std::nullopt;
}

// ---- access code

ViewerAccessCode::ViewerAccessCode(QString settingsFile) : m_file(std::move(settingsFile)) {}

// Takes just the folder of the configuration file: /data/engine.cfg gives /data/viewer.ini. A
// relative path is resolved against the current directory.
QString ViewerAccessCode::settingsFileFor(const db::Session& session) {
    return QFileInfo(session.configFile()).absoluteDir().filePath(QStringLiteral("viewer.ini"));
}

// Either stored form counts, so an installation that has only the old digest still has a code.
bool ViewerAccessCode::isSet() const {
    const QSettings settings(m_file, QSettings::IniFormat);
    return !settings.value(DigestKey).toByteArray().isEmpty() || inEarlierFormOnly(settings);
}

// Tries the old digest only when there is no current key; otherwise derives a key from the typed
// text with the stored salt and count and compares the two hex texts.
bool ViewerAccessCode::matches(const QString& typed) const {
    const QSettings settings(m_file, QSettings::IniFormat);
    if (inEarlierFormOnly(settings))
        return matchesEarlierDigest(settings, typed);
    const QByteArray stored = settings.value(DigestKey).toByteArray();
    bool counted = false;
    // The stored count is used, not DefaultIterations, so changing the constant leaves existing
    // codes valid. A missing or non-numeric count clears counted, and the code is refused.
    const int iterations = settings.value(IterationsKey).toInt(&counted);
    if (stored.isEmpty() || !counted || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromHex(settings.value(SaltKey).toByteArray());
    const QByteArray key = keyOf(salt, typed, iterations);
    // keyOf returns an empty array when the derivation fails, and that must not count as a match.
    return !key.isEmpty() && sameBytes(stored, key);
}

// The new key can be derived only from the code itself, which is at hand just after the user typed
// it. A failed rewrite is logged and does not change the answer.
bool ViewerAccessCode::accepts(const QString& typed) {
    if (!matches(typed))
        return false;
    // From now on the code is kept in the current form.
    if (inEarlierFormOnly(QSettings(m_file, QSettings::IniFormat)) && !store(typed))
        qWarning().noquote() << "The viewer access code could not be stored in its current form in" << m_file;
    return true;
}

bool ViewerAccessCode::store(const QString& code) {
    // The folder comes first, because ownerOnly can create the file but not its folder.
    if (!QDir().mkpath(QFileInfo(m_file).absolutePath()) || !ownerOnly(m_file))
        return false;
    QSettings settings(m_file, QSettings::IniFormat);
    // An old digest left behind would count as the code again once the current key is removed, so
    // it goes whether a code is set or cleared.
    settings.remove(OldDigestKey);
    if (code.isEmpty()) {
        settings.remove(SaltKey);
        settings.remove(DigestKey);
        settings.remove(IterationsKey);
    } else {
        // Sixteen new random bytes, each 0 to 255, for each stored code, so storing the same code
        // twice gives different keys.
        QByteArray salt(16, '\0');
        for (char& c : salt)
            c = static_cast<char>(QRandomGenerator::system()->bounded(256));
        const QByteArray key = keyOf(salt, code, DefaultIterations);
        if (key.isEmpty())
            return false;
        settings.setValue(SaltKey, salt.toHex());
        settings.setValue(DigestKey, key);
        settings.setValue(IterationsKey, DefaultIterations);
    }
    // Writes now and not at destruction, so that status() tells of a failed write and the
    // permissions below are set on the final file.
    settings.sync();
    // QSettings replaces the file; keep the replacement private too.
    return settings.status() == QSettings::NoError && ownerOnly(m_file);
}

// ---- wrong codes

std::chrono::milliseconds AccessAttempts::delayAfter(int wrong) {
    // Besides giving no wait without a wrong code, this keeps the shift below from getting a
    // negative count.
    if (wrong <= 0)
        return std::chrono::milliseconds(0);
    // The exponent stops at 5: wrong codes 1, 2 and 3 give 1, 2 and 4 seconds, the sixth gives 32,
    // and so does the seventh.
    return std::chrono::seconds(1LL << std::min(wrong - 1, 5));
}

// Returns only when the whole delay has passed. The count rises first, so the first wrong code
// already waits. On the third in a row secondLeft gets 4, 3, 2, 1, with a one-second wait after
// each.
void AccessAttempts::wrongCode(const std::function<void(int secondsLeft)>& secondLeft) {
    ++m_wrong;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(delayAfter(m_wrong)).count();
    for (auto left = seconds; left > 0; --left) {
        if (secondLeft)
            secondLeft(static_cast<int>(left));
        const std::chrono::milliseconds second(1000);
        // A replaced wait is called once for each second, not once for the sum.
        if (m_wait) {
            m_wait(second);
            continue;
        }
        // The timer is set before the loop starts but can fire only while events are processed, so
        // its quit is not lost.
        QEventLoop loop;
        QTimer::singleShot(second, &loop, &QEventLoop::quit);
        // Painting and timers go on, so a countdown can be redrawn, while clicks and keys are held
        // back during the wait.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// One object for the whole run, so closing a viewer and opening another does not start the count
// again.
AccessAttempts& accessAttempts() {
    static AccessAttempts attempts;
    return attempts;
}

// ---- viewer

TableViewer::TableViewer(std::function<bool()> askAccess) : m_askAccess(std::move(askAccess)) {
    // While locked every write is refused here, whatever the grid or navigator allow.
    auto refuseWhileLocked = [this](db::Dataset&) {
        if (!m_unlocked)
            throw db::Abort();
    };
    // One registration serves both states, since the hook reads m_unlocked at the moment of the
    // write. It captures this, so the viewer must stay at its address; the class forbids copying.
    m_table.beforeEdit = refuseWhileLocked;
    m_table.beforeInsert = refuseWhileLocked;
    m_table.beforeDelete = refuseWhileLocked;
    m_table.beforePost = refuseWhileLocked;
}

TableViewer::~TableViewer() = default;

// Changes the flags only: a table that is open stays open, and its hooks refuse writes from here
// on.
void TableViewer::reset() {
    m_unlocked = false;
    m_accessAccepted = false;
}

bool TableViewer::openTable(const QString& displayName) {
    if (displayName.isEmpty()) {
        ui::messages().show({ui::MessageKind::Confirmation,
                             QStringLiteral("Please select a table from the list above and then click \"Open\""),
                             ui::Buttons::Ok, QString()});
        return false;
    }
    // Closed before the lookup, so an unknown name leaves no table open.
    m_table.close();
    const std::optional<QString> file = viewerTableFile(displayName);
    if (!file) {
        ui::showError(QStringLiteral("Unable to determine table name from select list"));
        return false;
    }
    // A newly opened table starts locked even if the code was accepted before. The acceptance
    // itself is kept, so the next toggleLock does not ask again.
    m_unlocked = false;
    m_indexes.clear();
    m_indexCount = 0;
    m_indexPosition = 0;
    m_table.setDatabaseName(data::DBTools().GetAliasPath(data::zynAlias()));
    // The report work table lives in the session's scratch database.
    m_table.setSchema(file->compare(data::tables::RepTemp.file(), Qt::CaseInsensitive) == 0 ? db::Schema::Work
                                                                                        : db::Schema::Main);
    m_table.setTableName(*file);
    m_table.setIndexName(QString());
    try {
        m_table.open();
        // Read inside the try as well: if this fails, the table is closed again and m_indexCount
        // is still 0, so no index is looked up.
        m_indexes = m_table.definition().indexes;
    } catch (const db::DbError& e) {
        m_table.close();
        ui::showError(e.message());
        return false;
    }
    m_indexCount = static_cast<int>(m_indexes.size());
    applyIndex();
    return true;
}

// Locking also drops the acceptance, so the next unlocking asks for the code again. Both
// directions reopen the table, which puts it back on its first record.
void TableViewer::toggleLock() {
    if (m_unlocked) {
        m_unlocked = false;
        reopen();
        m_accessAccepted = false;
        return;
    }
    // The test for an empty callback comes first, because calling an empty std::function throws. A
    // viewer without a callback stays locked.
    if (!m_accessAccepted)
        m_accessAccepted = m_askAccess && m_askAccess();
    if (!m_accessAccepted) {
        ui::showError(QStringLiteral("Access Denied"));
        return;
    }
    m_unlocked = true;
    reopen();
}

// The position wraps: with three indexes it runs 0, 1, 2, 0. The early return also avoids a
// remainder by zero.
void TableViewer::cycleIndex() {
    if (m_indexCount == 0 || !m_table.active())
        return;
    m_indexPosition = (m_indexPosition + 1) % m_indexCount;
    applyIndex();
}

// The acceptance of the code is left alone; reset() or locking drops it. The emptied table name
// makes a later reopen() do nothing.
void TableViewer::closeTable() {
    m_unlocked = false;
    m_table.close();
    m_table.setIndexName(QString());
    m_table.setDatabaseName(QString());
    m_table.setTableName(QString());
    m_indexes.clear();
    m_indexCount = 0;
    m_indexPosition = 0;
}

// Keeps m_indexPosition, so the chosen sort order survives locking and unlocking. On an engine
// error the table stays closed and the message is shown.
void TableViewer::reopen() {
    if (m_table.tableName().isEmpty())
        return;
    m_table.close();
    try {
        m_table.open();
    } catch (const db::DbError& e) {
        m_table.close();
        ui::showError(e.message());
        return;
    }
    applyIndex();
}

// Needs m_indexCount to equal the size of m_indexes and the position to lie below it; the early
// return covers an empty list, where element 0 does not exist.
void TableViewer::applyIndex() {
    if (!m_table.active() || m_indexCount == 0)
        return;
    const db::IndexDef& index = m_indexes[static_cast<std::size_t>(m_indexPosition)];
    // The primary index is chosen by an empty index name, whatever name its definition carries.
    m_table.setIndexName(index.primary ? QString() : index.name);
    m_table.first();
}

QString TableViewer::tableNameText() const { return m_table.tableName(); }

// Empty when the table is closed, so that it differs from an open table with "0" records.
QString TableViewer::recordCountText() const {
    return m_table.active() ? QString::number(m_table.recordCount()) : QString();
}

QString TableViewer::indexCountText() const {
    return m_table.active() ? QString::number(m_indexCount) : QString();
}

// An index ByName at position 2 gives "ByName[2]"; a primary index at position 0 gives "[0]", as
// its name is left out.
QString TableViewer::currentIndexText() const {
    if (m_indexCount == 0)
        return QString();
    const db::IndexDef& index = m_indexes[static_cast<std::size_t>(m_indexPosition)];
    return (index.primary ? QString() : index.name) + QStringLiteral("[") + QString::number(m_indexPosition)
           + QStringLiteral("]");
}

// An index over the fields A and B gives "[A;B]".
QString TableViewer::indexFieldsText() const {
    if (m_indexCount == 0)
        return QString();
    const db::IndexDef& index = m_indexes[static_cast<std::size_t>(m_indexPosition)];
    return QStringLiteral("[") + index.fields.join(QLatin1Char(';')) + QStringLiteral("]");
}

}  // namespace ledgrix::shell
