#include "install/installer.h"

#include <QFile>
#include <QStringList>

#include "platform/base/error.h"
#include "platform/base/error_text.h"
#include "platform/base/save_file.h"
#include "platform/os/ini.h"
#include "platform/os/registry.h"

namespace installer {

namespace {

const QString kBrowserEmulation = QStringLiteral(
    "SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION");
const QString kVersions = QStringLiteral("Software\\MapInfo\\MapInfo\\Professional\\");
constexpr int kEdgeMode = 11001;
constexpr int kFirstVersion = 750;

// Opens a key for writing (creating it when absent, with canCreate); when that fails, says
// what failed: the registry file that could not be written, and why.
void openForWriting(os::Registry& reg, const QString& key, bool canCreate) {
    if (reg.openKey(key, canCreate)) {
        return;
    }
    const QString why = reg.writeProblem();
    QString text = QStringLiteral("Не удалось записать файл реестра \"%1\" (раздел \"%2\")")
                       .arg(reg.fileName(), key);
    text += why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why;
    throw base::Error(text);
}

// The configuration file the user named must be there and readable; the default one may be
// missing (nothing to register), but one that is there and cannot be read is an error.
void checkConfiguration(const QString& iniFile, bool named) {
    QFile file(iniFile);
    if (!file.exists()) {
        if (named) {
            throw base::Error(QStringLiteral("Файл настройки \"%1\" не найден.").arg(iniFile));
        }
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Error(QStringLiteral("Не удалось прочитать файл настройки \"%1\": %2.")
                              .arg(iniFile, base::readFailureText(iniFile)));
    }
}

// Writes what the run changed so far (a hive held for the run is written once per step).
// key: the key the step wrote, named in the message; empty for the whole registration.
void flushOrThrow(os::Registry& reg, const QString& key) {
    const base::SaveResult saved = reg.flush();
    if (saved.ok()) {
        return;
    }
    QString text = QStringLiteral("Не удалось записать файл реестра \"%1\"").arg(reg.fileName());
    if (!key.isEmpty()) {
        text += QStringLiteral(" (раздел \"%1\")").arg(key);
    }
    // The registry's own reason where it has one (a text its code page cannot hold).
    const QString why = reg.writeProblem();
    throw base::Error(text + QStringLiteral(": ") + (why.isEmpty() ? saved.message() : why));
}

void setBrowserEmulation(os::Registry& reg) {
    openForWriting(reg, kBrowserEmulation, true);
    reg.writeInteger(kBrowserEmulation, QStringLiteral("MapInfow.exe"), kEdgeMode);
    reg.writeInteger(kBrowserEmulation, QStringLiteral("MapInfoPro.exe"), kEdgeMode);
    flushOrThrow(reg, kBrowserEmulation);
}

void registerTools(const Run& run, const QString& iniFile) {
    os::Registry& reg = *run.registry;
    checkConfiguration(iniFile, !run.arguments.isEmpty());
    const os::IniFile ini(iniFile);
    if (ini.nothingRead()) {
        throw base::Error(
            QStringLiteral("Файл настройки \"%1\" не прочитан: в нем не найдено ни одного "
                           "раздела.")
                .arg(iniFile));
    }
    openForWriting(reg, kVersions, true);
    const QStringList versions = reg.subKeyNames(kVersions);
    for (const QString& version : versions) {
        const std::optional<int> number = ReadInteger(version);
        if (!number || *number < kFirstVersion) {
            continue;
        }
        for (const QString& section : ini.sections()) {
            const struct {
                const char* key;
                const char* fileKey;
            } passes[] = {{"Tools", "file"}, {"Tools64", "file_x64"}};
            for (const auto& pass : passes) {
                const QString toolKey = kVersions + version + u'\\' + QLatin1String(pass.key);
                if (!reg.keyExists(toolKey)) {
                    continue;
                }
                // A tool key that is there but cannot be written to is a tool not registered:
                // an error, not a pass to skip silently.
                openForWriting(reg, toolKey, false);
                auto read = [&](const char* key) {
                    return ini.readString(section, QLatin1String(key), QString());
                };
                const QString title = read("title");
                const QString location = run.programFolder + read(pass.fileKey);
                const QString description = read("description");
                const QString owner = read("owner");
                // A tool the registry file cannot hold whole (a REGEDIT4 file in the Windows code
                // page, a title or name in letters it lacks) is refused before any of it is
                // written; the tools before it stay registered.
                for (const QString& text : {section, title, location, description, owner}) {
                    if (const QString why = reg.cannotHold(text); !why.isEmpty()) {
                        throw base::Error(
                            QStringLiteral("Инструмент \"%1\" не зарегистрирован: %2.")
                                .arg(section, why));
                    }
                }
                const QString entry = toolKey + u'\\' + section;
                openForWriting(reg, entry, true);
                reg.writeString(entry, QStringLiteral("Title"), title);
                reg.writeString(entry, QStringLiteral("Location"), location);
                reg.writeString(entry, QStringLiteral("Description"), description);
                reg.writeString(entry, QStringLiteral("Owner"), owner);
                const QString load = read("load");
                const std::optional<int> autoload = ReadInteger(load);
                if (!autoload) {
                    throw base::Error(
                        QStringLiteral("'%1' is not a valid integer value").arg(load));
                }
                reg.writeInteger(entry, QStringLiteral("Autoload"), *autoload);
            }
        }
    }
}

}  // namespace

std::optional<int> ReadInteger(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (base == 16 && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (base == 16 && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
        // Hexadecimal texts may spell the whole 32-bit pattern; decimal ones stay signed.
        if (value > (base == 16 ? qint64(0xFFFFFFFF) : qint64(0x7FFFFFFF) + (negative ? 1 : 0))) {
            return std::nullopt;
        }
    }
    if (base == 16 && !negative) {
        return static_cast<int>(static_cast<quint32>(value));
    }
    return static_cast<int>(negative ? -value : value);
}

int Install(const Run& run) {
    const QString iniFile =
        run.programFolder +
        (run.arguments.isEmpty() ? QStringLiteral("install.ini") : run.arguments.first());
    try {
        setBrowserEmulation(*run.registry);
    } catch (const std::exception& e) {
        run.writeError(base::messageOf(e));
        return kExitNoEmulation;
    }
    // What was registered before an error stays, as the user reads it after the box.
    QStringList errors;
    try {
        registerTools(run, iniFile);
    } catch (const std::exception& e) {
        errors.append(base::messageOf(e));
    }
    try {
        flushOrThrow(*run.registry, QString());
    } catch (const std::exception& e) {
        errors.append(base::messageOf(e));
    }
    if (!errors.isEmpty()) {
        run.showError(errors.join(u'\n'));
        return kExitStopped;
    }
    return kExitDone;
}

}  // namespace installer
