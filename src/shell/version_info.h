#pragma once
// Version strings of a program file, and the component that copies chosen
// strings into linked controls.
//
// A version resource holds strings under sub-blocks named
// "\StringFileInfo\<language><code page>\<key>" (each part four lower-case hex
// digits) and a list of translations; the first translation picks the block.
// This program's own resource is built from its compile-time version
// (LEDGRIX_VERSION); other files have none unless a reader is installed.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace ledgrix::shell {

struct VersionTranslation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

// A version resource as read from a file; `present` false means the file has none.
struct VersionResource {
    bool present = false;
    std::optional<VersionTranslation> translation;  // the first entry
    std::map<QString, QString> strings;              // by full sub-block name
};

// "\StringFileInfo\040904e4\FileVersion" for 0x0409 / 0x04E4.
QString versionSubBlock(VersionTranslation translation, const QString& key);

// The resource of this program: product strings and LEDGRIX_VERSION, under
// U.S. English / Windows Latin-1 (0409 / 04E4).
VersionResource programVersionResource();

// Reads the version resource of a file. Throws std::runtime_error when the
// file has a resource that cannot be read.
using VersionReader = std::function<VersionResource(const QString& fileName)>;
// Default reader: the program file gets programVersionResource(), any other
// file has no resource.
VersionResource readProgramVersionOnly(const QString& fileName);

class eVersionInfoError : public std::runtime_error {
public:
    explicit eVersionInfoError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }
private:
    QString m_message;
};

class TVersionInfo final : public QObject {
    Q_OBJECT
public:
    // Reads the program file's resource at once.
    explicit TVersionInfo(QObject* owner = nullptr, VersionReader reader = readProgramVersionOnly);
    ~TVersionInfo() override;

    // The eight links, index 1 to 8 in this order.
    enum Link : int {
        CtlCompanyName = 1,
        CtlFileDescription,
        CtlFileVersion,
        CtlInternalName,
        CtlLegalCopyRight,
        CtlOriginalFileName,
        CtlProductName,
        CtlProductVersion,
    };
    static QString keyOf(int link);  // "CompanyName" ... "ProductVersion"

    // A linked control that is destroyed is unlinked by itself.
    QObject* link(int index) const;
    void setLink(int index, QObject* control);  // refreshes every linked control

    QString fileName() const { return m_fileName; }
    // Empty: the program file. Reads that file's resource and refreshes.
    void SetFileName(const QString& fileName);
    // Throws eVersionInfoError "Cannot retrieve Version Information for " + file.
    void ReadVersionInfo(const QString& fileName);
    // "" without a resource, a translation, or such a string.
    QString GetValue(const QString& key) const;
    // Each linked control gets its key's value in its text (label, button or
    // edit box); a control without a text property is left alone.
    void UpdateControls();

    bool hasResource() const { return m_resource.present; }

private:
    VersionReader m_reader;
    QString m_fileName;
    VersionResource m_resource;
    std::array<QPointer<QObject>, 8> m_links;
};

}  // namespace ledgrix::shell
