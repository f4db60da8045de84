/*
 * Logs and performs the start-of-work checks, and asks for the path of a new layer catalogue on
 * behalf of a host window. StartupCheck ensures the settings file, then shows the update notice
 * only for a newer published version. AskLayersCatalogue binds the application to the host before
 * asking and reactivates the host afterwards. LayersDialogResult passes that path back as bytes.
 */
#include "core/forms/startup.h"

#include <QFileInfo>

#include "core/forms/about.h"
#include "core/forms/product.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/base/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

void StartupCheck(int kind, const QString& appFolder, const QString& settingsFile) {
    WriteLog(appFolder, kind, QStringLiteral("Проверка файла конфигурации - ") + settingsFile);
    EnsureConfig(settingsFile);
    const QString published = PublishedVersion(appFolder);
    WriteLog(appFolder, kind, QStringLiteral("Проверка версии программы - ") + published);
    if (IsNewerVersion(published)) {
        ShowAboutUpdate(0, published);
    }
}

QString AskLayersCatalogue(std::uintptr_t host) {
    ui::ensureApplication();
    ui::setHostWindow(host);
    QWidget* owner = ui::hostWidget(host);
    const QString name = ui::services().saveFileName(owner, QStringLiteral("Создать каталог слоев"),
                                                     QString(), QString());
    QString result;
    if (!name.isEmpty()) {
        // An existing name returns empty text after the message, exactly as a cancel does, so
        // callers cannot tell the two apart.
        if (QFileInfo::exists(name)) {
            ui::services().message(owner, ui::kCaptionInfo,
                                   QStringLiteral("Файл или каталог с именем \"\r\n") + name +
                                       QStringLiteral("\r\n\" уже существует"),
                                   ui::Buttons::Ok);
        } else {
            result = name;
        }
    }
    // Reached on every path, cancel included, so the host window is always handed focus back.
    ui::reactivateHost(host);
    return result;
}

const char* LayersDialogResult(std::uintptr_t host) {
    // Static, so the returned pointer outlives the call; each later call overwrites it,
    // invalidating earlier results.
    static QByteArray buffer;
    const QString path = AskLayersCatalogue(host);
    buffer = base::toFileName(path);  // a file name, as the host's file calls take it
    buffer.append('\0');              // one NUL more than the string's own
    return buffer.constData();
}
