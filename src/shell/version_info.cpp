/*
 * Looks up version strings and writes them into the text of linked controls. A reader turns a file
 * name into a resource, whose strings are stored under full sub-block names built from translation
 * and key. The component keeps the last resource read and up to eight links, and pushes values out
 * after each successful read and each link change. The default reader answers for the running
 * program alone, from strings built in here.
 */
#include "shell/version_info.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaProperty>
#include <QVariant>

namespace ledgrix::shell {

namespace {

// In the order of the Link enum, whose values start at 1: link 3, CtlFileVersion, takes entry 2,
// "FileVersion". The spelling must match the keys in programVersionResource(), as the string
// lookup is case-sensitive.
const std::array<const char*, 8> LinkKeys = {
    "CompanyName", "FileDescription", "FileVersion", "InternalName",
    "LegalCopyRight", "OriginalFileName", "ProductName", "ProductVersion",
};

QString programFile() {
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// An empty name stands for the program itself. Other names are compared by canonical path, so a
// relative path or a symbolic link to the program matches too. Without an application object the
// program path is unknown and no non-empty name matches.
bool isProgramFile(const QString& fileName) {
    if (fileName.isEmpty())
        return true;
    const QString program = programFile();
    return !program.isEmpty() && QFileInfo(fileName).canonicalFilePath() == QFileInfo(program).canonicalFilePath();
}

}  // namespace

// Zero padding keeps each number at four digits, so 0x0409 becomes "0409". The key goes in last,
// so a percent sign within it is not taken for a placeholder.
QString versionSubBlock(VersionTranslation translation, const QString& key) {
    return QStringLiteral("\\StringFileInfo\\%1%2\\%3")
        .arg(translation.language, 4, 16, QLatin1Char('0'))
        .arg(translation.codePage, 4, 16, QLatin1Char('0'))
        .arg(key);
}

VersionResource programVersionResource() {
    VersionResource resource;
    resource.present = true;
    resource.translation = VersionTranslation{0x0409, 0x04E4};
    const QString version = QStringLiteral(LEDGRIX_VERSION);
    const std::pair<const char*, QString> strings[] = {
        {"CompanyName", QStringLiteral("Marrowick Software")},
        {"FileDescription", QStringLiteral("Ledgrix Software for Windows")},
        {"FileVersion", version},
        {"InternalName", QStringLiteral("Ledgrix")},
        {"LegalCopyRight", QStringLiteral("Copyright \u00A9 Marrowick Software")},
        {"OriginalFileName", QStringLiteral("ledgrix")},
        {"ProductName", QStringLiteral("Ledgrix")},
        {"ProductVersion", version},
    };
    // Stored under the same translation that GetValue() later uses to build its lookup name.
    for (const auto& [key, value] : strings)
        resource.strings[versionSubBlock(*resource.translation, QString::fromLatin1(key))] = value;
    return resource;
}

VersionResource readProgramVersionOnly(const QString& fileName) {
    return isProgramFile(fileName) ? programVersionResource() : VersionResource{};
}

// No control is linked yet, so this first read only fills the resource. A reader that throws makes
// the constructor throw eVersionInfoError.
TVersionInfo::TVersionInfo(QObject* owner, VersionReader reader)
    : QObject(owner), m_reader(std::move(reader)) {
    ReadVersionInfo(QString());
}

TVersionInfo::~TVersionInfo() = default;

QString TVersionInfo::keyOf(int link) {
    if (link < CtlCompanyName || link > CtlProductVersion)
        return QString();
    return QString::fromLatin1(LinkKeys[static_cast<std::size_t>(link - 1)]);
}

QObject* TVersionInfo::link(int index) const {
    if (index < CtlCompanyName || index > CtlProductVersion)
        return nullptr;
    return m_links[static_cast<std::size_t>(index - 1)].data();
}

// Passing nullptr unlinks the slot; the control that was there keeps its text.
void TVersionInfo::setLink(int index, QObject* control) {
    if (index < CtlCompanyName || index > CtlProductVersion)
        return;
    m_links[static_cast<std::size_t>(index - 1)] = control;
    UpdateControls();
}

// The name is stored before the read, so fileName() gives the new name even if the read throws.
void TVersionInfo::SetFileName(const QString& fileName) {
    m_fileName = fileName;
    ReadVersionInfo(fileName);
}

void TVersionInfo::ReadVersionInfo(const QString& fileName) {
    // Dropped first, so after a failed read no strings of the previous file remain.
    m_resource = VersionResource{};
    // Used for the error text only; the reader gets the name as passed, empty included.
    const QString file = fileName.isEmpty() ? programFile() : fileName;
    VersionResource read;
    try {
        read = m_reader ? m_reader(fileName) : VersionResource{};
    } catch (const std::exception&) {
        throw eVersionInfoError(QStringLiteral("Cannot retrieve Version Information for ") + file);
    }
    if (!read.present)
        return;  // the linked controls keep what they show
    m_resource = std::move(read);
    UpdateControls();
}

QString TVersionInfo::GetValue(const QString& key) const {
    if (!m_resource.present || !m_resource.translation)
        return QString();
    const auto found = m_resource.strings.find(versionSubBlock(*m_resource.translation, key));
    return found == m_resource.strings.end() ? QString() : found->second;
}

void TVersionInfo::UpdateControls() {
    for (int index = CtlCompanyName; index <= CtlProductVersion; ++index) {
        QObject* control = link(index);
        if (!control)
            continue;
        // A missing string gives an empty value, which clears the control's text.
        const QString value = GetValue(keyOf(index));
        // Labels and buttons carry "text"; plain-text boxes "plainText".
        for (const char* property : {"text", "plainText"}) {
            // indexOfProperty() gives -1 for a property the control lacks. The loop stops at the
            // first writable one, so at most one property is set.
            const int at = control->metaObject()->indexOfProperty(property);
            if (at >= 0 && control->metaObject()->property(at).isWritable()) {
                control->setProperty(property, value);
                break;
            }
        }
    }
}

}  // namespace ledgrix::shell
