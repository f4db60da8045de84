#pragma once

// The document editor of a documents page driven as a person who picks a scan and its
// signature, notices the wrong scan and loads another in its place, then confirms. Shared by
// the dialogs whose package must file the second scan without the first one's signature.

#include <gtest/gtest.h>

#include <QString>

#include "core/dialogs/document_dialog.h"
#include "core/testing/modal_dialog.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"

namespace forestrytest {

// Writes one.pdf, one.sig and two.pdf into folder and scripts the editor the next command
// opens: a group and a type, one.pdf, one.sig, then two.pdf, and "&OK". The editor must show
// the signature gone before it is confirmed.
inline void replaceTheScanInTheNextEditor(const QString& folder, ui::testing::FakeServices& fake) {
    testsupport::writeAll(folder + "one.pdf", "%PDF one");
    testsupport::writeAll(folder + "one.sig", "sig of one");
    testsupport::writeAll(folder + "two.pdf", "%PDF two");
    fake.openNames = {folder + "one.pdf", folder + "one.sig", folder + "two.pdf"};
    whenShown<TfmDocument>([](TfmDocument& d) {
        d.cbDocGroup->setCurrentIndex(2);
        d.lbDocCode->setText("03");
        d.bbLoadFile->click();
        d.bbLoadSign->click();
        d.bbLoadFile->click();
        EXPECT_EQ(d.lbSignState->text(), "Отсутствует");
        d.bbOk->click();
    });
}

}  // namespace forestrytest
