// The two database exports as the host calls them: loaded with dlopen, narrow strings in, a
// 32-bit boolean out (all bits set for true). Only cases that show no message box are run
// here: the library's own UI services are not the test's.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>

#include "core/upgrade/tests/fixture.h"
#include "platform/testsupport/tempdir.h"

namespace {

using DbExportFn = std::int32_t(std::uintptr_t, std::int32_t, const char*, const char*,
                                const char*);

TEST(DatabaseExports, ReturnAllBitsForTrueAndZeroForFalse) {
    void* lib = dlopen(FORESTRY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* check = reinterpret_cast<DbExportFn*>(dlsym(lib, "CheckDbVersion"));
    auto* update = reinterpret_cast<DbExportFn*>(dlsym(lib, "UpdateDatabase"));
    ASSERT_NE(check, nullptr);
    ASSERT_NE(update, nullptr);

    testsupport::TempDir dir;
    const QByteArray app = dir.path().toUtf8();
    const QByteArray templ = (dir.path() + QStringLiteral("template/")).toUtf8();
    upgradetest::makeTemplate(dir.path() + QStringLiteral("template/"));
    const QByteArray project = dir.file(QStringLiteral("forestry.db")).toUtf8();

    // No project yet: to be created, and created from the template without a question.
    EXPECT_EQ(check(0, 16, app.constData(), templ.constData(), project.constData()), -1);
    EXPECT_EQ(update(0, 16, app.constData(), templ.constData(), project.constData()), -1);
    ASSERT_TRUE(QFile::exists(QString::fromUtf8(project)));
    // Now of the template's version.
    EXPECT_EQ(check(0, 16, app.constData(), templ.constData(), project.constData()), 0);
    dlclose(lib);
}

}  // namespace
