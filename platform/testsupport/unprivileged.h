#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>

#include <sys/types.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace testsupport {

// Starts the child without the power to override file permissions, so that a read-only file is
// read-only for it as it is for a user, also when the tests run as root. The capabilities are
// dropped from the bounding set between fork and exec; without them to drop (an ordinary user)
// this changes nothing.
inline void withoutPermissionOverride(QProcess& process) {
    process.setChildProcessModifier([] {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    });
}

// Whether this process (root, with setpriv) may run a child as the given user with the given
// groups: where the kernel lets it take on another user (a container may not).
inline bool canRunAs(uid_t user, gid_t group, gid_t extraGroup) {
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        return false;
    }
    QProcess p;
    p.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(group),
             QStringLiteral("--groups=%1").arg(extraGroup), QStringLiteral("true")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

}  // namespace testsupport
