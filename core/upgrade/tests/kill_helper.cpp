// Runs one upgrade and kills itself with SIGKILL at the moment named on the command line:
//   upgrade_kill_helper APP TEMPLATE_FOLDER DB_FILE POINT
// POINT is a stage name (TemplateCopied, OldLocked, BackupNamed, TablesCopied, NewClosed,
// BeforeSwap, Swapped, Packed), "row:N:R" (after row R of table N) or "none" (run to the end).
// Without being killed it prints the texts of the messages shown, one "message: " line each,
// then "result 1" or "result 0", and exits with 0.

#include <signal.h>

#include <QApplication>
#include <QDateTime>
#include <QMap>
#include <cstdio>

#include "core/dac/dm_fdac.h"
#include "core/upgrade/upgrade.h"
#include "platform/ui/testing/fake_services.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: upgrade_kill_helper APP TEMPLATE_FOLDER DB_FILE POINT\n");
        return 2;
    }
    QApplication app(argc, argv);
    ui::testing::FakeServices fake;
    const QString point = QString::fromLocal8Bit(argv[4]);
    const QMap<QString, upgrade::Stage> stages = {
        {QStringLiteral("TemplateCopied"), upgrade::Stage::TemplateCopied},
        {QStringLiteral("OldLocked"), upgrade::Stage::OldLocked},
        {QStringLiteral("BackupNamed"), upgrade::Stage::BackupNamed},
        {QStringLiteral("TablesCopied"), upgrade::Stage::TablesCopied},
        {QStringLiteral("NewClosed"), upgrade::Stage::NewClosed},
        {QStringLiteral("BeforeSwap"), upgrade::Stage::BeforeSwap},
        {QStringLiteral("Swapped"), upgrade::Stage::Swapped},
        {QStringLiteral("Packed"), upgrade::Stage::Packed},
    };
    upgrade::Hooks hooks;
    if (point.startsWith(QLatin1String("row:"))) {
        const QStringList parts = point.split(u':');
        const int table = parts.value(1).toInt();
        const qint64 row = parts.value(2).toLongLong();
        hooks.afterRow = [table, row](int n, qint64 r) {
            if (n == table && r == row) {
                ::raise(SIGKILL);
            }
        };
    } else if (stages.contains(point)) {
        const upgrade::Stage wanted = stages.value(point);
        hooks.at = [wanted](upgrade::Stage s) {
            if (s == wanted) {
                ::raise(SIGKILL);
            }
        };
    } else if (point != QLatin1String("none")) {
        std::fprintf(stderr, "unknown point\n");
        return 2;
    }
    const bool ok = upgrade::UpdateDatabase(0, 16, QString::fromLocal8Bit(argv[1]),
                                            QString::fromLocal8Bit(argv[2]),
                                            QString::fromLocal8Bit(argv[3]), &hooks);
    for (const auto& m : fake.messages) {
        std::printf("message: %s\n", m.text.simplified().toUtf8().constData());
    }
    std::printf("result %d\n", ok ? 1 : 0);
    return 0;
}
