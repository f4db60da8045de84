#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>

#include <QProcess>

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

}  // namespace testsupport
